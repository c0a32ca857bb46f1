// Vitest configuration of the bazi benchmark, kept apart from the test suite.
// Run from web/:  npx vitest run --config ../bench/bazi/vitest.config.mjs
// No imports here: this folder has no node_modules of its own.
const here = new URL('.', import.meta.url).pathname;

export default {
  root: here,
  test: {
    include: ['*.bench.ts'],
    environment: 'node',
    globals: true,
    testTimeout: 600000,
  },
};
