// Every workspace's first screen at 1366×768 and at 1440×900 in the seven
// languages: no text is cut (a text box whose content is wider than the box),
// except where a box is made to scroll or to end in an ellipsis over the
// user's own content; in the smallest window each divination tool's main
// action is in sight. Once, as keys and colours do not change with the
// language: real Tab and Shift+Tab presses stay inside every dialog, and each
// control they reach shows a focus ring of 3:1; the status bar's small text
// reaches 4.5:1; the academy draws its covers. Then, signed in as a new user:
// the record editor and its region picker each keep their × in their own
// header, the bazi chart writes its element colours at 4.5:1 and draws the
// readings' pictographs itself, the Lingji tools' actions stay in sight in
// the smallest window, and the ziwei chart of a record made in the editor
// shows its header whole with the board inside the window. One window; the
// language is switched through the title bar's switcher, the screens through
// the rail. The record list's filter chips keep their labels on one line in
// the smallest window.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { openApp, waitStored } from './harness.mjs';
import { click, closeSignedOut, openSignInDialog, signInAsNewUser, visible, waitFor, waitGone } from './signin.mjs';
import { assertNothingCut, selectLanguage, setField } from './steps.mjs';
import { openTool } from './lingji-steps.mjs';

const SIZES = [
  { width: 1366, height: 768 },
  { width: 1440, height: 900 },
];

const LANGUAGES = ['zh-Hans', 'zh-Hant', 'en', 'es', 'ja', 'ko', 'th'];

// The smallest window the program allows.
const SMALLEST = { width: 1080, height: 720 };

// Whether the control `arguments[0]` lies in sight: inside the window, above
// the status bar and not under anything else; '' when it does.
const IN_SIGHT = `
  const el = document.querySelector(arguments[0]);
  if (!el) return 'missing';
  const r = el.getBoundingClientRect();
  const bar = document.querySelector('.status-bar');
  const bottom = bar ? bar.getBoundingClientRect().top : window.innerHeight;
  if (r.width === 0 || r.top < 0 || r.bottom > bottom + 1) return 'at ' + Math.round(r.top) + '–' + Math.round(r.bottom) + ', the view ends at ' + Math.round(bottom);
  const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return hit && el.contains(hit) ? '' : 'under ' + (hit ? hit.tagName.toLowerCase() + '.' + hit.className : 'nothing');`;

// The elements `arguments[0]` finds whose text runs over more than one line:
// a chip's label that wraps inside the chip's fixed height is drawn over its
// border or cut.
const WRAPPED = `
  const wrapped = [];
  for (const el of document.querySelectorAll(arguments[0])) {
    const range = document.createRange();
    range.selectNodeContents(el);
    const lines = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
    if (lines.size > 1) wrapped.push('"' + el.textContent.trim() + '" on ' + lines.size + ' lines');
  }
  return wrapped;`;

async function assertInSight(driver, css, where) {
  try {
    await waitFor(driver, `return (() => { ${IN_SIGHT} })() === '';`, 'in sight', { timeout: 6000, args: [css] });
  } catch {
    assert.equal(await driver.executeScript(IN_SIGHT, css), '', `${where} is out of sight`);
  }
}

// Each divination tool's main action, reached from the workspace's ribbon.
const DIVINATION_ACTIONS = [
  { tool: 'yijing', action: '.yijing-draw' },
  { tool: 'xiaoliuren', action: '.workshop-cast-button' },
  { tool: 'liuyao', action: '.workshop-cast-button' },
  { tool: 'meihua', action: '.workshop-cast-button' },
  { tool: 'qimen', action: '.workshop-cast-button' },
];

// The first screen of each built workspace: how to reach it from anywhere.
const SYSTEM = (n) => `.metaphysics-system-switch button:nth-child(${n})`;
const SCREENS = [
  { name: 'bazi', target: 'workspace', system: 1 },
  { name: 'ziwei', target: 'workspace', system: 2 },
  { name: 'divination', target: 'divination' },
  { name: 'calendar', target: 'calendar' },
  { name: 'lingji', target: 'lingji' },
  { name: 'messages', target: 'messages' },
  { name: 'settings', target: 'settings' },
];

async function showScreen(driver, screen) {
  await click(driver, `.rail-button[data-target=${screen.target}]`);
  if (screen.system) {
    await click(driver, SYSTEM(screen.system));
    await waitFor(driver, `return document.querySelector(arguments[0])?.getAttribute('aria-pressed') === 'true';`, `no ${screen.name} chart`, {
      args: [SYSTEM(screen.system)],
    });
  }
  // Drawn once the workspace stands in place of its loading line, with the
  // fonts in (the chart workspace is drawn beside the record list, the others
  // in the module pane).
  await waitFor(
    driver,
    `const pane = document.querySelector('.module-content');
     const drawn = arguments[0] ? !pane : !!pane && pane.childElementCount > 0;
     return drawn && !document.querySelector('.module-loading') && document.fonts.status === 'loaded';`,
    `the ${screen.name} screen did not appear`,
    { timeout: 30000, args: [Boolean(screen.system)] },
  );
}

// The ziwei board lies inside the workspace and the window, under the
// header: a header that grows must not push it out of sight.
const BOARD_PLACE = `
  const board = document.querySelector('.ziwei-board');
  const pane = document.querySelector('.ziwei-workspace');
  const header = document.querySelector('.ziwei-header');
  if (!board || !pane || !header) return 'no board';
  const b = board.getBoundingClientRect();
  const p = pane.getBoundingClientRect();
  const h = header.getBoundingClientRect();
  const fits = b.top >= h.bottom && b.bottom <= Math.min(p.bottom, window.innerHeight) + 1 && b.right <= p.right + 1 && pane.scrollTop === 0;
  return fits ? '' : 'board ' + Math.round(b.top) + '–' + Math.round(b.bottom) + ' in a pane ending at ' + Math.round(p.bottom) + ' (window ' + window.innerHeight + ')';`;

// Where a dialog's × stands against its own header: '' when inside it.
const CLOSE_PLACE = `
  const header = document.querySelector(arguments[0]);
  const x = header?.querySelector('.dialog-close-x');
  if (!x) return 'no ×';
  const h = header.getBoundingClientRect();
  const r = x.getBoundingClientRect();
  const inside = r.width > 0 && r.top >= h.top - 1 && r.bottom <= h.bottom + 1 && r.left >= h.left - 1 && r.right <= h.right + 1;
  return inside ? '' : '× at ' + [r.left, r.top, r.right, r.bottom].map(Math.round) + ' outside the header ' + [h.left, h.top, h.right, h.bottom].map(Math.round);`;

// Colour helpers shared by the page-side checks below: the WCAG contrast of
// two colours and the colour an element's text or ring lies on (the
// backgrounds of its ancestors laid over one another, white at the bottom).
const COLOUR_HELPERS = `
  const parse = (c) => {
    const m = /rgba?\\(([^)]+)\\)/.exec(c || '');
    if (!m) return null;
    const p = m[1].split(/[\\s,\\/]+/).filter(Boolean).map(Number);
    return [p[0], p[1], p[2], p.length > 3 ? p[3] : 1];
  };
  const over = (top, under) => under.map((v, i) => top[i] * top[3] + v * (1 - top[3]));
  const paperUnder = (el) => {
    const layers = [];
    for (let n = el; n; n = n.parentElement) {
      const b = parse(getComputedStyle(n).backgroundColor);
      if (b && b[3] > 0) { layers.push(b); if (b[3] >= 1) break; }
    }
    return layers.reverse().reduce((under, top) => over(top, under), [255, 255, 255]);
  };
  const luminance = (rgb) => {
    const ch = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
    return 0.2126 * ch(rgb[0]) + 0.7152 * ch(rgb[1]) + 0.0722 * ch(rgb[2]);
  };
  const contrast = (a, b) => { const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };
  const nameOf = (el) => el.tagName.toLowerCase() + (typeof el.className === 'string' && el.className.trim() ? '.' + el.className.trim().split(/\\s+/).join('.') : '') + (el.textContent.trim() ? ' "' + el.textContent.trim().slice(0, 24) + '"' : '');
`;

// The focused control and its ring: '' when the control (or the box that
// shows its focus, as a search box does for its field) is outlined at least
// 2 px wide in a colour of 3:1 against what lies under the ring.
const FOCUS_RING = `${COLOUR_HELPERS}
  const el = document.activeElement;
  if (!el || el === document.body) return 'nothing has focus';
  // A dialog box that takes the focus itself on opening is no control.
  if (el.matches('[role=dialog], [role=alertdialog]')) return '';
  let ringed = el;
  let style = getComputedStyle(el);
  for (let i = 0; i < 3 && ringed && (style.outlineStyle === 'none' || parseFloat(style.outlineWidth) === 0); i++) {
    ringed = ringed.parentElement;
    if (ringed) style = getComputedStyle(ringed);
  }
  if (!ringed || style.outlineStyle === 'none' || parseFloat(style.outlineWidth) < 2) return nameOf(el) + ' shows no ring';
  const paper = paperUnder(ringed.parentElement || ringed);
  const ring = over(parse(style.outlineColor), paper);
  const ratio = contrast(ring, paper);
  return ratio >= 3 ? '' : nameOf(el) + ' has a ring of ' + ratio.toFixed(2) + ':1 (' + style.outlineColor + ')';`;

// Small text (under 18 px, under 14 px when bold) of the elements `arguments[0]`
// finds, each against what lies under it: the ones under 4.5:1.
const FAINT_TEXT = `${COLOUR_HELPERS}
  const faint = [];
  for (const el of document.querySelectorAll(arguments[0])) {
    if (!el.textContent.trim() || el.getClientRects().length === 0) continue;
    const style = getComputedStyle(el);
    const size = parseFloat(style.fontSize);
    if (size >= 18 || (size >= 14 && Number(style.fontWeight) >= 700)) continue;
    const paper = paperUnder(el);
    const ratio = contrast(over(parse(style.color), paper), paper);
    if (ratio < 4.5) faint.push(nameOf(el) + ' ' + style.color + ' ' + ratio.toFixed(2) + ':1');
  }
  return faint;`;

// Real key presses through the X server, as a keyboard makes them: WebDriver's
// key actions are made inside WebKit and miss how GTK hands a key to the page
// (Shift+Tab reaches it as the key "Unidentified"). The window is given the
// keyboard focus first; the display is the session's Xvfb.
function pressKey(key) {
  execFileSync('xdotool', ['search', '--onlyvisible', '--class', 'kestrane', 'windowfocus', '--sync', '%1', 'key', '--clearmodifiers', key], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
}

// Tab round the dialog `css` and back with real keys, once more than it has
// controls each way: focus never leaves the dialog, and each control it lands
// on shows its ring.
async function assertFocusTrapped(driver, css, where) {
  const controls = `const all = [...document.querySelector(arguments[0]).querySelectorAll('a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])')].filter((el) => el.getClientRects().length > 0);`;
  await waitFor(driver, `return !!document.activeElement?.closest(arguments[0]);`, `${where} did not take focus`, { args: [css] });
  assert.equal(await driver.executeScript(FOCUS_RING), '', `the first focus of ${where}`);
  const count = await driver.executeScript(`${controls} return all.length;`, css);
  assert.ok(count > 0, `${where} has no control`);
  for (const key of ['Tab', 'shift+Tab']) {
    const seen = new Set();
    for (let i = 0; i <= count; i++) {
      const before = await driver.executeScript('return document.activeElement;');
      pressKey(key);
      // The key has landed once focus moved (a dialog of one control keeps it).
      // On a loaded machine the X server has now and then let a press go (the
      // window not yet its keyboard's focus): a press that moved nothing is
      // made once more, and said so, before the step fails.
      if (count > 1) {
        const moved = 'return document.activeElement !== arguments[0];';
        try {
          await waitFor(driver, moved, `${key} did not move the focus in ${where}`, { args: [before], timeout: 5000 });
        } catch {
          console.error(`layout: ${key} moved nothing in ${where}; pressed again`);
          pressKey(key);
          await waitFor(driver, moved, `${key} did not move the focus in ${where}, pressed twice`, { args: [before] });
        }
      }
      const at = await driver.executeScript(`${controls} return document.activeElement?.closest(arguments[0]) ? all.indexOf(document.activeElement) : -2;`, css);
      assert.notEqual(at, -2, `${key} took the focus out of ${where}`);
      assert.equal(await driver.executeScript(FOCUS_RING), '', `${key} in ${where}`);
      seen.add(at);
    }
    assert.ok(seen.size >= Math.min(count, 2), `${key} went round ${seen.size} of ${count} controls in ${where}`);
  }
}

// Closes whatever dialogs a failed step left open (a changed form's question
// answered with its discard), so the steps after it start from the screens.
async function closeDialogs(driver) {
  const OPEN = `return document.querySelectorAll('[aria-modal="true"]').length;`;
  for (let i = 0; i < 8; i++) {
    const open = await driver.executeScript(OPEN);
    if (open === 0) return;
    if (await driver.executeScript(`return !!document.querySelector('.confirm-dialog[role=alertdialog]');`)) {
      await click(driver, '.confirm-dialog [data-confirm="accept"]');
    } else {
      pressKey('Escape');
    }
    try {
      await waitFor(driver, `return document.querySelectorAll('[aria-modal="true"]').length !== arguments[0];`, 'a dialog stayed open', { args: [open] });
    } catch {
      // Tried again, up to the limit.
    }
  }
}

async function setSize(driver, { width, height }) {
  await driver.manage().window().setRect({ width, height });
  await waitFor(driver, 'return window.innerWidth <= arguments[0] && window.innerHeight <= arguments[1] && window.innerWidth > arguments[0] - 40;', `the window did not become ${width}×${height}`, {
    args: [width, height],
  });
}

async function assertBoardInPlace(driver, where) {
  try {
    await waitFor(driver, `return (() => { ${BOARD_PLACE} })() === '';`, 'board', { timeout: 6000 });
  } catch {
    assert.equal(await driver.executeScript(BOARD_PLACE), '', `the ziwei board is out of place on ${where}`);
  }
}

async function assertCloseInHeader(driver, header, where) {
  assert.equal(await driver.executeScript(CLOSE_PLACE, header), '', `the × of ${where}`);
}

describe('layout in seven languages at 1366×768 and 1440×900', () => {
  let app;
  let startLanguage;
  before(async () => {
    app = await openApp();
    startLanguage = await app.driver.executeScript(`return document.querySelector('.language-switcher select').value;`);
  });
  after(async () => {
    try {
      if (app && startLanguage) {
        await selectLanguage(app.driver, startLanguage);
        await waitStored(app.driver, startLanguage);
      }
    } finally {
      await closeSignedOut(app);
    }
  });

  for (const code of LANGUAGES) {
    it(`cuts no text in ${code}`, async () => {
      const { driver } = app;
      await selectLanguage(driver, code);
      for (const size of SIZES) {
        await setSize(driver, size);
        const at = `${size.width}×${size.height}`;
        for (const screen of SCREENS) {
          await showScreen(driver, screen);
          await assertNothingCut(driver, `${screen.name} in ${code} at ${at}`);
        }
        await openSignInDialog(driver);
        await assertNothingCut(driver, `the sign-in dialog in ${code} at ${at}`);
        await click(driver, '.auth-dialog .auth-close');
        await waitGone(driver, '.auth-dialog', 'the sign-in dialog stayed open');
      }
      // In the smallest window each tool's main action is in sight without
      // scrolling, however far its cards and form wrap.
      await setSize(driver, SMALLEST);
      // The record list's filter chips, in the sidebar at its narrowest, keep their labels on one line.
      await showScreen(driver, SCREENS[0]);
      assert.deepEqual(await driver.executeScript(WRAPPED, '.record-sidebar .filter-pill'), [], `the record filters in ${code} at 1080×720`);
      await assertNothingCut(driver, `the record list in ${code} at 1080×720`);
      await click(driver, '.rail-button[data-target=divination]');
      for (const { tool, action } of DIVINATION_ACTIONS) {
        await click(driver, `.workshop-ribbon-button[data-tool=${tool}]`);
        await visible(driver, `.workshop-active-tool[data-tool=${tool}] ${action}`, 20000);
        await assertInSight(driver, `.workshop-active-tool[data-tool=${tool}] ${action}`, `the ${tool} action in ${code} at 1080×720`);
      }
    });
  }

  // Keys and rings do not depend on the language: each check runs once.
  it('keeps real Tab and Shift+Tab inside the sign-in dialog, each control ringed', async () => {
    const { driver } = app;
    await openSignInDialog(driver);
    try {
      await assertFocusTrapped(driver, '.auth-dialog', 'the sign-in dialog');
      pressKey('Escape');
      await waitGone(driver, '.auth-dialog', 'Escape did not close the sign-in dialog');
    } finally {
      await closeDialogs(driver);
    }
  });

  it('shows a ring of 3:1 on each control the Tab key reaches on every screen', async () => {
    const { driver } = app;
    for (const screen of SCREENS) {
      await showScreen(driver, screen);
      await driver.executeScript('document.activeElement?.blur();');
      for (let i = 0; i < 30; i++) {
        pressKey('Tab');
        await waitFor(driver, 'return document.activeElement !== document.body;', `Tab reached no control on ${screen.name}`);
        assert.equal(await driver.executeScript(FOCUS_RING), '', `Tab ${i + 1} on ${screen.name}`);
      }
    }
  });

  it('writes the status bar at 4.5:1', async () => {
    assert.deepEqual(await app.driver.executeScript(FAINT_TEXT, '.status-bar, .status-bar *'), []);
  });

  // The stand-in serves the covers under its own certificate authority, as
  // the content host will under a public one.
  it('draws the academy covers', async () => {
    const { driver } = app;
    await click(driver, '.rail-button[data-target=academy]');
    await waitFor(
      driver,
      `const covers = [...document.querySelectorAll('.academy-list-cover')];
       return covers.length > 0 && covers.every((c) => c instanceof HTMLImageElement && c.complete && c.naturalWidth > 0);`,
      'the academy covers were not drawn',
      { timeout: 30000 },
    );
    assert.equal(await driver.executeScript(`return document.querySelectorAll('[data-cover="failed"]').length;`), 0);
  });

  // After the sign-in dialog has been shown (and used): the editor's and the
  // picker's × stay in their headers, not in a corner of the window.
  const EDITOR = '.record-editor[role=dialog]';
  const PICKER = '.region-dialog[role=dialog]';
  const CONFIRM = '.confirm-dialog[role=alertdialog]';
  it('signs in as a new user', async () => {
    const { driver } = app;
    await setSize(app.driver, SIZES[0]);
    await signInAsNewUser(driver);
    await click(driver, '.rail-button[data-target=workspace]');
    await visible(driver, '.record-empty-workspace .primary-button', 20000);
  });

  it('keeps real Tab and Shift+Tab inside every dialog, each control ringed', async () => {
    const { driver } = app;
    try {
      await click(driver, '.record-empty-workspace .primary-button');
      await visible(driver, EDITOR);
      await assertFocusTrapped(driver, EDITOR, 'the record editor');
      await click(driver, `${EDITOR} .record-editor-region`);
      await visible(driver, PICKER);
      await assertFocusTrapped(driver, PICKER, 'the region picker');
      await click(driver, `${PICKER} .dialog-close-x`);
      await waitGone(driver, PICKER, 'the picker stayed open');
      // A changed form asks before it is dropped.
      await setField(driver, `${EDITOR} input[name=name]`, 'Unsaved');
      await click(driver, `${EDITOR} .dialog-close-x`);
      await visible(driver, CONFIRM);
      await assertFocusTrapped(driver, CONFIRM, 'the confirmation');
      await click(driver, `${CONFIRM} [data-confirm="accept"]`);
      await waitGone(driver, EDITOR, 'the editor stayed open');

      await click(driver, '.rail-button[data-target=calendar]');
      await click(driver, '.almanac-header .header-actions .primary-button', { timeout: 20000 });
      await visible(driver, '.planner-dialog[role=dialog]');
      await assertFocusTrapped(driver, '.planner-dialog', 'the planner');
      pressKey('Escape');
      await waitGone(driver, '.planner-dialog', 'Escape did not close the planner');

      const palm = '.lingji-tool[data-tool="palmistry"]';
      await openTool(driver, 'palm');
      await click(driver, `${palm} .biometric-guide-button`, { timeout: 20000 });
      await visible(driver, `${palm} .biometric-guide`);
      await assertFocusTrapped(driver, `${palm} .biometric-guide`, 'the photo guide');
      pressKey('Escape');
      await waitGone(driver, `${palm} .biometric-guide`, 'Escape did not close the photo guide');
      await click(driver, `${palm} .biometric-pick`);
      await visible(driver, `${palm} .biometric-consent`);
      await assertFocusTrapped(driver, `${palm} .biometric-consent`, 'the photo consent');
      pressKey('Escape');
      await waitGone(driver, `${palm} .biometric-consent`, 'Escape did not close the photo consent');

      await click(driver, '.rail-button[data-target=calendar]');
      await click(driver, '.notes-card .card-head .primary-button', { timeout: 20000 });
      await visible(driver, '.note-dialog[role=dialog]');
      await assertFocusTrapped(driver, '.note-dialog', 'the note dialog');
      pressKey('Escape');
      await waitGone(driver, '.note-dialog', 'Escape did not close the note dialog');

      await click(driver, '.rail-button[data-target=divination]');
      await click(driver, '.workshop-ribbon-button[data-tool=liuyao]');
      await click(driver, '.liuyao-coin-entry', { timeout: 20000 });
      await visible(driver, '.coin-guide[role=dialog]');
      await assertFocusTrapped(driver, '.coin-guide', 'the coin guide');
      pressKey('Escape');
      await waitGone(driver, '.coin-guide', 'Escape did not close the coin guide');

      await click(driver, '.rail-button[data-target=settings]');
      await click(driver, '.account-nav button:nth-child(3)', { timeout: 20000 });
      await click(driver, '.account-workspace button.secondary-button.danger');
      await visible(driver, '.account-dialog[role=dialog]');
      await assertFocusTrapped(driver, '.account-dialog', 'the account closure dialog');
      pressKey('Escape');
      await waitGone(driver, '.account-dialog', 'Escape did not close the account closure dialog');
    } finally {
      await closeDialogs(driver);
    }
    await click(driver, '.rail-button[data-target=workspace]');
    await visible(driver, '.record-empty-workspace .primary-button', 20000);
  });

  for (const code of LANGUAGES) {
    it(`keeps the editor's and the picker's × in their headers in ${code}`, async () => {
      const { driver } = app;
      await selectLanguage(driver, code);
      await click(driver, '.record-empty-workspace .primary-button');
      await visible(driver, EDITOR);
      await assertCloseInHeader(driver, `${EDITOR} .record-editor-header`, `the record editor in ${code}`);
      await click(driver, `${EDITOR} .record-editor-region`);
      await visible(driver, PICKER);
      await assertCloseInHeader(driver, `${PICKER} .region-header`, `the region picker in ${code}`);
      await click(driver, `${PICKER} .dialog-close-x`);
      await waitGone(driver, PICKER, 'the picker stayed open');
      await click(driver, `${EDITOR} .dialog-close-x`);
      await waitGone(driver, EDITOR, 'the editor stayed open');
    });
  }

  it('makes a record in the editor and opens its ziwei chart', async () => {
    const { driver } = app;
    await click(driver, '.record-empty-workspace .primary-button');
    await visible(driver, EDITOR);
    await setField(driver, `${EDITOR} input[name=name]`, 'Layout');
    await setField(driver, `${EDITOR} input[name=birthLocal]`, '1984-02-02T00:30');
    await setField(driver, `${EDITOR} input[name=birthTimezone]`, 'Asia/Shanghai');
    await click(driver, `${EDITOR} .record-editor-save`);
    await waitGone(driver, EDITOR, 'the editor stayed open after saving', 20000);
    await click(driver, SYSTEM(2));
    await visible(driver, '.ziwei-board', 30000);
  });

  // The bazi chart writes its element-coloured small text in darker inks of
  // the element hues, and the readings' pictographs are drawn by the program.
  it("writes the bazi chart's element colours at 4.5:1 and draws the readings' symbols", async () => {
    const { driver } = app;
    await click(driver, SYSTEM(1));
    await visible(driver, '.bazi-table', 20000);
    await click(driver, '.bazi-table tr[data-row="stem"] td:nth-of-type(1) button');
    await visible(driver, '.bazi-reference svg.text-symbol[data-symbol="pin"]', 20000);
    const reading = await driver.executeScript(`return document.querySelector('.bazi-reference').textContent;`);
    assert.doesNotMatch(reading, /\p{Emoji_Presentation}|\p{Extended_Pictographic}\uFE0F/u, 'a pictograph left to the fonts');
    const elementText = '.bazi-chart-pane [style*="color"], .bazi-inspector [style*="color"]';
    assert.ok(await driver.executeScript('return document.querySelectorAll(arguments[0]).length;', elementText) > 10, 'no element-coloured text');
    assert.deepEqual(await driver.executeScript(FAINT_TEXT, elementText), []);
  });

  it("keeps the Lingji tools' main actions in sight in the smallest window", async () => {
    const { driver } = app;
    await setSize(driver, SMALLEST);
    try {
      for (const { id, page, action } of [
        { id: 'qiming', page: 'qiming', action: '.lingji-compose-actions button.primary' },
        { id: 'palm', page: 'palmistry', action: '.biometric-pick' },
      ]) {
        await openTool(driver, id);
        const css = `.lingji-tool[data-tool="${page}"] ${action}`;
        await visible(driver, css, 20000);
        await assertInSight(driver, css, `the ${id} action at 1080×720`);
      }
    } finally {
      await setSize(driver, SIZES[0]);
      await click(driver, '.rail-button[data-target=workspace]');
    }
  });

  // The record's two charts: the bazi chart and its table, then the ziwei
  // chart with its header and board.
  for (const code of LANGUAGES) {
    it(`shows the record's charts whole, the ziwei board in the window, in ${code}`, async () => {
      const { driver } = app;
      await selectLanguage(driver, code);
      for (const size of SIZES) {
        await setSize(driver, size);
        const at = `${size.width}×${size.height}`;
        await click(driver, SYSTEM(1));
        await waitFor(driver, `return !!document.querySelector('.bazi-chart-view') && document.fonts.status === 'loaded';`, 'no bazi chart', {
          timeout: 20000,
        });
        await assertNothingCut(driver, `the bazi chart in ${code} at ${at}`);
        await click(driver, SYSTEM(2));
        await waitFor(driver, `return !!document.querySelector('.ziwei-board') && document.fonts.status === 'loaded';`, 'no ziwei board', {
          timeout: 20000,
        });
        await assertNothingCut(driver, `the ziwei chart in ${code} at ${at}`);
        await assertBoardInPlace(driver, `${code} at ${at}`);
      }
    });
  }
});
