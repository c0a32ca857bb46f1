// Values the build writes into the front end (vite.config.ts `define`).

/** The product web site's origin, without a trailing slash: the build's KESTRANE_SITE_ORIGIN. */
declare const __KESTRANE_SITE_ORIGIN__: string;
