// Start-up: process start to the front end's first meaningful paint (the frame
// after the first screen, rail and record list, is drawn: the page shows the
// first screen the build drew before its scripts run), to its first
// interactive frame (the front end has taken that screen over and answers
// input) and to its first answered command, beside a bare WebKitGTK window
// loading one static page (to the frame after its page is drawn, and to its
// script's first message), alternating runs in the same session. Prints the
// medians with their range and the ratios. Run under a display (make bench).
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

function timeRun(binary, prefix, env) {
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
      // Both sides use CLOCK_MONOTONIC: the child prints microseconds.
      const at = (marker) => {
        const m = err.match(new RegExp(`${prefix} ${marker} (\\d+)`));
        if (!m) throw new Error(`${binary}: no ${marker} probe line\n${err}`);
        return Number(BigInt(m[1]) * 1000n - started) / 1e6;
      };
      try {
        resolveRun({
          first: at(prefix === 'bare-probe' ? 'first-message' : 'first-command'),
          paint: at('first-paint'),
          interactive: prefix === 'bare-probe' ? null : at('first-interactive'),
        });
      } catch (error) {
        reject(error);
      }
    });
  });
}

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median: s[Math.floor(s.length / 2)], min: s[0], max: s[s.length - 1] };
};
const show = ({ median, min, max }) => `${median.toFixed(1)} ms (${min.toFixed(1)}–${max.toFixed(1)})`;
const ours = [];
const baseline = [];
for (let i = 0; i < runs; i++) {
  baseline.push(await timeRun(bare, 'bare-probe', {}));
  ours.push(await timeRun(kestrane, 'kestrane-probe', { KESTRANE_STARTUP_PROBE: '1' }));
}
const paint = stats(ours.map((r) => r.paint));
const barePaint = stats(baseline.map((r) => r.paint));
const first = stats(ours.map((r) => r.first));
const bareFirst = stats(baseline.map((r) => r.first));
console.log(`start-up to first meaningful paint: kestrane ${show(paint)}, bare WebKitGTK window ${show(barePaint)}`);
console.log(`ratio ${(paint.median / barePaint.median).toFixed(2)}x (target: within 1.2x)`);
const interactive = stats(ours.map((r) => r.interactive));
console.log(`start-up to first interactive frame: kestrane ${show(interactive)}, ratio to the bare window's paint ${(interactive.median / barePaint.median).toFixed(2)}x (target: within 1.3x)`);
console.log(`start-up to first answered command: kestrane ${show(first)}, bare window's first message ${show(bareFirst)}`);
console.log(`ratio ${(first.median / bareFirst.median).toFixed(2)}x`);
