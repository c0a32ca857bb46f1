// Chart image export as it runs in the window: the export module draws an
// element with html-to-image under the page's content security policy, hands
// the PNG to the real command, and the real GTK save dialog (answered by a
// stand-in file-chooser portal on the test bus) says where it goes.
//
// No view of the window loads the export module yet, so the test bundles the
// module from its source and runs it in the page; the bundle is never part of
// what the program ships.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { resolve } from 'node:path';
import { command, openApp, outputDir, patience, root } from './harness.mjs';
import { closePortal, decodePng, openPortal } from './steps.mjs';

const saveDir = resolve(outputDir, 'export');
const savePath = resolve(saveDir, 'chart-export.png');
const BACKGROUND = [0xff, 0xfa, 0xf8];

/** The export module and html-to-image as one classic script defining `KestraneImageExport`. */
async function bundleExportModule() {
  const web = resolve(root, 'web');
  const require = createRequire(resolve(web, 'package.json'));
  const { build } = await import(require.resolve('vite'));
  // The shell's settings module reads the site the front end was built for;
  // the bundle takes the same one as the packaged page.
  const page = readFileSync(resolve(web, 'dist/index.html'), 'utf8');
  const site = /<meta name="kestrane-site-origin" content="([^"]+)"/.exec(page)?.[1];
  assert.ok(site, 'web/dist/index.html names no site: build the front end first');
  const result = await build({
    configFile: false,
    root: web,
    logLevel: 'warn',
    mode: 'production',
    // A library build leaves `process.env.NODE_ENV` as written; the packaged
    // page has it replaced, and the modules the export reaches (the failure
    // texts' store) read it.
    define: { __KESTRANE_SITE_ORIGIN__: JSON.stringify(site), 'process.env.NODE_ENV': JSON.stringify('production') },
    build: {
      write: false,
      minify: false,
      target: 'es2022',
      lib: { entry: resolve(web, 'src/base/export/imageExport.ts'), formats: ['iife'], name: 'KestraneImageExport' },
    },
  });
  const chunks = (Array.isArray(result) ? result : [result]).flatMap((r) => r.output).filter((o) => o.type === 'chunk');
  assert.equal(chunks.length, 1);
  return chunks[0].code;
}

function hex(colour) {
  return [1, 3, 5].map((i) => Number.parseInt(colour.slice(i, i + 2), 16));
}

function near(actual, expected, tolerance = 8) {
  return actual.every((v, i) => Math.abs(v - expected[i]) <= tolerance);
}

// Sizes are CSS pixels; the PNG has twice as many per side. The board's
// children stand inside its 3px border.
const BLOCKS = ['#4f885f', '#c06c2a', '#4876a4', '#b84949'];

// A chart board like the ziwei one: coloured cells, a heading in a system
// font, a packaged image, a control left out of the image and the
// relation-line overlay drawn on top.
const BOARD = `
  const board = document.createElement('div');
  board.id = 'export-fixture';
  board.style.cssText = 'position:fixed;left:0;top:0;z-index:10000;box-sizing:border-box;width:320px;height:180px;' +
    'background:#fffaf8;border:3px solid #cf2c1c;margin:0;padding:0;overflow:hidden;';
  const heading = document.createElement('div');
  heading.textContent = '甲子乙丑';
  heading.style.cssText = 'position:absolute;left:17px;top:9px;font:24px/32px serif;color:#1f2937;margin:0;letter-spacing:0;';
  board.appendChild(heading);
  const mark = document.createElement('img');
  mark.src = '/pirl-mark.png';
  mark.alt = '';
  mark.style.cssText = 'position:absolute;left:247px;top:7px;width:48px;height:48px;';
  board.appendChild(mark);
  ${JSON.stringify(BLOCKS)}.forEach((colour, i) => {
    const cell = document.createElement('div');
    cell.style.cssText = 'position:absolute;top:67px;width:40px;height:90px;left:' + (17 + i * 60) + 'px;background:' + colour + ';';
    board.appendChild(cell);
  });
  const control = document.createElement('button');
  control.setAttribute('data-export-exclude', 'true');
  control.style.cssText = 'position:absolute;left:257px;top:87px;width:40px;height:60px;background:#ff00ff;border:0;';
  board.appendChild(control);
  const ns = 'http://www.w3.org/2000/svg';
  const overlay = document.createElementNS(ns, 'svg');
  overlay.setAttribute('class', 'ziwei-relationship-lines active');
  overlay.setAttribute('viewBox', '0 0 100 100');
  overlay.setAttribute('preserveAspectRatio', 'none');
  overlay.style.cssText = 'position:absolute;left:0;top:0;width:100%;height:100%;pointer-events:none;';
  const group = document.createElementNS(ns, 'g');
  group.setAttribute('data-hua', '忌');
  const line = document.createElementNS(ns, 'line');
  line.setAttribute('class', 'ziwei-relationship-line fly-star');
  for (const [k, v] of [['x1', 2], ['y1', 95], ['x2', 98], ['y2', 95]]) line.setAttribute(k, String(v));
  group.appendChild(line);
  overlay.appendChild(group);
  board.appendChild(overlay);
  document.body.appendChild(board);`;

// A chart canvas like the bazi one: a box that shows the top of its content
// and scrolls the rest; the full-content export draws all of it.
const SCROLLED = `
  const board = document.createElement('div');
  board.id = 'export-fixture';
  board.style.cssText = 'position:fixed;left:0;top:0;z-index:10000;box-sizing:border-box;width:300px;height:100px;' +
    'background:#fffaf8;border:0;margin:0;padding:0;overflow:auto;';
  const content = document.createElement('div');
  content.style.cssText = 'position:relative;height:250px;margin:0;';
  const below = document.createElement('div');
  below.style.cssText = 'position:absolute;left:100px;top:180px;width:100px;height:50px;background:#4876a4;';
  content.appendChild(below);
  board.appendChild(content);
  document.body.appendChild(board);`;

describe('chart image export', () => {
  let app;
  let portal;
  let bundle;
  before(async () => {
    bundle = await bundleExportModule();
    portal = await openPortal({ saveDir, savePath });
    app = await openApp();
    await app.driver.manage().setTimeouts({ script: patience(60000) });
    await app.driver.executeScript(`${bundle}\nwindow.KestraneImageExport = KestraneImageExport;`);
  });
  after(async () => {
    await app?.close();
    closePortal(portal);
  });

  /** Builds the fixture, exports it, removes it; answers the export's outcome and every URL fetched meanwhile. */
  async function exportFixture(fixture, name, options) {
    rmSync(savePath, { force: true });
    return app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       ${fixture}
       const fetched = [];
       const realFetch = window.fetch;
       window.fetch = (input, init) => {
         fetched.push(String(input instanceof Request ? input.url : input));
         return realFetch(input, init);
       };
       window.KestraneImageExport.exportElementToPng(board, arguments[0], arguments[1])
         .then((value) => ({ ok: true, value }), (error) => ({ ok: false, error: error instanceof Error ? error.message : String(error) }))
         .then((outcome) => {
           window.fetch = realFetch;
           board.remove();
           done({ ...outcome, fetched, origin: location.origin, exporting: board.getAttribute('data-exporting') });
         });`,
      name,
      options,
    );
  }

  function assertSaved(outcome, suggested) {
    assert.equal(outcome.ok, true, JSON.stringify(outcome));
    assert.equal(outcome.exporting, null);
    assert.equal(portal.lines.at(-1)?.method, 'SaveFile');
    assert.equal(portal.lines.at(-1)?.current_name, suggested);
    assert.ok(existsSync(savePath));
    assert.deepEqual(outcome.value, { bytesWritten: statSync(savePath).size, cancelled: false, fileName: 'chart-export.png' });
    // Only the file: the temporary name it was written under is gone.
    assert.deepEqual(readdirSync(saveDir), ['chart-export.png']);
    // Everything the drawing fetched (the packaged image) came from the
    // program's own origin, which is all the page's policy lets it reach.
    // (Node gives no origin for the app: scheme, so compare scheme and host.)
  for (const url of outcome.fetched) {
    const { protocol, host } = new URL(url);
    assert.equal(`${protocol}//${host}`, outcome.origin, url);
  }
  }

  it('draws a chart board with its overlay and saves it where the dialog says', async () => {
    const outcome = await exportFixture(BOARD, '  Kestrane chart: basic.PNG ', {});
    assertSaved(outcome, 'Kestrane-chart-basic.png');
    assert.ok(outcome.fetched.some((url) => new URL(url).pathname === '/pirl-mark.png'), JSON.stringify(outcome.fetched));

    const png = decodePng(savePath);
    assert.deepEqual([png.width, png.height], [640, 360]);
    // The frame's border, the empty board and each cell in its colour.
    assert.ok(near(png.at(2, 180), hex('#cf2c1c')), `border ${png.at(2, 180)}`);
    assert.ok(near(png.at(300, 60), BACKGROUND), `board ${png.at(300, 60)}`);
    BLOCKS.forEach((colour, i) => {
      const centre = png.at((3 + 17 + i * 60 + 20) * 2, (3 + 67 + 45) * 2);
      assert.ok(near(centre, hex(colour)), `cell ${i}: ${centre}`);
    });
    // The heading's glyphs are drawn in dark ink.
    const ink = png.count(40, 24, 240, 88, ([r, g, b]) => r < 110 && g < 110 && b < 120);
    assert.ok(ink > 200, `heading ink ${ink}`);
    // The packaged image is drawn where it stands (it is orange).
    const orange = png.count(500, 20, 596, 116, ([r, g, b]) => r > 200 && g > 80 && g < 190 && b < 140);
    assert.ok(orange > 96 * 96 * 0.3, `image pixels ${orange}`);
    // The control marked for exclusion leaves the board's colour behind.
    assert.ok(near(png.at(560, 240), BACKGROUND), `excluded control ${png.at(560, 240)}`);
    // The overlay's dashed line (忌, #b84949, active) is stretched over the
    // whole image and crosses it at 95 % of its height.
    const stroke = png.count(20, 334, 620, 350, ([r, g, b]) => r > 140 && r - g > 60 && r - b > 60);
    assert.ok(stroke > 400, `overlay line pixels ${stroke}`);
  });

  it('draws the whole scrolled content of a view when asked for it', async () => {
    const outcome = await exportFixture(SCROLLED, 'Kestrane-张三-professional', { captureFullContent: true });
    assertSaved(outcome, 'Kestrane-张三-professional.png');
    const png = decodePng(savePath);
    assert.deepEqual([png.width, png.height], [600, 500]);
    assert.ok(near(png.at(300, 410), hex('#4876a4')), `content below the fold ${png.at(300, 410)}`);
    assert.ok(near(png.at(100, 100), BACKGROUND), `empty content ${png.at(100, 100)}`);
    // The off-screen copy is gone.
    const hosts = await app.driver.executeScript(
      "return Array.from(document.body.children).filter((e) => e.getAttribute('aria-hidden') === 'true' && e.style.left === '-20000px').length;",
    );
    assert.equal(hosts, 0);
  });

  it('refuses data that is not a PNG without opening the dialog', async () => {
    const before = portal.lines.length;
    const answer = await command(app.driver, 'save_png_export', {
      input: { pngBase64: 'data:image/png;base64,AAAA', suggestedName: 'x' },
    });
    assert.deepEqual(answer, { ok: false, error: 'PNG_EXPORT_INVALID_DATA' });
    assert.equal(portal.lines.length, before);
  });
});
