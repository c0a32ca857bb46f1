// Starts the real kestrane binary through WebKitWebDriver and hands the test a
// selenium-webdriver session on its window. Run the tests under Xvfb
// (scripts/run-e2e does so) with HOME pointing at a fresh folder so each run
// starts from empty local storage.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { existsSync, mkdirSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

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

/** Opens the program; answers { driver, close }. */
export async function openApp({ args = [] } = {}) {
  if (!existsSync(binary)) throw new Error(`no binary at ${binary}; build first`);
  const port = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: ['ignore', 'ignore', 'inherit'] });
  try {
    await waitForDriver(port, Date.now() + 15000);
    const driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: 'kestrane',
        'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] },
      })
      .build();
    await driver.manage().setTimeouts({ script: 15000, pageLoad: 20000, implicit: 0 });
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
    driverProcess.kill();
    throw error;
  }
}

/** Waits until the front end has mounted into #root. */
export async function waitForBoot(driver, timeoutMs = 20000) {
  await driver.wait(
    async () => driver.executeScript('const r = document.getElementById("root"); return !!r && r.childElementCount > 0;'),
    timeoutMs,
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
