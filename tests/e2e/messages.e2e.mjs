// Messages and feedback, from a new account's sign-in: a ticket filed with a
// screenshot chosen in the system's file dialog (the stand-in portal answers
// it), the staff's reply arriving as a notification that the rail counts,
// opening it marking it read and leading to the ticket with the reply in its
// conversation; a dream reading whose report the user orders bringing a
// notification that opens that report in the report archive; and both
// screens at 1366×768 in the seven languages with no text cut or drawn over
// another.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { deflateSync, crc32 } from 'node:zlib';
import { openApp, outputDir, patience, waitStored } from './harness.mjs';
import {
  click,
  closeSignedOut,
  exists,
  freshDestination,
  openSignInDialog,
  releaseReports,
  screenshot,
  signInByCode,
  standin,
  text,
  visible,
  waitFor,
  waitGone,
  waitText,
} from './signin.mjs';
import { openTool, orderReport, saveReading, TOOL } from './lingji-steps.mjs';
import { assertNoOverlap, assertNothingCut, closePortal, enter, openPortal, selectLanguage, setField } from './steps.mjs';

const LANGUAGES = ['zh-Hans', 'zh-Hant', 'en', 'es', 'ja', 'ko', 'th'];
const saveDir = resolve(outputDir, 'messages');
const picture = resolve(saveDir, 'screenshot.png');
const REPLY_DELAY_MS = 1500;
const RAIL_COUNT = '.rail-button[data-target=messages] .rail-unread';
const READER = '.report-archive-workspace.report-archive-reading';
const DREAM = 'I dreamt of a clear stream in the mountains and a white crane.';

/** A small PNG of one colour, written the long way so the test needs no image tool. */
function writePng(path, width, height) {
  const chunk = (type, data) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, 'ascii');
    data.copy(out, 8);
    out.writeUInt32BE(crc32(Buffer.concat([Buffer.from(type, 'ascii'), data])), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.concat([Buffer.from([0]), Buffer.from(Array.from({ length: width }, () => [248, 108, 34]).flat())]);
  const pixels = Buffer.concat(Array.from({ length: height }, () => row));
  writeFileSync(
    path,
    Buffer.concat([
      Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
      chunk('IHDR', header),
      chunk('IDAT', deflateSync(pixels)),
      chunk('IEND', Buffer.alloc(0)),
    ]),
  );
}

/** Opens the message workspace and presses its refresh button until `css` is in the inbox. */
async function inboxShows(driver, css, message) {
  await click(driver, '.rail-button[data-target=messages]');
  await visible(driver, '.message-workspace .message-header', 30000);
  await driver.wait(
    async () => {
      if (await exists(driver, css)) return true;
      const refresh = '.message-header-actions .secondary-button:not(.message-mark-all)';
      if (await driver.executeScript('return !document.querySelector(arguments[0])?.disabled;', refresh)) {
        await click(driver, refresh);
      }
      return false;
    },
    patience(60000),
    message,
  );
}

/** Opens the account's feedback view from the rail. */
async function openFeedbackCenter(driver) {
  await click(driver, '.rail-button[data-target=settings]');
  await click(driver, '.account-nav button:nth-child(2)', { timeout: 30000 });
  await visible(driver, '.feedback-center .feedback-center-header', 30000);
}

describe('messages and feedback', () => {
  let app;
  let portal;
  let ticketId;
  let startLanguage;
  const title = `Crash on start ${Date.now()}`;

  before(async () => {
    portal = await openPortal({ saveDir, savePath: picture });
    writePng(picture, 48, 32);
    await standin('/__standin/feedback/settings', { method: 'POST', body: { replyDelayMs: REPLY_DELAY_MS } });
    app = await openApp();
    const { driver } = app;
    startLanguage = await driver.executeScript(`return document.querySelector('.language-switcher select').value;`);
    await driver.manage().window().setRect({ width: 1366, height: 768 });
    await waitFor(driver, 'return window.innerWidth <= 1366 && window.innerHeight <= 768;', 'the window did not become 1366×768');
    const destination = freshDestination('email');
    await openSignInDialog(driver);
    await signInByCode(driver, { method: 'email', destination });
  });

  after(async () => {
    try {
      if (app && startLanguage) {
        await selectLanguage(app.driver, startLanguage);
        await waitStored(app.driver, startLanguage);
      }
      await standin('/__standin/feedback/settings', { method: 'POST', body: { replyDelayMs: 4000 } });
      await releaseReports();
    } finally {
      await closeSignedOut(app);
      closePortal(portal);
    }
  });

  it('files a ticket with a screenshot chosen in the file dialog', async () => {
    const { driver } = app;
    await openFeedbackCenter(driver);
    await click(driver, '.feedback-center-header .primary-button');
    await enter(driver, '.feedback-create [name=title]', title);
    await enter(driver, '.feedback-create [name=description]', 'The window closes as soon as it opens.');
    await click(driver, '.feedback-add-image');
    await visible(driver, '.feedback-staged img', 30000);
    assert.equal(portal.lines.at(-1)?.method, 'OpenFile');
    await click(driver, '.feedback-create-footer .primary-button');
    await waitText(driver, '.feedback-thread h3', title, 'the new ticket did not open');
    ticketId = Number(
      await waitFor(driver, `return document.querySelector('.feedback-ticket[aria-current="true"]')?.dataset.ticketId;`, 'no selected ticket'),
    );
    // The screenshot went to the service and comes back as the ticket's picture.
    await waitFor(
      driver,
      `return document.querySelector('.feedback-bubble-user .feedback-image img')?.src.startsWith('data:image/png');`,
      'the ticket shows no screenshot',
      { timeout: 30000 },
    );
    await screenshot(driver, 'messages-ticket.png');
  });

  it('the staff reply arrives as a notification: counted on the rail, read when opened, leading to the ticket', async () => {
    const { driver } = app;
    assert.ok(ticketId, 'no ticket from the step before');
    const row = `.message-list-item[data-uuid="feedback:${ticketId}"]`;
    await inboxShows(driver, row, 'the staff reply never reached the inbox');
    await waitText(driver, RAIL_COUNT, '1', 'the rail does not count the new notification');
    assert.equal(await driver.executeScript(`return document.querySelector(arguments[0]).dataset.read;`, row), 'false');

    await click(driver, row);
    await waitFor(driver, `return document.querySelector(arguments[0])?.dataset.read === 'true';`, 'the notification stayed unread', {
      args: [row],
    });
    await waitGone(driver, RAIL_COUNT, 'the rail still counts a read notification');
    await click(driver, '.message-detail .message-primary-action');
    await waitFor(driver, `return document.querySelector('.rail-button[data-target=settings]')?.getAttribute('aria-current') === 'page';`, 'the account page did not open');
    await waitText(driver, '.feedback-thread h3', title, 'the ticket of the notification did not open');
    await visible(driver, '.feedback-thread .feedback-bubble-admin[data-message-id]', 30000);
    assert.match(await text(driver, '.feedback-thread .feedback-bubble-admin[data-message-id]'), /Support team|客服小组/);
    await screenshot(driver, 'messages-reply.png');
  });

  it('a report the user ordered brings a notification that opens it in the report archive', async () => {
    const { driver } = app;
    // Reports take three seconds to write, whatever a file before this one left set.
    await standin('/__standin/report-jobs', { method: 'POST', body: { hold: false, failNext: 0, durationMs: 3000 } });
    await openTool(driver, 'jiemeng');
    await visible(driver, `${TOOL('jiemeng')} .lingji-compose`, 20000);
    await setField(driver, `${TOOL('jiemeng')} textarea`, DREAM);
    await saveReading(driver, 'jiemeng');
    await orderReport(driver, 'jiemeng');

    // The only system notification of this new account is the one the written report brought.
    const row = '.message-list-item[data-uuid^="system:"]';
    await inboxShows(driver, row, 'the report notification never reached the inbox');
    await waitText(driver, RAIL_COUNT, '1', 'the rail does not count the report notification');
    assert.equal(await driver.executeScript('return document.querySelectorAll(arguments[0]).length;', row), 1);
    assert.equal(await driver.executeScript(`return document.querySelector(arguments[0]).dataset.read;`, row), 'false');
    await click(driver, row);
    await waitGone(driver, RAIL_COUNT, 'the rail still counts a read notification');
    await click(driver, '.message-detail .message-primary-action');
    await waitFor(driver, `return document.querySelector('.rail-button[data-target=reports]')?.getAttribute('aria-current') === 'page';`, 'the report archive did not open');
    // The archive opens on the dream reading itself.
    await visible(driver, `${READER} .report-archive-reader-meta`, 30000);
    assert.ok((await text(driver, `${READER} .report-archive-reader-meta`)).includes(DREAM), 'the archive opened another report');
    await screenshot(driver, 'messages-report.png');
  });

  for (const code of LANGUAGES) {
    it(`lays out the inbox, the conversation and the form in ${code}`, async () => {
      const { driver } = app;
      await selectLanguage(driver, code);
      await click(driver, '.rail-button[data-target=messages]');
      await visible(driver, '.message-list-item', 30000);
      await waitFor(driver, `return document.fonts.status === 'loaded' && !document.querySelector('.message-loading');`, 'the inbox did not settle');
      await assertNothingCut(driver, `the inbox in ${code}`);
      await assertNoOverlap(driver, '.message-workspace', `the inbox in ${code}`);
      await screenshot(driver, `messages-inbox-${code}.png`);

      await openFeedbackCenter(driver);
      await visible(driver, '.feedback-thread .feedback-bubble-admin', 30000);
      await assertNothingCut(driver, `the conversation in ${code}`);
      await assertNoOverlap(driver, '.feedback-center', `the conversation in ${code}`);

      await click(driver, '.feedback-center-header .primary-button');
      await visible(driver, '.feedback-create');
      await assertNothingCut(driver, `the new ticket form in ${code}`);
      await assertNoOverlap(driver, '.feedback-center', `the new ticket form in ${code}`);
      await screenshot(driver, `messages-form-${code}.png`);
      await click(driver, '.feedback-create-footer .secondary-button');
      await waitGone(driver, '.feedback-create', 'the form stayed open');
    });
  }
});
