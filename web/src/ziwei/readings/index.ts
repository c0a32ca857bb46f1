// The star readings module under its directory's name; the workspace fetches
// ./starReadings itself, as a chunk of its own, only when it needs it.
export * from './starReadings';
