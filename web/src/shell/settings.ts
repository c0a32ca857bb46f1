// Build settings of the front end. The shell passes the same values to its
// own build; outside the desktop host they drive the browser preview.
export const API_ORIGIN: string = import.meta.env.VITE_API_ORIGIN ?? 'https://api.kestrane.app';
export const SITE_ORIGIN: string = import.meta.env.VITE_SITE_ORIGIN ?? 'https://www.kestrane.app';
