// Sign-in and the account page in the real window: a code sign-in from the
// frame, a nickname change that outlives a restart, sign-out from the
// account page, and a QR sign-in the stand-in approves in place of the phone.
import { after, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { command, openApp, patience } from './harness.mjs';
import {
  closeSignedOut,
  chooseSignInMethod,
  click,
  exists,
  freshDestination,
  isSignedIn,
  openSignInDialog,
  recordToasts,
  screenshot,
  signInByCode,
  signOutFromStatusBar,
  standin,
  text,
  type,
  visible,
  waitFor,
  waitGone,
  waitProperty,
  waitSignedIn,
  waitSignedOut,
  waitText,
  waitToast,
} from './signin.mjs';
import { answerConfirm } from './steps.mjs';

const NICKNAME_FIELD = '.account-form input[autocomplete=nickname]';
const HERO_NAME = '.account-hero-text h2';

async function openAccount(driver) {
  await click(driver, '.rail-button[data-target=settings]');
  await visible(driver, '.account-workspace');
}

describe('sign-in and account', () => {
  let app;
  const email = freshDestination('email');
  const nickname = `岚 e2e ${Date.now() % 100000}`;

  after(async () => {
    // Leave the keyring empty for the files after this one, whatever failed.
    await closeSignedOut(app);
  });

  it('signs in by e-mail code from the frame', async () => {
    app = await openApp();
    const { driver } = app;
    await waitSignedOut(driver);
    await recordToasts(driver);
    await openSignInDialog(driver);
    await chooseSignInMethod(driver, 'email');
    await screenshot(driver, 'auth-dialog.png');
    await signInByCode(driver, { method: 'email', destination: email });
    // A new account is named by the server; the welcome toast carries it.
    await waitToast(driver, /用户\d+/);
    await screenshot(driver, 'auth-signed-in.png');
  });

  it('changes the nickname on the account page', async () => {
    const { driver } = app;
    await openAccount(driver);
    await waitFor(driver, 'return /^用户\\d+$/.test(document.querySelector(arguments[0])?.value);', 'no profile', {
      args: [NICKNAME_FIELD],
    });
    assert.equal(await text(driver, '.account-hero-text span'), email);
    const submit = '.account-form button[type=submit]';
    assert.equal(await driver.executeScript(`return document.querySelector('${submit}').disabled;`), true);
    await type(driver, NICKNAME_FIELD, nickname);
    await click(driver, submit);
    await waitText(driver, HERO_NAME, nickname, 'the new nickname never showed');
    // Saved: nothing left to save.
    await waitFor(driver, `return document.querySelector('${submit}').disabled;`, 'the form stayed dirty');
  });

  it('keeps the session and the nickname across a restart', async () => {
    await app.close();
    app = await openApp();
    const { driver } = app;
    await waitSignedIn(driver);
    await openAccount(driver);
    await waitProperty(driver, NICKNAME_FIELD, 'value', nickname, 'the nickname did not come back');
    assert.equal(await text(driver, HERO_NAME), nickname);
    assert.equal(await text(driver, '.account-identity strong'), nickname);
    await screenshot(driver, 'auth-account.png');
  });

  it('signs out from the account page, also for the next start', async () => {
    const { driver } = app;
    // Sign-in and security is the third page of the account navigation.
    await click(driver, '.account-nav button:nth-child(3)');
    await click(driver, '.account-session button');
    // The program's own dialog asks first; Escape keeps the session.
    await answerConfirm(driver, { accept: false });
    await visible(driver, '.account-session button');
    await click(driver, '.account-session button');
    await answerConfirm(driver, { accept: true });
    await waitSignedOut(driver);
    await visible(driver, '.account-workspace.account-guest');
    await app.close();
    app = await openApp();
    await waitSignedOut(app.driver);
    // The page's start-up check asks the shell the same question; once the
    // shell has answered it here, a stored session would have shown.
    const check = await command(app.driver, 'ensure_session');
    assert.equal(check.ok, true, check.error);
    assert.equal(check.value.signedIn, false);
    assert.equal(await isSignedIn(app.driver), false);
  });

  it('signs in by QR once the phone approves', async () => {
    const { driver } = app;
    const userId = 900_000_000 + (Date.now() % 90_000_000);
    const qrName = `QR e2e ${userId}`;
    await standin('/__standin/auth/profile', { method: 'POST', body: { userId, fields: { nick_name: qrName } } });
    await standin('/__standin/requests', { method: 'DELETE' });
    await recordToasts(driver);
    await openSignInDialog(driver);
    await chooseSignInMethod(driver, 'qr');
    await visible(driver, '.auth-dialog .auth-qr-code svg[role=img]');
    await screenshot(driver, 'auth-qr.png');
    // The session's id is in the path the shell polls.
    let sessionId = null;
    await driver.wait(
      async () => {
        const requests = await standin('/__standin/requests');
        const poll = requests.reverse().find((r) => r.method === 'GET' && /^\/v1\/auth\/qr\/sessions\/[^/]+$/.test(r.path));
        sessionId = poll ? poll.path.split('/').pop() : null;
        return sessionId !== null;
      },
      patience(10000),
      'the dialog never polled its QR session',
    );
    assert.equal((await standin(`/__standin/auth/qr?sessionId=${sessionId}`)).status, 'pending');

    await standin('/__standin/auth/qr', { method: 'POST', body: { sessionId, status: 'scanned' } });
    await visible(driver, '.auth-dialog .auth-qr-frame.phase-scanned .auth-qr-scanned');
    await standin('/__standin/auth/qr', { method: 'POST', body: { sessionId, status: 'approved', userId } });
    await visible(driver, '.auth-dialog .auth-qr-frame.phase-success');
    await waitSignedIn(driver);
    await waitToast(driver, new RegExp(qrName));
    assert.equal((await standin(`/__standin/auth/qr?sessionId=${sessionId}`)).status, 'consumed');
    await screenshot(driver, 'auth-qr-signed-in.png');
    await click(driver, '.auth-dialog .auth-qr .primary-button');
    await waitGone(driver, '.auth-dialog', 'the dialog stayed open');

    // The account page now shows the approving phone's account.
    await openAccount(driver);
    await waitText(driver, HERO_NAME, qrName, 'the account page kept the old account');
    await signOutFromStatusBar(driver);
    assert.equal(await exists(driver, '.account-workspace.account-guest'), true);
  });
});
