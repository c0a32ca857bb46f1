// Shared steps for the end-to-end tests beyond signing in: the stand-in file
// portal that answers the save dialog, reading a printed PDF and an exported
// PNG, switching the window's language, entering values into React-controlled
// fields, and the divination tools' form, buttons and archive.
import { spawn, execFileSync } from 'node:child_process';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, rmSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { patience, root } from './harness.mjs';
import { click, screenshot, text, type, visible, waitFor } from './signin.mjs';

const here = dirname(fileURLToPath(import.meta.url));
// The driver's package lives with the front end's dependencies.
const { By } = createRequire(resolve(root, 'web/package.json'))('selenium-webdriver');

// The portal is written on PyGObject (Debian's python3-gi): it runs on the
// first python3 on the PATH that can import it, since a python3 of a version
// manager placed first on the PATH may not have it.
let portalPython = null;
function pythonWithGi() {
  if (portalPython !== null) return portalPython;
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    const candidate = join(dir || '.', 'python3');
    if (!existsSync(candidate)) continue;
    try {
      execFileSync(candidate, ['-c', 'import gi'], { stdio: 'ignore' });
      return (portalPython = candidate);
    } catch {
      // this one has no PyGObject; try the next
    }
  }
  throw new Error('no python3 on the PATH can import gi (PyGObject; Debian: python3-gi)');
}

/**
 * Starts the stand-in file-chooser portal that answers every save dialog with
 * `savePath`. `ready` settles once it is on the bus, or fails if it exits
 * first; `lines` collects what it reports of each request; `stop` ends it.
 */
function startPortal(savePath) {
  const portal = spawn(pythonWithGi(), [resolve(here, 'fake_file_portal.py'), savePath], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const lines = [];
  let buffered = '';
  const ready = new Promise((resolveReady, reject) => {
    portal.on('exit', (code) => reject(new Error(`portal exited with ${code}`)));
    portal.stdout.on('data', (chunk) => {
      buffered += chunk;
      let at;
      while ((at = buffered.indexOf('\n')) >= 0) {
        const line = JSON.parse(buffered.slice(0, at));
        buffered = buffered.slice(at + 1);
        if (line.ready) resolveReady();
        else lines.push(line);
      }
    });
  });
  return { portal, lines, ready, stop: () => portal.kill() };
}

/**
 * Starts a file that saves through the real save dialog: `saveDir` made
 * empty, the stand-in portal answering with `savePath`, GTK sent to the
 * portal, and printing into `pdfPath` when one is given. Answers the portal;
 * closePortal puts all back.
 */
export async function openPortal({ saveDir, savePath, pdfPath }) {
  rmSync(saveDir, { recursive: true, force: true });
  mkdirSync(saveDir, { recursive: true });
  const portal = startPortal(savePath);
  await portal.ready;
  process.env.GTK_USE_PORTAL = '1';
  if (pdfPath) process.env.KESTRANE_PRINT_TO_FILE = pdfPath;
  return portal;
}

/** Ends the portal of openPortal and leaves dialogs and printing as they were for the files after this one. */
export function closePortal(portal) {
  delete process.env.GTK_USE_PORTAL;
  delete process.env.KESTRANE_PRINT_TO_FILE;
  portal?.stop();
}

/**
 * Waits until `pdfPath` is a whole PDF, that is once pdfinfo can read it, and
 * answers pdfinfo's text. The bound is a safety net for a busy machine, not a
 * speed goal.
 */
export async function waitPdf(driver, pdfPath, timeout = 60000) {
  return driver.wait(
    async () => {
      if (!existsSync(pdfPath) || statSync(pdfPath).size === 0) return false;
      try {
        return execFileSync('pdfinfo', [pdfPath], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
      } catch {
        return false; // still being written
      }
    },
    patience(timeout),
    'no readable PDF',
  );
}

// A4 in PostScript points, portrait.
const A4 = [595.28, 841.89];

/** Fails unless pdfinfo's text `info` gives an A4 page in `orientation` ('portrait' or 'landscape'). */
export function assertA4(info, orientation) {
  const size = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info);
  assert.ok(size, info);
  const [width, height] = orientation === 'landscape' ? [A4[1], A4[0]] : A4;
  const [w, h] = [Number(size[1]), Number(size[2])];
  assert.ok(Math.abs(w - width) < 1 && Math.abs(h - height) < 1, `A4 ${orientation}, got ${w} x ${h}: ${info}`);
}

/** The text of the PDF at `pdfPath`, as pdftotext reads it. */
export const pdfText = (pdfPath) => execFileSync('pdftotext', [pdfPath, '-'], { encoding: 'utf8' });

/**
 * The PNG's size and its pixels as 8-bit RGB, decoded by ImageMagick. `count`
 * tells how many pixels of the box [x0, x1) × [y0, y1) (cut to the picture)
 * pass `test`: a function of the pixel, or a colour matched within 24 per
 * channel.
 */
export function decodePng(path) {
  const [format, ...size] = execFileSync('identify', ['-format', '%m %w %h', path], { encoding: 'utf8' }).split(' ');
  assert.equal(format, 'PNG');
  const [width, height] = size.map(Number);
  const rgb = execFileSync('convert', [path, '-depth', '8', 'rgb:-'], { maxBuffer: 1 << 28 });
  assert.equal(rgb.length, width * height * 3);
  const at = (x, y) => Array.from(rgb.subarray((y * width + x) * 3, (y * width + x) * 3 + 3));
  const count = (x0, y0, x1, y1, test) => {
    const pass = typeof test === 'function' ? test : (pixel) => pixel.every((v, i) => Math.abs(v - test[i]) <= 24);
    let n = 0;
    for (let y = Math.max(0, y0); y < Math.min(height, y1); y += 1)
      for (let x = Math.max(0, x0); x < Math.min(width, x1); x += 1) if (pass(at(x, y))) n += 1;
    return n;
  };
  return { width, height, at, count };
}

const SET_LANGUAGE = `const s = document.querySelector('.language-switcher select');
  Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(s, arguments[0]);
  s.dispatchEvent(new Event('change', { bubbles: true }));`;

/** Sends `code` to the title bar's language switcher once, as a user's choice would. */
const sendLanguage = (driver, code) => driver.executeScript(SET_LANGUAGE, code);

// How the page's language (<html lang>) is held against the one asked for:
// the very same tag, the same language whatever the region or script, or the
// same language with simplified Chinese told apart from traditional.
export const langIs = (lang, code) => lang === code;
export const langFamily = (lang, code) => lang.slice(0, 2) === code.slice(0, 2);
export const langScript = (lang, code) => langFamily(lang, code) && (code !== 'zh-Hans' || lang === 'zh-Hans');

/**
 * Switches the window to the language `code` and waits until it shows it:
 * until `reached()` holds when given, else until the page's language
 * `matches` the code. The title bar may be drawn again while the start-up
 * checks finish, so a change sent to a select that was just replaced is sent
 * again. The first switch after start-up fetches the language's texts from a
 * shell that may be slow under load, hence the wide ceiling.
 */
export async function selectLanguage(driver, code, { matches = langIs, reached, timeout = 45000, message } = {}) {
  const shown =
    reached ?? (async () => matches(await driver.executeScript('return document.documentElement.lang;'), code));
  await driver.wait(
    async () => {
      if (await shown()) return true;
      await sendLanguage(driver, code);
      return false;
    },
    patience(timeout),
    message ?? `the language did not switch to ${code}`,
  );
}

// Page script: puts arguments[2] into the field `el` past React's own record
// of its value and tells the page as a finished edit would (a select hears a
// change, a text area or an input an input event).
const SET_VALUE = `const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype
    : el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, arguments[2]);
  el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));`;

/**
 * Sets a React-controlled field (the `index`th match of `css`) the way a
 * finished edit does, for fields the driver cannot type into portably (selects,
 * date pickers, CJK text): a select hears a change, a text area or an input
 * an input event.
 */
export async function setField(driver, css, value, { index = 0 } = {}) {
  await visible(driver, css, undefined, index);
  // Under load the window has now and then let such an event go unheard: the
  // field's state kept its old value (and the next render wrote it back), as
  // no keystroke of a user's ever is. What the page's own handler took is the
  // value React last rendered into the field; a field it did not take is set
  // again, and said so in the test's output.
  for (let attempt = 1; ; attempt += 1) {
    const before = await driver.executeScript(
      `const el = document.querySelectorAll(arguments[0])[arguments[1]];
       const before = el.value;
       ${SET_VALUE}
       return before;`,
      css,
      index,
      value,
    );
    if (before === value) return;
    const rendered = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       requestAnimationFrame(() => {
         const el = document.querySelectorAll(arguments[0])[arguments[1]];
         const key = el ? Object.keys(el).find((k) => k.startsWith('__reactProps$')) : undefined;
         done(key && typeof el[key].value === 'string' ? el[key].value : null);
       });`,
      css,
      index,
    );
    if (rendered !== before || attempt === 3) return;
    console.error(`setField: the page did not take ${JSON.stringify(value)} into ${css}; setting it again`);
  }
}

/**
 * Sets the field as setField does, then waits until it holds `value`. A list
 * that is drawn again while the choice is made (its options arriving late)
 * can drop the choice, as it would drop a user's click: the field is set again
 * until it holds the value.
 */
export async function enter(driver, css, value, { index = 0, message = `${css} did not take ${value}` } = {}) {
  await setField(driver, css, value, { index });
  await waitFor(
    driver,
    `const el = document.querySelectorAll(arguments[0])[arguments[1]];
     if (el?.value === arguments[2]) return true;
     if (el && !el.disabled) {
       ${SET_VALUE}
     }
     return false;`,
    message,
    { args: [css, index, value], timeout: 20000 },
  );
}

/** Chooses option `index` of a luck-cycle navigator level the way a user does: the select, then the option. */
export async function chooseLevel(driver, level, index) {
  await visible(driver, `select[data-level="${level}"]`);
  await driver.findElement(By.css(`select[data-level="${level}"] option[value="${index}"]`)).click();
  await waitFor(driver, 'return document.querySelector(arguments[0]).value === arguments[1];', `${level} not chosen`, {
    args: [`select[data-level="${level}"]`, String(index)],
  });
}

/**
 * Clicks the first enabled match of `css` whose text is `label` (trimmed), or
 * with `whole: false` holds `label`, once there is one.
 */
export async function clickByText(driver, css, label, { whole = true, timeout = 15000 } = {}) {
  const index = await waitFor(
    driver,
    `const found = [...document.querySelectorAll(arguments[0])];
     const at = found.findIndex((el) => (arguments[2] ? el.textContent.trim() === arguments[1] : el.textContent.includes(arguments[1])) && !el.disabled);
     return at >= 0 ? at + 1 : null;`,
    `no ${css} reading "${label}"`,
    { args: [css, label, whole], timeout },
  );
  await click(driver, css, { index: index - 1 });
}

// The text boxes whose content runs past their width. A box that scrolls is
// meant to, as is one ending in an ellipsis over the user's own content (a
// record's name, a note); form controls and pictures hold no text of their
// own; a box one pixel wide is a screen reader's label. The program's own
// notes in a header are read whole: an ellipsis there counts as a cut.
export const CUT_TEXTS = `
  const cut = [];
  const whole = '.ziwei-header';
  for (const el of document.querySelectorAll('body *')) {
    if (el.closest('svg, select, textarea, input, option, [aria-hidden="true"]')) continue;
    if (![...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim() !== '')) continue;
    const style = getComputedStyle(el);
    if (style.display === 'inline' || style.display === 'contents' || style.visibility === 'hidden') continue;
    if ((style.textOverflow === 'ellipsis' && !el.closest(whole)) || /auto|scroll/.test(style.overflowX)) continue;
    const box = el.getBoundingClientRect();
    if (box.width <= 2 || box.height <= 2) continue;
    if (el.scrollWidth > el.clientWidth + 1) {
      const name = el.tagName.toLowerCase() + (el.className && typeof el.className === 'string' ? '.' + el.className.trim().split(/\\s+/).join('.') : '');
      cut.push(name + ' "' + el.textContent.trim().slice(0, 40) + '" ' + el.scrollWidth + '>' + el.clientWidth);
    }
  }
  return cut;`;

/** Fails when a text on the page is cut (see CUT_TEXTS), once late layout has had its chance to settle. */
export async function assertNothingCut(driver, where) {
  // Texts are laid out again as late chunks, pictures and fonts arrive: wait for
  // a cut to go before calling it one.
  try {
    await waitFor(driver, `return (() => { ${CUT_TEXTS} })().length === 0;`, 'cut', { timeout: 6000 });
  } catch {
    assert.deepEqual(await driver.executeScript(CUT_TEXTS), [], `cut text on ${where}`);
  }
}

// Pairs of texts drawn over one another inside `root`: the boxes of each
// element's own text lines (clipped by the ancestors that hide their overflow,
// so a clamped paragraph counts only with what shows), compared between
// elements of which neither holds the other.
export const OVERLAPPING_TEXTS = `
  const root = document.querySelector(arguments[0]);
  if (!root) return ['no ' + arguments[0]];
  const clip = (el, rect) => {
    let r = { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom };
    for (let a = el; a && a !== document.body; a = a.parentElement) {
      const s = getComputedStyle(a);
      if (s.overflowX === 'visible' && s.overflowY === 'visible') continue;
      const b = a.getBoundingClientRect();
      r = { left: Math.max(r.left, b.left), top: Math.max(r.top, b.top), right: Math.min(r.right, b.right), bottom: Math.min(r.bottom, b.bottom) };
    }
    return r.right - r.left > 1 && r.bottom - r.top > 1 ? r : null;
  };
  const boxes = [];
  for (const el of root.querySelectorAll('*')) {
    if (el.closest('svg, select, option, [aria-hidden="true"]')) continue;
    const style = getComputedStyle(el);
    if (style.visibility === 'hidden' || style.display === 'none') continue;
    for (const node of el.childNodes) {
      if (node.nodeType !== 3 || node.textContent.trim() === '') continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      for (const rect of range.getClientRects()) {
        const r = clip(el, rect);
        if (r) boxes.push({ el, r, text: node.textContent.trim().slice(0, 30) });
      }
    }
  }
  const found = [];
  for (let i = 0; i < boxes.length; i += 1) {
    for (let j = i + 1; j < boxes.length; j += 1) {
      const a = boxes[i];
      const b = boxes[j];
      if (a.el === b.el || a.el.contains(b.el) || b.el.contains(a.el)) continue;
      const w = Math.min(a.r.right, b.r.right) - Math.max(a.r.left, b.r.left);
      const h = Math.min(a.r.bottom, b.r.bottom) - Math.max(a.r.top, b.r.top);
      if (w > 2 && h > 2) found.push('"' + a.text + '" over "' + b.text + '"');
    }
  }
  return found;`;

/** Fails when two texts inside `root` are drawn over one another (see OVERLAPPING_TEXTS). */
export async function assertNoOverlap(driver, root, where) {
  try {
    await waitFor(driver, `return (() => { ${OVERLAPPING_TEXTS} })().length === 0;`, 'overlap', { timeout: 6000, args: [root] });
  } catch {
    assert.deepEqual(await driver.executeScript(OVERLAPPING_TEXTS, root), [], `overlapping text on ${where}`);
  }
}

/** Opens the divination workspace on the tool `tool` and waits for its form `form`. */
export async function openDivinationTool(driver, tool, form) {
  await click(driver, '.navigation-rail [data-target="divination"]');
  await click(driver, `.workshop-ribbon [data-tool="${tool}"]`, { timeout: 20000 });
  await visible(driver, form, 20000);
}

/** Waits for the row of the archive under `card` that holds `matter`; answers its selector. */
export async function archiveRow(driver, card, matter) {
  const index = await waitFor(
    driver,
    `const rows = [...document.querySelectorAll(arguments[0] + ' .workshop-history-row')];
     const at = rows.findIndex((row) => row.textContent.includes(arguments[1]));
     return at >= 0 ? at + 1 : null;`,
    'the record is not listed',
    { args: [card, matter], timeout: 20000 },
  );
  return `${card} .workshop-history-row:nth-child(${index})`;
}

/**
 * In the date finder `dialog`, searches for the activity by its traditional
 * name `name` and picks the hit that is it; answers the name the window shows
 * for it, or null when no hit was it.
 */
export async function pickActivity(driver, dialog, name) {
  await type(driver, `${dialog} input[type=search]`, name);
  const chips = `${dialog} .planner-activities .activity-group .activity-chip`;
  await waitFor(driver, `return document.querySelectorAll('${chips}').length > 0;`, 'the search found nothing');
  const count = await driver.executeScript(`return document.querySelectorAll('${chips}').length;`);
  let label = null;
  for (let index = 0; index < count && label === null; index += 1) {
    await click(driver, chips, { index });
    label = await driver.executeScript(
      `const h = document.querySelector(arguments[0] + ' .activity-definition h3');
       return h && h.querySelector('.muted').textContent === arguments[1] ? h.firstChild.textContent.trim() : null;`,
      dialog,
      name,
    );
  }
  return label;
}

/**
 * The data attribute `key` of every element matching `css`, once there is at
 * least one. A panel may draw its list anew just after it first shows (a
 * reload puts its loading line in the list's place meanwhile), so this waits
 * for the list rather than reading it once.
 */
export function waitDataList(driver, css, key, message, timeout = 20000) {
  return waitFor(
    driver,
    `const found = [...document.querySelectorAll(arguments[0])].map((el) => el.dataset[arguments[1]]);
     return found.length > 0 ? found : null;`,
    message,
    { args: [css, key], timeout },
  );
}

/**
 * Answers the program's own confirmation dialog: waits for it, checks that it
 * holds focus (and says `includes` when given), presses its confirming button
 * or Escape, and waits for it to go and for focus to leave it. Returns the
 * dialog's text.
 */
export async function answerConfirm(driver, { accept, includes, timeout = 15000 } = {}) {
  const DIALOG = '.confirm-dialog[role="alertdialog"]';
  await visible(driver, DIALOG, timeout);
  await waitFor(
    driver,
    `const d = document.querySelector(${JSON.stringify(DIALOG)}); return !!d && d.contains(document.activeElement);`,
    'the confirmation did not take focus',
    { timeout },
  );
  const said = await driver.executeScript(`return document.querySelector(${JSON.stringify(DIALOG)}).textContent;`);
  if (includes !== undefined) assert.ok(said.includes(includes), `the confirmation said ${JSON.stringify(said)}`);
  if (accept) await click(driver, `${DIALOG} [data-confirm="accept"]`);
  else await driver.switchTo().activeElement().sendKeys('\uE00C');
  await waitFor(driver, `return !document.querySelector(${JSON.stringify(DIALOG)});`, 'the confirmation stayed open', { timeout });
  return said;
}

// Text elements (boxes, not inline runs) drawn on screen and matched by
// `within` whose content is wider than the box by more than a pixel of
// rounding; elements matching (or inside) one of `allowed` are left out.
const FIND_CUTS = `
  const [within, allowed] = arguments;
  const cuts = [];
  for (const el of document.querySelectorAll(within)) {
    if (allowed.some((css) => el.matches(css) || el.closest(css))) continue;
    const style = getComputedStyle(el);
    if (style.display === 'inline' || style.display === 'contents' || style.visibility === 'hidden') continue;
    if (el.getClientRects().length === 0) continue;
    const ownText = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim() !== '');
    if (!ownText) continue;
    if (el.scrollWidth > el.clientWidth + 1) {
      const name = el.tagName.toLowerCase() + (el.className && typeof el.className === 'string' ? '.' + el.className.trim().split(/\\s+/).join('.') : '');
      cuts.push(name + ' "' + el.textContent.trim().slice(0, 40) + '" ' + el.scrollWidth + '>' + el.clientWidth);
    }
  }
  return cuts;
`;

/**
 * Waits for fonts and the late layout, then answers the cut texts among the
 * elements matched by `within`, leaving out those of `allowed` (boxes meant to
 * scroll or to end in an ellipsis); a screenshot named `shot` keeps the
 * evidence when something is cut.
 */
export async function textCuts(driver, { within, allowed, shot }) {
  await driver.executeAsyncScript(
    'const done = arguments[0]; document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(() => done())));',
  );
  const cuts = await driver.executeScript(FIND_CUTS, within, allowed);
  if (cuts.length > 0) await screenshot(driver, shot);
  return cuts;
}

/**
 * Opens the follow-up chat `chat` below a report and waits for its
 * suggestions; a chat that cannot open fails with the reason it shows.
 * WebKit prints in the background, laying the page out for paper while it
 * does, so a press right after a print may land beside the button, as a
 * person's would: the button counts the presses that reach it, and one that
 * did not is given again.
 */
export async function openReportChat(driver, chat) {
  const button = `${chat} .ziwei-chat-open`;
  for (let attempt = 1; ; attempt += 1) {
    const target = await visible(driver, button, 20000);
    await driver.executeScript(
      `window.__chatPresses = 0;
       arguments[0].addEventListener('click', () => { window.__chatPresses += 1; }, { once: true });`,
      target,
    );
    await click(driver, button);
    if (await driver.executeScript('return window.__chatPresses > 0 || !document.querySelector(arguments[0]);', button)) break;
    const missed = await driver.executeScript(
      `const el = document.querySelector(arguments[0]);
       const box = el.getBoundingClientRect();
       const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
       return [hit ? hit.tagName + '.' + hit.className : 'nothing', 'print media ' + matchMedia('print').matches,
         'print view ' + (document.body.dataset.printView ?? 'none')].join(', ');`,
      button,
    );
    console.log(`the press on the chat's button did not reach it (at its middle now: ${missed})`);
    assert.ok(attempt < 3, `three presses on the chat's button did not reach it: ${missed}`);
  }
  const opened = await waitFor(
    driver,
    `const chat = document.querySelector(arguments[0]);
     if (chat?.querySelector('.ziwei-chat-suggestions')) return 'open';
     return chat?.querySelector('.ziwei-inline-error')?.textContent.trim() || null;`,
    'the chat neither opened nor said why',
    { args: [chat], timeout: 60000 },
  ).catch(async (error) => `${error.message}; its button reads "${await text(driver, button)}"`);
  if (opened !== 'open') await screenshot(driver, 'report-chat-failed.png');
  assert.equal(opened, 'open', `the chat did not open: ${opened}`);
}
