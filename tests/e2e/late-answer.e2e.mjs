// Commands that answer late: the stand-in holds the profile route back so the
// shell answers `get_account_profile` after about 15 s (a slow server) and
// after about 21 s (the 20 s time-out, then the retry), several times in a
// row, each answer followed at once by the next command as the page does.
// The window must stay alive and keep answering.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { command, openApp } from './harness.mjs';
import {
  closeSignedOut,
  signInAsNewUser,
  standin,
  waitFor,
  waitSignedOut,
} from './signin.mjs';

const PROFILE_ROUTE = '/v1/users/get_user_info';
// The page reads the profile too (the record list does after signing in, in
// the window's language, English); the test's own command asks in Korean, and
// only a request in Korean meets the held answer.
const HELD_LOCALE = 'ko';

// Starts `get_account_profile` in the page and keeps its outcome (and how
// long it took, by the page's clock) under `id`; once it is answered the
// page sends the next command at once, as the account page does.
const START = `
  const id = arguments[0];
  window.__late = window.__late || {};
  const started = performance.now();
  window.__late[id] = null;
  const next = () => window.webkit.messageHandlers.kestrane.postMessage({ cmd: 'runtime_info', payload: {} });
  window.webkit.messageHandlers.kestrane.postMessage({ cmd: 'get_account_profile', payload: { locale: arguments[1] } }).then(
    (value) => { window.__late[id] = { ok: true, value, ms: performance.now() - started }; next(); },
    (error) => { window.__late[id] = { ok: false, error: String(error && error.message), ms: performance.now() - started }; next(); },
  );`;

async function lateAnswer(driver, id, delayMs) {
  await standin('/__standin/faults', {
    method: 'POST',
    body: { path: PROFILE_ROUTE, method: 'GET', delayMs, times: 1, whenHeader: { name: 'x-custom-lang', value: HELD_LOCALE } },
  });
  await driver.executeScript(START, id, HELD_LOCALE);
  // The condition is the answer itself; a window that died fails the wait.
  return waitFor(driver, 'return window.__late && window.__late[arguments[0]];', `no answer for ${id}`, {
    timeout: 90000,
    args: [id],
  });
}

describe('late answers', () => {
  let app;
  before(async () => {
    await standin('/__standin/faults', { method: 'DELETE' });
    app = await openApp();
    const { driver } = app;
    await waitSignedOut(driver);
    await signInAsNewUser(driver);
  });
  after(async () => {
    await standin('/__standin/faults', { method: 'DELETE' }).catch(() => undefined);
    // Leave the keyring empty for the files after this one, whatever failed.
    await closeSignedOut(app);
  });

  // A slow server (15 s) and a time-out with its retry (the first attempt is
  // held past the 20 s limit, the second answers at once), twice each.
  const rounds = [
    ['slow-1', 15000, 15000],
    ['retried-1', 25000, 20000],
    ['slow-2', 15000, 15000],
    ['retried-2', 25000, 20000],
  ];
  for (const [id, delayMs, atLeastMs] of rounds) {
    it(`answers a command held back ${delayMs / 1000} s (${id})`, async () => {
      const answer = await lateAnswer(app.driver, id, delayMs);
      assert.equal(answer.ok, true, `the late answer failed: ${answer.error}`);
      assert.match(String(answer.value.nickname), /^用户\d+$/);
      // The stand-in held this very request back: it cannot have come sooner.
      assert.ok(answer.ms >= atLeastMs, `answered after ${answer.ms} ms, so the held request was another one`);
      const after = await command(app.driver, 'runtime_info');
      assert.equal(after.ok, true, `the window stopped answering: ${after.error}`);
    });
  }

  it('is alive and answers afterwards', async () => {
    const { driver } = app;
    assert.equal(await driver.executeScript('return document.getElementById("root").childElementCount > 0;'), true);
    const answer = await command(driver, 'get_account_profile');
    assert.equal(answer.ok, true, answer.error);
    assert.match(String(answer.value.nickname), /^用户\d+$/);
  });
});
