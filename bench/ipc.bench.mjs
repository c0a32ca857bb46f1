// Round trip of a local command over the real channel, measured inside the
// page: the median over batches of sequential calls. Run under a display (make bench).
import { openApp } from '../tests/e2e/harness.mjs';

const app = await openApp();
try {
  const result = await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const ch = window.webkit.messageHandlers.kestrane;
    (async () => {
      const call = (cmd) => ch.postMessage({ cmd, payload: {} }).then(() => 'ok', () => 'err');
      const name = (await call('runtime_info')) === 'ok' ? 'runtime_info' : 'nope';
      for (let i = 0; i < 200; i++) await call(name);
      // The page's clock is coarse (about 1 ms), so time batches of calls and
      // take the median of the per-call averages.
      const times = [];
      for (let b = 0; b < 100; b++) {
        const t = performance.now();
        for (let i = 0; i < 25; i++) await call(name);
        times.push((performance.now() - t) / 25);
      }
      times.sort((a, b) => a - b);
      done({ name, median: times[50], p95: times[95] });
    })();
  `);
  console.log(
    `local command ${result.name}: median ${(result.median * 1000).toFixed(0)} µs, p95 ${(result.p95 * 1000).toFixed(0)} µs (target: median under 1 ms)`,
  );
} finally {
  await app.close();
}
