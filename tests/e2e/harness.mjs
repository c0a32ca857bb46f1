// Starts the real kestrane binary through WebKitWebDriver and hands the test a
// selenium-webdriver session on its window. Run the tests under Xvfb
// (scripts/run-e2e does so) with HOME pointing at a fresh folder so each run
// starts from empty local storage.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

// A timeout written at a wait says what that step may take on a quiet
// developer's machine. A slower machine stretches every one of them by the
// same factor, KESTRANE_E2E_TIME_FACTOR (1 when unset): CI sets it for its
// busy two-core machine (.ci/run), so a step that slows down out of proportion
// still fails there.
function timeFactor() {
  const text = process.env.KESTRANE_E2E_TIME_FACTOR ?? '';
  if (text.trim() === '') return 1;
  const factor = Number(text);
  if (!Number.isFinite(factor) || factor < 1) {
    throw new Error(`KESTRANE_E2E_TIME_FACTOR must be a number of at least 1, not "${text}"`);
  }
  return factor;
}
export const TIME_FACTOR = timeFactor();
/** A timeout written for a quiet machine, stretched for this one. */
export const patience = (timeout) => Math.round(timeout * TIME_FACTOR);

const here = dirname(fileURLToPath(import.meta.url));
export const root = resolve(here, '../..');
const require = createRequire(resolve(root, 'web/package.json'));
const { Builder } = require('selenium-webdriver');

export const binary = resolve(process.env.KESTRANE_BINARY ?? resolve(root, 'build/dev/kestrane'));
export const outputDir = resolve(root, 'build/e2e-output');
mkdirSync(outputDir, { recursive: true });

function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

async function waitForDriver(port, deadline) {
  while (Date.now() < deadline) {
    try {
      const res = await fetch(`http://127.0.0.1:${port}/status`);
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('WebKitWebDriver did not start');
}

// WebKitWebDriver picks a free port for the window's automation link and
// hands it to the window; on a busy machine another socket can take that port
// first, and the window then never connects ("Failed to start remote
// inspector server ... Address already in use") while the session waits for
// ever. A session not started by then is given up and started once more.
const SESSION_START_MS = patience(30000);
class SessionStartTimeout extends Error {}

/**
 * Opens the program; answers { driver, close }. `fileLimit`: the soft limit
 * on open descriptors the window runs under (the driver's, which it
 * inherits), for a test that must see the window as a desktop starts it.
 */
export async function openApp({ args = [], fileLimit } = {}, attempt = 1) {
  if (!existsSync(binary)) throw new Error(`no binary at ${binary}; build first`);
  const port = await freePort();
  // In a process group of its own, with the window it starts, so that a
  // session that never started can be ended whole. prlimit runs the driver
  // in its own place (same process).
  const driverCommand = ['WebKitWebDriver', `--port=${port}`];
  if (fileLimit) driverCommand.unshift('prlimit', `--nofile=${fileLimit}:`, '--');
  const driverProcess = spawn(driverCommand[0], driverCommand.slice(1), {
    stdio: ['ignore', 'ignore', 'inherit'],
    detached: true,
  });
  try {
    await waitForDriver(port, Date.now() + patience(15000));
    const starting = new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: 'kestrane',
        'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] },
      })
      .build();
    starting.catch(() => undefined);
    let timer;
    const driver = await Promise.race([
      starting,
      new Promise((_, reject) => {
        timer = setTimeout(() => reject(new SessionStartTimeout('the window did not start its session')), SESSION_START_MS);
      }),
    ]).finally(() => clearTimeout(timer));
    await driver.manage().setTimeouts({ script: patience(15000), pageLoad: patience(20000), implicit: 0 });
    await waitForBoot(driver);
    return {
      driver,
      async close() {
        try {
          await driver.quit();
        } finally {
          driverProcess.kill();
        }
      },
    };
  } catch (error) {
    try {
      process.kill(-driverProcess.pid, 'SIGTERM');
    } catch {
      driverProcess.kill();
    }
    if (error instanceof SessionStartTimeout && attempt < 2) {
      console.error(`openApp: ${error.message} within ${SESSION_START_MS / 1000} s; starting it again`);
      return openApp({ args, fileLimit }, attempt + 1);
    }
    throw error;
  }
}

/**
 * Waits until the front end has mounted into #root: drawn, and the first
 * screen the page shows before its scripts run (marked on the root until the
 * front end takes it over) no longer merely a picture. A sanitized shell serves
 * the page's first chunks slowly.
 */
export async function waitForBoot(driver, timeoutMs = 20000) {
  await driver.wait(
    async () =>
      driver.executeScript(
        'const r = document.getElementById("root"); return !!r && r.childElementCount > 0 && !r.hasAttribute("data-first-screen");',
      ),
    patience(timeoutMs),
    'the front end did not mount',
  );
}

/** Sends one command over the real channel; answers {ok, value} or {ok:false, error}. */
export async function command(driver, name, payload = {}) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     window.webkit.messageHandlers.kestrane.postMessage({ cmd: arguments[0], payload: arguments[1] })
       .then((value) => done({ ok: true, value: value === undefined ? '__undefined__' : value }),
             (error) => done({ ok: false, error: error instanceof Error ? error.message : String(error) }));`,
    name,
    payload,
  );
}

const LOCALE_KEY = 'pirl.desktop.locale';

// The page keeps its language in local storage, which WebKit writes to a
// database under the data folder a moment after the page set it; a window
// closed before that loses the choice. Waits until the database holds the
// entry with `code`: a row is the key as text, then the value as UTF-16 (the
// key's index entry is followed by a row number instead). Rows written since
// the last checkpoint are appended to the write-ahead log, so there the last
// row is the current one.
export async function waitStored(driver, code) {
  const dataHome = process.env.XDG_DATA_HOME;
  assert.ok(dataHome, 'run through scripts/run-e2e');
  const key = Buffer.from(LOCALE_KEY, 'utf8');
  const files = (dir) =>
    readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
      e.isDirectory() ? files(join(dir, e.name)) : e.isFile() && /localstorage(-wal)?$/.test(e.name) ? [join(dir, e.name)] : [],
    );
  // The values of the rows in `bytes`, in file order.
  const rows = (bytes) => {
    const values = [];
    for (let at = bytes.indexOf(key); at >= 0; at = bytes.indexOf(key, at + 1)) {
      let value = '';
      for (let i = at + key.length; i + 1 < bytes.length && bytes[i + 1] === 0 && /[A-Za-z-]/.test(String.fromCharCode(bytes[i])); i += 2) {
        value += String.fromCharCode(bytes[i]);
      }
      if (value.length >= 2) values.push(value);
    }
    return values;
  };
  const stored = () => {
    const found = files(join(dataHome, 'kestrane'));
    const logged = found.filter((f) => f.endsWith('-wal')).map((f) => rows(readFileSync(f))).filter((v) => v.length > 0);
    if (logged.length > 0) return logged.some((values) => values[values.length - 1] === code);
    return found.some((f) => !f.endsWith('-wal') && rows(readFileSync(f)).includes(code));
  };
  await driver.wait(async () => existsSync(join(dataHome, 'kestrane')) && stored(), patience(10000), `the language ${code} never reached the disk`);
}
