// Shared test set-up. Tests that need a DOM opt in with
// `// @vitest-environment jsdom` at the top of the file.
if (typeof document !== 'undefined') {
  // waitFor and findBy* wait for a condition; their deadline is only a safety
  // net, set well above what a busy machine needs to load a lazy chunk (the
  // library's default of one second is not) and below the test time-out, so a
  // condition that never comes still fails with its own message.
  const { configure } = await import('@testing-library/dom');
  configure({ asyncUtilTimeout: 15_000 });
}
export {};
