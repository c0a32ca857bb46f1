// Chart records in the real window against the stand-in: a record created in
// solar mode with a district picked from the China tables, shown in the list
// and the chart header; edited in lunar mode across a leap month with a
// foreign city picked through the region commands; deleted after the
// confirmation. The account's own chart stays first throughout.
import { after, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { command, openApp } from './harness.mjs';
import {
  click,
  closeSignedOut,
  recordToasts,
  screenshot,
  signInAsNewUser,
  text,
  visible,
  waitFor,
  waitGone,
  waitToast,
} from './signin.mjs';
import { answerConfirm, langFamily, selectLanguage, setField } from './steps.mjs';

const EDITOR = '.record-editor[role=dialog]';
const PICKER = '.region-dialog[role=dialog]';
const NICKNAME = `E2E 本人 ${Date.now() % 100000}`;
const NAME = `E2E 档案 ${Date.now() % 100000}`;

/** Saves the open editor and waits until it has closed; a refusal names the editor's message and the toasts. */
async function saveEditor(driver) {
  await click(driver, `${EDITOR} .record-editor-save`);
  try {
    await waitGone(driver, EDITOR, 'the editor stayed open after saving', 15000);
  } catch (error) {
    const said = await driver.executeScript(
      'return [document.querySelector(".record-editor-error")?.textContent ?? "", ...(window.__e2eToasts ?? [])];',
    );
    throw new Error(`${error.message}: ${JSON.stringify(said)}`);
  }
}

const value = (driver, css) => driver.executeScript('return document.querySelector(arguments[0])?.value ?? null;', css);

const cardNames = (driver) =>
  driver.executeScript('return [...document.querySelectorAll(".record-card .record-card-title strong")].map((e) => e.textContent);');

async function waitCards(driver, expected, message) {
  await waitFor(
    driver,
    `const names = [...document.querySelectorAll(".record-card .record-card-title strong")].map((e) => e.textContent);
     return JSON.stringify(names) === JSON.stringify(arguments[0]);`,
    message,
    { args: [expected], timeout: 15000 },
  );
}

async function ourRecord(driver) {
  const answer = await command(driver, 'list_bazi_records', { category: 'default', limit: 20, page: 1, searchQuery: '', locale: 'en' });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value.items.find((item) => item.name === NAME) ?? null;
}

describe('chart records', () => {
  let app;

  after(async () => {
    await closeSignedOut(app);
  });

  it('creates a record with a district from the China tables and shows it after the own chart', async () => {
    app = await openApp();
    const { driver } = app;
    await selectLanguage(driver, 'en', { matches: langFamily });
    await recordToasts(driver);
    await signInAsNewUser(driver);

    // The account's own chart comes from its profile's birthday.
    const profile = await command(driver, 'update_account_profile', {
      input: {
        birthTimezone: 'Asia/Shanghai',
        birthday: '1992-03-04T05:06:00.000Z',
        city: '',
        country: '',
        district: '',
        gender: 0,
        isDST: false,
        isTrueSun: false,
        latitude: 0,
        longitude: 0,
        nickname: NICKNAME,
        province: '',
      },
      locale: 'en',
    });
    assert.equal(profile.ok, true, JSON.stringify(profile));

    await click(driver, '.sidebar-heading .icon-button');
    await visible(driver, EDITOR);
    await setField(driver, `${EDITOR} input[name=name]`, NAME);
    await setField(driver, `${EDITOR} input[name=birthTimezone]`, 'Asia/Shanghai');
    await setField(driver, `${EDITOR} input[name=birthLocal]`, '1995-08-17T14:25');

    await click(driver, `${EDITOR} .record-editor-region`);
    await visible(driver, PICKER);
    await click(driver, `${PICKER} [data-mode=china]`);
    await visible(driver, `${PICKER} select[name=district]`, 15000);
    await setField(driver, `${PICKER} input[name=chinaQuery]`, '朝阳区');
    await waitFor(driver, 'return [...document.querySelectorAll(".region-results button")].some((b) => b.textContent.includes("北京城区"));', 'no search result for 朝阳区').catch(async (error) => {
      await screenshot(driver, 'records-failure-search.png');
      // What the field holds and what the page last rendered into it tell a
      // search never heard from one heard and then undone.
      const field = await driver.executeScript(
        `const el = document.querySelector(arguments[0]);
         const key = el ? Object.keys(el).find((k) => k.startsWith('__reactProps$')) : undefined;
         return JSON.stringify({ value: el?.value ?? null, rendered: key ? el[key].value : null });`,
        `${PICKER} input[name=chinaQuery]`,
      );
      throw new Error(`${error.message}; the search field: ${field}`);
    });
    await driver.executeScript(
      '[...document.querySelectorAll(".region-results button")].find((b) => b.textContent.includes("北京城区")).click();',
    );
    await waitFor(driver, `return document.querySelector("${PICKER} select[name=district]")?.value === "朝阳区";`, 'the district was not selected');
    await waitFor(driver, `return document.querySelector("${PICKER} [data-testid=region-preview]")?.textContent.includes("116.4864, 39.9215");`, 'no preview of the centre');
    await screenshot(driver, 'records-region-picker.png');
    await click(driver, `${PICKER} .region-confirm`);
    await waitGone(driver, PICKER, 'the picker stayed open');
    assert.equal(await value(driver, `${EDITOR} input[name=birthLocation]`), '北京市,北京城区,朝阳区');
    assert.equal(await value(driver, `${EDITOR} input[name=birthTimezone]`), 'Asia/Shanghai');
    await screenshot(driver, 'records-editor-create.png');

    await saveEditor(driver);
    await waitToast(driver, /^The chart record was saved and synced\.$/);

    await waitCards(driver, [NICKNAME, NAME], 'the list does not show the own chart first and then the new record');
    await waitFor(driver, `return document.querySelector(".bazi-record-name")?.textContent.includes(arguments[0]);`, 'the chart header does not show the record', { args: [NAME], timeout: 15000 });

    const stored = await ourRecord(driver);
    assert.ok(stored, 'the server does not hold the record');
    assert.equal(stored.birthLocation, '北京市,北京城区,朝阳区');
    assert.equal(stored.birthTimezone, 'Asia/Shanghai');
    assert.equal(Date.parse(stored.birthTime), Date.parse('1995-08-17T06:25:00Z'));
    assert.ok(Math.abs(stored.birthLongitude - 116.486409) < 1e-6);
  });

  it('edits the record in lunar mode across a leap month with a foreign city from the region commands', async () => {
    const { driver } = app;
    await click(driver, '.bazi-edit');
    await visible(driver, EDITOR);
    assert.equal(await value(driver, `${EDITOR} input[name=name]`), NAME);

    await click(driver, `${EDITOR} [data-calendar=lunar]`);
    await setField(driver, `${EDITOR} select[name=lunarYear]`, '2023');
    // 2023 has a leap second month, listed right after the second.
    const months = await driver.executeScript(`return [...document.querySelector("${EDITOR} select[name=lunarMonth]").options].map((o) => o.value);`);
    assert.deepEqual(months.slice(0, 4), ['1', '2', '-2', '3']);
    await setField(driver, `${EDITOR} select[name=lunarMonth]`, '-2');
    await setField(driver, `${EDITOR} select[name=lunarDay]`, '29');
    await setField(driver, `${EDITOR} input[name=lunarTime]`, '09:40');
    await click(driver, `${EDITOR} [data-calendar=solar]`);
    await waitFor(driver, `return document.querySelector("${EDITOR} input[name=birthLocal]")?.dataset.value === "2023-04-19T09:40";`, 'the leap month day did not become 19 April 2023');

    await click(driver, `${EDITOR} .record-editor-region`);
    await visible(driver, PICKER);
    await click(driver, `${PICKER} [data-mode=international]`);
    await waitFor(driver, `return [...(document.querySelector("${PICKER} select[name=country]")?.options ?? [])].some((o) => o.value === "JP");`, 'no countries from the region commands', { timeout: 15000 });
    await setField(driver, `${PICKER} select[name=country]`, 'JP');
    await setField(driver, `${PICKER} input[name=cityQuery]`, 'Osaka');
    const osaka = await waitFor(
      driver,
      `const s = document.querySelector("${PICKER} select[name=internationalCity]");
       const o = s && [...s.options].find((option) => option.textContent === "Osaka");
       return o ? o.value : null;`,
      'the city search found no Osaka',
      { timeout: 15000 },
    );
    await setField(driver, `${PICKER} select[name=internationalCity]`, osaka);
    await waitFor(driver, `return document.querySelector("${PICKER} [data-testid=region-preview]")?.textContent.startsWith("Japan · Osaka");`, 'no preview of Osaka');
    await screenshot(driver, 'records-region-picker-international.png');
    await click(driver, `${PICKER} .region-confirm`);
    await waitGone(driver, PICKER, 'the picker stayed open');
    assert.equal(await value(driver, `${EDITOR} input[name=birthLocation]`), 'Japan,Osaka');
    assert.equal(await value(driver, `${EDITOR} input[name=birthTimezone]`), 'Asia/Tokyo');
    await screenshot(driver, 'records-editor-edit.png');

    await saveEditor(driver);
    await waitToast(driver, /^The chart record was saved and synced\.$/);
    await waitCards(driver, [NICKNAME, NAME], 'the edited record is not listed after the own chart');

    const stored = await ourRecord(driver);
    assert.equal(stored.birthLocation, 'Japan,Osaka');
    assert.equal(stored.birthTimezone, 'Asia/Tokyo');
    // 09:40 in Osaka is 00:40 UTC.
    assert.equal(Date.parse(stored.birthTime), Date.parse('2023-04-19T00:40:00Z'));
    assert.equal(await text(driver, '.record-card.selected .record-card-title strong'), NAME);
  });

  it('deletes the record after the confirmation, keeping the own chart', async () => {
    const { driver } = app;
    await click(driver, '.bazi-delete');
    const asked = await answerConfirm(driver, { accept: true });
    assert.ok(asked.includes(`Delete “${NAME}”? This also deletes the cloud record and cannot be undone.`), asked);
    await waitToast(driver, /^The chart record was deleted\.$/);
    await waitCards(driver, [NICKNAME], 'the deleted record is still listed');
    assert.equal(await ourRecord(driver), null);
    assert.deepEqual(await cardNames(driver), [NICKNAME]);
  });
});
