// Vitest configuration shared by the Node benchmarks, kept apart from the test
// suite. KESTRANE_BENCH names the benchmark's folder. Run from web/:
//   KESTRANE_BENCH=calendar npx vitest run --config ../bench/vitest.config.mjs
// No imports here: bench/ has no node_modules of its own.
const here = new URL('.', import.meta.url).pathname;
const folder = process.env.KESTRANE_BENCH;
if (!folder || !/^[a-z]+$/.test(folder)) throw new Error('set KESTRANE_BENCH to a benchmark folder name');

export default {
  root: `${here}${folder}/`,
  resolve: {
    // Only the calendar benchmark compares with astronomy-engine (a dev dependency of web/).
    alias: { 'astronomy-engine': `${here}../web/node_modules/astronomy-engine` },
  },
  // The site setting the front end's modules read (the archive's model reaches the command layer).
  define: { __KESTRANE_SITE_ORIGIN__: JSON.stringify('https://bench.invalid') },
  test: {
    include: ['*.bench.ts'],
    environment: 'node',
    globals: true,
    testTimeout: 600000,
  },
};
