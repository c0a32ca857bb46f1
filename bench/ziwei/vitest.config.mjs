// Vitest configuration of the ziwei benchmark, kept apart from the test suite.
// Run from web/:  npx vitest run --config ../bench/ziwei/vitest.config.mjs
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
