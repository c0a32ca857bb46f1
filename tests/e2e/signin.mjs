// Shared steps for the end-to-end tests that need an account: reading the
// stand-in's control routes, waiting on the page, clicking and typing like a
// user, and signing in by code through the sign-in dialog.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:https';
import { resolve } from 'node:path';
import { command, outputDir, patience, root } from './harness.mjs';

const STANDIN = 'https://127.0.0.1:18443';
const ca = readFileSync(resolve(root, 'build/standin-tls/ca.pem'));

/**
 * Calls the stand-in (control routes included) and answers its envelope's
 * `data`. `body` goes as JSON; `raw` (a Buffer) goes as it is, with the
 * `headers` given (a session's, a form's); `agent` keeps connections open.
 * With `strict`, an envelope that names an error fails as well.
 */
export function standin(path, { method = 'GET', body, raw, headers = {}, agent, strict = false } = {}) {
  const payload = raw ?? (body === undefined ? undefined : JSON.stringify(body));
  const own = raw === undefined && payload !== undefined ? { 'Content-Type': 'application/json' } : {};
  return new Promise((resolveAnswer, reject) => {
    const req = request(
      `${STANDIN}${path}`,
      {
        method,
        ca,
        agent,
        headers:
          payload === undefined ? headers : { ...own, ...headers, 'Content-Length': Buffer.byteLength(payload) },
      },
      (res) => {
        let text = '';
        res.setEncoding('utf8');
        res.on('data', (chunk) => {
          text += chunk;
        });
        res.on('end', () => {
          try {
            const answer = JSON.parse(text);
            if (res.statusCode !== 200 || (strict && answer.error !== 0 && answer.error != null)) {
              reject(new Error(`${method} ${path}: ${res.statusCode} ${text}`));
            } else resolveAnswer(answer.data);
          } catch (error) {
            reject(error);
          }
        });
      },
    );
    req.on('error', reject);
    if (payload !== undefined) req.write(payload);
    req.end();
  });
}

// What the window was saying when a wait ran out: its alerts, status lines
// and toast, which name most failures a test meets (a failed load, a refused
// save) where CI's log is all there is to read.
const WINDOW_SAYS = `return [...document.querySelectorAll('[role=alert], [role=status], .toast')]
  .map((el) => el.textContent.trim()).filter(Boolean).slice(0, 8);`;

/** Waits until `script` (run in the page with `args`) answers something truthy; answers that. */
export async function waitFor(driver, script, message, { timeout = 10000, args = [] } = {}) {
  try {
    return await driver.wait(async () => driver.executeScript(script, ...args), patience(timeout), message);
  } catch (error) {
    if (error?.name !== 'TimeoutError') throw error;
    const said = await driver.executeScript(WINDOW_SAYS).catch(() => null);
    if (Array.isArray(said) && said.length > 0) error.message += `\nthe window said: ${said.map((t) => JSON.stringify(t)).join('; ')}`;
    throw error;
  }
}

/** Waits until the element `css` has `property` (textContent trimmed, value, ...) equal to `expected`. */
export async function waitProperty(driver, css, property, expected, message) {
  await waitFor(
    driver,
    `const el = document.querySelector(arguments[0]);
     if (!el) return false;
     const v = el[arguments[1]];
     return (typeof v === 'string' && arguments[1] === 'textContent' ? v.trim() : v) === arguments[2];`,
    message,
    { args: [css, property, expected] },
  );
}

export const waitText = (driver, css, expected, message) => waitProperty(driver, css, 'textContent', expected, message);

/** Waits until nothing matches `css`. */
export async function waitGone(driver, css, message, timeout = 10000) {
  await waitFor(driver, 'return !document.querySelector(arguments[0]);', message, { timeout, args: [css] });
}

/** The element `css` (the `index`th match) once it is shown and enabled. */
export async function visible(driver, css, timeout = 10000, index = 0) {
  const find = 'return document.querySelectorAll(arguments[0])[arguments[1]] || null;';
  // The element may be drawn anew between the wait and the handle (a list
  // that has just loaded): then the wait runs again for the new one.
  for (let attempt = 1; ; attempt += 1) {
    await waitFor(
      driver,
      `const el = document.querySelectorAll(arguments[0])[arguments[1]];
       return !!el && !el.disabled && el.getClientRects().length > 0;`,
      `no usable ${css}`,
      { timeout, args: [css, index] },
    );
    try {
      const el = await driver.executeScript(find, css, index);
      // Gone again between the wait and the handle (drawn anew, or not yet
      // drawn again): the wait runs once more.
      if (el || attempt >= 5) return el;
    } catch (error) {
      if (error?.name !== 'StaleElementReferenceError' || attempt >= 5) throw error;
    }
  }
}

// Scrolls the element to the middle of its scrolling area first, as a user
// would: a control at the foot of a workspace can sit under the status bar,
// inside the window but hidden.
async function reachable(driver, css, timeout, index) {
  const el = await visible(driver, css, timeout, index);
  await driver.executeScript('arguments[0].scrollIntoView({ block: "center", inline: "nearest" });', el);
  return el;
}

/**
 * Clicks `css` (its `index`th match) through the driver as a pointer would.
 * React may put a new element in the old one's place between finding and
 * clicking it; the click then goes to the new one, as a person's would.
 */
export async function click(driver, css, { timeout, index = 0 } = {}) {
  for (let attempt = 1; ; attempt += 1) {
    try {
      const el = await reachable(driver, css, timeout, index);
      await el.click();
      return;
    } catch (error) {
      if (error?.name !== 'StaleElementReferenceError' || attempt === 3) throw error;
    }
  }
}

/** Empties the field `css` and types `text` into it key by key. */
export async function type(driver, css, text) {
  const el = await reachable(driver, css);
  await el.clear();
  await el.sendKeys(text);
}

export const text = (driver, css) =>
  driver.executeScript('const el = document.querySelector(arguments[0]); return el ? el.textContent.trim() : null;', css);

export const exists = (driver, css) => driver.executeScript('return !!document.querySelector(arguments[0]);', css);

export async function screenshot(driver, name) {
  writeFileSync(resolve(outputDir, name), await driver.takeScreenshot(), 'base64');
}

/**
 * Starts keeping every text the frame's toast shows: one toast can replace
 * another before a test gets to read it.
 */
export async function recordToasts(driver) {
  await driver.executeScript(`
    if (window.__e2eToasts) return;
    window.__e2eToasts = [];
    const toast = document.querySelector('.toast');
    new MutationObserver(() => {
      const shown = toast.textContent;
      if (shown && window.__e2eToasts[window.__e2eToasts.length - 1] !== shown) window.__e2eToasts.push(shown);
    }).observe(toast, { subtree: true, childList: true, characterData: true });`);
}

/** Waits until a recorded toast matched `pattern`; answers its text. */
// A toast may follow slow work (a chart drawn into a picture on a busy
// machine takes many seconds), so the wait is long; it ends as soon as the
// toast is there.
export async function waitToast(driver, pattern, timeout = 60000) {
  return waitFor(
    driver,
    'const re = new RegExp(arguments[0]); return (window.__e2eToasts || []).find((t) => re.test(t)) || null;',
    `no toast matched ${pattern}`,
    { args: [pattern.source], timeout },
  );
}

let serial = 0;
/** A destination no earlier run used, so every run starts with a new account. */
export function freshDestination(method) {
  serial += 1;
  const stamp = `${Date.now()}${serial}`;
  return method === 'email' ? `e2e-${stamp}@example.org` : `13${stamp.slice(-9)}`;
}

// The frame's sign-in state lives in the status bar: a sign-in button while
// signed out, a sign-out button (neither sign-in nor API check) once in.
const SIGN_IN_BUTTON = '.status-bar .status-login';
const SIGN_OUT_BUTTON = '.status-bar .status-button:not(.status-login):not(.status-api)';

export const isSignedIn = (driver) => exists(driver, SIGN_OUT_BUTTON);

export async function waitSignedIn(driver) {
  await visible(driver, SIGN_OUT_BUTTON).catch(() => {
    throw new Error('the frame never showed the signed-in state');
  });
}

export async function waitSignedOut(driver) {
  await visible(driver, SIGN_IN_BUTTON).catch(() => {
    throw new Error('the frame never showed the signed-out state');
  });
}

export async function openSignInDialog(driver) {
  await click(driver, SIGN_IN_BUTTON);
  await visible(driver, '.auth-dialog[role=dialog]');
}

// The dialog's method tabs, in the order it lists them.
const TAB_INDEX = { qr: 1, email: 2, phone: 3 };

export async function chooseSignInMethod(driver, method) {
  const css = `.auth-dialog .auth-tabs .auth-tab:nth-child(${TAB_INDEX[method]})`;
  await click(driver, css);
  await waitFor(driver, 'return document.querySelector(arguments[0]).ariaPressed === "true";', `no ${method} tab`, {
    args: [css],
  });
}

/** The newest sign-in code the stand-in issued for `destination`, once there is one. */
export async function issuedCode(driver, destination) {
  let code = null;
  await driver.wait(
    async () => {
      const answer = await standin(`/__standin/auth/codes?destination=${encodeURIComponent(destination)}`);
      code = answer && answer.purpose === 'login' ? answer.code : null;
      return code !== null;
    },
    patience(10000),
    `the stand-in issued no code for ${destination}`,
  );
  return code;
}

/**
 * Signs in by code through the dialog, which must be open (see
 * openSignInDialog): picks the method, asks for a code, reads it from the
 * stand-in, types it, agrees to the terms and signs in. Answers once the
 * dialog has closed and the frame shows the signed-in state.
 */
export async function signInByCode(driver, { method, destination }) {
  await chooseSignInMethod(driver, method);
  const field = `.auth-dialog .auth-code-form input[type=${method === 'email' ? 'email' : 'tel'}]`;
  await type(driver, field, destination);
  await click(driver, '.auth-dialog .auth-send-button');
  await visible(driver, '.auth-dialog .auth-sent');
  const code = await issuedCode(driver, destination);
  await type(driver, '.auth-dialog input[autocomplete=one-time-code]', code);
  await click(driver, '.auth-dialog .auth-consent input[type=checkbox]');
  await click(driver, '.auth-dialog .auth-submit');
  await waitGone(driver, '.auth-dialog', 'the sign-in dialog stayed open', 15000);
  await waitSignedIn(driver);
}

/** Signs in as a new account, by a code sent to a fresh destination for `method`, from the status bar. */
export async function signInAsNewUser(driver, method = 'email') {
  await openSignInDialog(driver);
  await signInByCode(driver, { method, destination: freshDestination(method) });
}

/** Signs out with the status bar's button. */
export async function signOutFromStatusBar(driver) {
  await click(driver, SIGN_OUT_BUTTON);
  await waitSignedOut(driver);
}

/**
 * Ends a file's window signed out, so the files after it start with an empty
 * keyring: through the status bar when it can, else by the command.
 */
export async function closeSignedOut(app) {
  if (app) {
    try {
      if (await isSignedIn(app.driver)) await signOutFromStatusBar(app.driver);
    } catch {
      await command(app.driver, 'sign_out').catch(() => undefined);
    }
  }
  await app?.close();
}

// Birth places the records of the tests are born in.
export const BEIJING = { location: 'Beijing', latitude: 40, longitude: 116 };
export const SHANGHAI = { location: 'Shanghai', latitude: 31.23, longitude: 121.47 };

/** Saves a chart record born at `place` (Beijing unless told) on the stand-in; fails unless it was taken. */
export async function saveChartRecord(driver, { bazi = '', birth, name, id = randomUUID(), gender = 'male', place = BEIJING }) {
  const saved = await command(driver, 'save_bazi_record', {
    input: {
      bazi,
      birthLatitude: place.latitude,
      birthLocation: place.location,
      birthLongitude: place.longitude,
      birthTime: birth,
      birthTimezone: 'Asia/Shanghai',
      category: 'friend',
      gender,
      id,
      isDST: false,
      isSolarTime: false,
      isSouth: false,
      isUnknownTime: false,
      location: place.location,
      name,
      note: '',
      solarTime: birth,
    },
  });
  assert.equal(saved.ok, true, JSON.stringify(saved));
}

/**
 * Starts a file that orders reports: generation holds still until the test
 * moves it, and printing writes into a fresh folder when a PDF path is given.
 */
export async function holdReports({ saveDir, pdfPath } = {}) {
  if (saveDir) {
    rmSync(saveDir, { recursive: true, force: true });
    mkdirSync(saveDir, { recursive: true });
  }
  if (pdfPath) process.env.KESTRANE_PRINT_TO_FILE = pdfPath;
  await standin('/__standin/report-jobs', { method: 'POST', body: { hold: true, failNext: 0 } });
}

/** Lets held report generation go: the next status read of each report finds it written. */
export const finishHeldReports = () =>
  standin('/__standin/report-jobs', { method: 'POST', body: { hold: false, durationMs: 0 } });

/** Moves the held report `reportId` as `step` says ({ progress: 40 }, { complete: true }, ...). */
export const moveReport = (reportId, step) => standin(`/__standin/report-jobs/${reportId}`, { method: 'POST', body: step });

/** Puts report generation and printing back as they were for the files after this one. */
export async function releaseReports() {
  await standin('/__standin/report-jobs', { method: 'DELETE' }).catch(() => undefined);
  delete process.env.KESTRANE_PRINT_TO_FILE;
}
