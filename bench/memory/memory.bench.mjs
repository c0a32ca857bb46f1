// The window's memory beside a bare WebKitGTK window's: each run starts the
// release build (the start-up benchmark's, run without the probe) and
// `bare_webview --stay` in turn, waits until each has settled (its processes'
// proportional set size, PSS, has stopped moving), and reads every process
// each has started (the program, WebKit's web and network processes) from
// /proc/PID/smaps, sorted by what the memory holds:
// - code: the program's and the libraries' files, mapped (their text and data);
// - fonts: font files and fontconfig's caches, mapped;
// - shared buffers: memory shared between the processes (the painted
//   surfaces of the page, images handed to the compositor);
// - page heap: the web process's own memory (scripts, the DOM, styles,
//   decoded images, caches);
// - shell heap and network heap: the program's and the network process's own;
// - other files: icon caches, the locale archive, schemas and the like.
// PSS shares each page among the processes that map it, so the code and font
// files also count the machine's other windows: the private memory of each
// kind (pages no other process maps) is printed beside it, steady whatever
// else runs. Then, for the program only, every rail target is clicked in turn (the
// pointer on the rail, under the window's 1440x900 layout), back to the chart
// workspace, and its memory read again once settled. Prints the medians with
// their range and the ratios. Goal: at most 1.35x the bare window idle, and no
// more than 15% above that after every workspace. Run with bench/memory/run.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const root = resolve(import.meta.dirname, '../..');
const kestrane = resolve(root, process.env.KESTRANE_BINARY ?? 'build/release-bench/kestrane');
const bare = resolve(root, process.env.KESTRANE_BARE_BINARY ?? 'build/release-bench/bare_webview');
const RUNS = Number(process.env.BENCH_RUNS ?? 5);
// Settled: the whole PSS moved by less than this share over STEADY_POLLS polls.
const POLL_MS = 500;
const STEADY_POLLS = 6;
const STEADY_SHARE = 0.005;
const SETTLE_LIMIT_MS = 60000;

// The rail's buttons as the chart workspace draws them in a 1440x900 window:
// the title bar (38 px), the rail's padding (13) and brand (55 + 4), then
// buttons of 54 px, 4 apart; the settings button sits at the rail's foot,
// above the status bar (27 px).
const RAIL_X = 39;
const railY = (index) => 38 + 13 + 55 + 4 + index * 58 + 27;
const VISITS = [
  ['divination', railY(1)],
  ['calendar', railY(2)],
  ['lingji', railY(3)],
  ['reports', railY(4)],
  ['academy', railY(5)],
  ['messages', railY(6)],
  ['settings', 900 - 27 - 13 - 27],
  ['workspace', railY(0)],
];

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function descendants(pid) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      parents.set(Number(entry), ppid);
    } catch {
      // gone meanwhile
    }
  }
  const tree = [pid];
  for (let i = 0; i < tree.length; i++) {
    for (const [child, parent] of parents) if (parent === tree[i]) tree.push(child);
  }
  return tree;
}

function processKind(pid, rootPid) {
  if (pid === rootPid) return 'shell';
  try {
    const command = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0];
    if (/WebKitWebProcess$/.test(command)) return 'page';
    if (/WebKitNetworkProcess$/.test(command)) return 'network';
    return 'other process';
  } catch {
    return 'other process';
  }
}

function mappingKind(path, processKindName) {
  if (/\.(ttf|otf|ttc|pfb|pfa|pcf(\.gz)?|woff2?)$/i.test(path) || path.includes('/fonts/') || path.includes('fontconfig')) return 'fonts';
  if (path.startsWith('/memfd:') || path.startsWith('/dev/shm') || path.startsWith('/dev/dri') || path.startsWith('/SYSV') || path.includes('(deleted)')) {
    return 'shared buffers';
  }
  if (path === '' || path.startsWith('[')) {
    if (path === '[vdso]' || path === '[vvar]' || path === '[vsyscall]') return 'code';
    return `${processKindName === 'page' ? 'page' : processKindName === 'shell' ? 'shell' : processKindName === 'network' ? 'network' : 'other'} heap`;
  }
  if (/\.so(\.|$)/.test(path) || /\/(kestrane|bare_webview|WebKit\w+Process)$/.test(path) || path.includes('/libexec/')) return 'code';
  return 'other files';
}

/**
 * PSS in KiB of the process tree under `pid`, by kind of memory, and the same
 * for the memory no other process shares (private); answers { total, kinds,
 * privateTotal, privateKinds }.
 */
function memoryOf(pid) {
  const kinds = {};
  const privateKinds = {};
  let total = 0;
  let privateTotal = 0;
  for (const p of descendants(pid)) {
    let text;
    try {
      text = readFileSync(`/proc/${p}/smaps`, 'utf8');
    } catch {
      continue;
    }
    const proc = processKind(p, pid);
    let kind = 'other files';
    for (const line of text.split('\n')) {
      const header = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \d+\s*(.*)$/.exec(line);
      if (header) {
        kind = mappingKind(header[1], proc);
        continue;
      }
      if (line.startsWith('Pss:')) {
        const kib = Number(line.split(/\s+/)[1]);
        kinds[kind] = (kinds[kind] ?? 0) + kib;
        total += kib;
      } else if (line.startsWith('Private_Clean:') || line.startsWith('Private_Dirty:')) {
        const kib = Number(line.split(/\s+/)[1]);
        privateKinds[kind] = (privateKinds[kind] ?? 0) + kib;
        privateTotal += kib;
      }
    }
  }
  return { total, kinds, privateTotal, privateKinds };
}

async function settled(pid) {
  const started = Date.now();
  const totals = [];
  for (;;) {
    await sleep(POLL_MS);
    const now = memoryOf(pid);
    totals.push(now.total);
    const recent = totals.slice(-STEADY_POLLS);
    if (recent.length === STEADY_POLLS && (Math.max(...recent) - Math.min(...recent)) / Math.max(...recent) < STEADY_SHARE) {
      return now;
    }
    if (Date.now() - started > SETTLE_LIMIT_MS) return { ...now, unsettled: true };
  }
}

function start(binary, args) {
  const home = mkdtempSync(join(tmpdir(), 'kestrane-memory-'));
  const child = spawn(binary, args, {
    env: { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CONFIG_HOME: join(home, 'config') },
    stdio: ['ignore', 'ignore', 'ignore'],
  });
  return {
    child,
    async stop() {
      child.kill('SIGTERM');
      await new Promise((r) => (child.exitCode !== null ? r() : child.once('exit', r)));
      rmSync(home, { recursive: true, force: true });
    },
  };
}

function click(window, x, y) {
  execFileSync('xdotool', ['mousemove', '--window', window, String(x), String(y), 'click', '1']);
}

const samples = { bare: [], idle: [], visited: [] };
for (let run = 0; run < RUNS; run++) {
  const b = start(bare, ['--stay']);
  try {
    samples.bare.push(await settled(b.child.pid));
  } finally {
    await b.stop();
  }
  const k = start(kestrane, []);
  try {
    samples.idle.push(await settled(k.child.pid));
    const window = execFileSync('xdotool', ['search', '--sync', '--onlyvisible', '--pid', String(k.child.pid)], { encoding: 'utf8' })
      .trim()
      .split('\n')[0];
    for (const [, y] of VISITS) {
      click(window, RAIL_X, y);
      await settled(k.child.pid);
    }
    samples.visited.push(await settled(k.child.pid));
  } finally {
    await k.stop();
  }
}

const mib = (kib) => kib / 1024;
const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median: s[s.length >> 1], min: s[0], max: s[s.length - 1] };
};
const show = ({ median, min, max }) => `${mib(median).toFixed(1)} MiB (${mib(min).toFixed(1)}–${mib(max).toFixed(1)})`;
const unsettled = Object.values(samples).flat().filter((s) => s.unsettled).length;
const kinds = [...new Set(Object.values(samples).flat().flatMap((s) => Object.keys(s.kinds)))].sort();
for (const [name, label] of [
  ['bare', 'bare WebKitGTK window, idle'],
  ['idle', 'kestrane, idle after start'],
  ['visited', 'kestrane, after every workspace'],
]) {
  const list = samples[name];
  console.log(`${label}: PSS ${show(stats(list.map((s) => s.total)))}; private ${show(stats(list.map((s) => s.privateTotal)))}`);
  const medianOf = (key, k) => mib(stats(list.map((s) => s[key][k] ?? 0)).median).toFixed(1);
  console.log(`  PSS: ${kinds.map((k) => `${k} ${medianOf('kinds', k)}`).join(', ')} (MiB, medians)`);
  console.log(`  private: ${kinds.map((k) => `${k} ${medianOf('privateKinds', k)}`).join(', ')}`);
}
const idle = stats(samples.idle.map((s) => s.total)).median;
const visited = stats(samples.visited.map((s) => s.total)).median;
const bareTotal = stats(samples.bare.map((s) => s.total)).median;
const ratios = samples.idle.map((s, i) => s.total / samples.bare[i].total);
const growth = samples.visited.map((s, i) => s.total / samples.idle[i].total - 1);
console.log(
  `idle against the bare window: ${(idle / bareTotal).toFixed(2)}x (runs ${Math.min(...ratios).toFixed(2)}–${Math.max(...ratios).toFixed(2)}; target: at most 1.35x)`,
);
console.log(
  `after every workspace: ${((visited / idle - 1) * 100).toFixed(1)}% above idle (runs ${(Math.min(...growth) * 100).toFixed(1)}–${(Math.max(...growth) * 100).toFixed(1)}%; target: at most 15%)`,
);
const privateRatio = stats(samples.idle.map((s, i) => s.privateTotal / samples.bare[i].privateTotal)).median;
const privateGrowth = stats(samples.visited.map((s, i) => s.privateTotal / samples.idle[i].privateTotal - 1)).median;
console.log(
  `private memory alone (what no other process on the machine shares, so other windows do not move it): idle ${privateRatio.toFixed(2)}x the bare window's, ` +
    `${(privateGrowth * 100).toFixed(1)}% more after every workspace`,
);
if (unsettled > 0) console.log(`(${unsettled} readings taken after ${SETTLE_LIMIT_MS / 1000} s without settling)`);
