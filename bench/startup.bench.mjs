// Start-up: process start to the front end's first answered command, beside a
// bare WebKitGTK window loading one static page, alternating runs in the same
// session. Prints the medians and their ratio. Run under a display (make bench).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const root = resolve(import.meta.dirname, '..');
// The release build with the start-up probe alone (preset release-bench): the
// figure is the one a user meets, not a debug build's.
const kestrane = resolve(root, process.env.KESTRANE_BINARY ?? 'build/release-bench/kestrane');
const bare = resolve(root, process.env.KESTRANE_BARE_BINARY ?? 'build/release-bench/bare_webview');
const runs = Number(process.env.BENCH_RUNS ?? 7);

function timeRun(binary, marker, env) {
  return new Promise((resolveRun, reject) => {
    const home = mkdtempSync(join(tmpdir(), 'kestrane-bench-'));
    const started = process.hrtime.bigint();
    const child = spawn(binary, [], { env: { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data'), ...env } });
    let err = '';
    const timer = setTimeout(() => child.kill(), 60000);
    child.stderr.on('data', (d) => (err += d));
    child.on('exit', () => {
      clearTimeout(timer);
      rmSync(home, { recursive: true, force: true });
      const m = err.match(new RegExp(`${marker} (\\d+)`));
      if (!m) return reject(new Error(`${binary}: no probe line\n${err}`));
      // Both sides use CLOCK_MONOTONIC: the child prints microseconds.
      resolveRun(Number(BigInt(m[1]) * 1000n - started) / 1e6);
    });
  });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ours = [];
const baseline = [];
for (let i = 0; i < runs; i++) {
  baseline.push(await timeRun(bare, 'bare-probe first-message', {}));
  ours.push(await timeRun(kestrane, 'kestrane-probe first-command', { KESTRANE_STARTUP_PROBE: '1' }));
}
const a = median(ours);
const b = median(baseline);
console.log(`start-up to first answered command: kestrane ${a.toFixed(1)} ms, bare WebKitGTK window ${b.toFixed(1)} ms`);
console.log(`ratio ${(a / b).toFixed(2)}x (target: within 1.3x)`);
