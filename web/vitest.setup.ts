// Shared test set-up. Tests that need a DOM opt in with
// `// @vitest-environment jsdom` at the top of the file.
export {};
