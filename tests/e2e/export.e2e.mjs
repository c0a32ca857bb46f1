// Saving a chart image through the real command and the real GTK save dialog,
// whose answer comes from a stand-in file-chooser portal on the test bus.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, readdirSync, rmSync, statSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { command, openApp, outputDir } from './harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const saveDir = resolve(outputDir, 'export');
const savePath = resolve(saveDir, 'chart-export.png');

function startPortal() {
  const portal = spawn('/usr/bin/python3', [resolve(here, 'fake_file_portal.py'), savePath], {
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
  return { portal, lines, ready };
}

describe('chart image export', () => {
  let app;
  let portal;
  before(async () => {
    rmSync(saveDir, { recursive: true, force: true });
    execFileSync('mkdir', ['-p', saveDir]);
    portal = startPortal();
    await portal.ready;
    process.env.GTK_USE_PORTAL = '1';
    app = await openApp();
  });
  after(async () => {
    await app?.close();
    delete process.env.GTK_USE_PORTAL;
    portal?.portal.kill();
  });

  it('draws a chart-like element to a PNG and saves it where the dialog says', async () => {
    const { driver } = app;
    // A small chart drawn in the page: a frame, four pillars and their labels.
    const png = await driver.executeScript(`
      const canvas = document.createElement('canvas');
      canvas.width = 640; canvas.height = 360;
      const g = canvas.getContext('2d');
      g.fillStyle = '#fffaf8'; g.fillRect(0, 0, 640, 360);
      g.strokeStyle = '#cf2c1c'; g.lineWidth = 3; g.strokeRect(10, 10, 620, 340);
      ['#4f885f', '#c06c2a', '#4876a4', '#b84949'].forEach((c, i) => {
        g.fillStyle = c; g.fillRect(40 + i * 150, 80, 110, 220);
        g.fillStyle = '#1f2937'; g.font = '28px serif'; g.fillText('甲子乙丑'[i], 80 + i * 150, 60);
      });
      return canvas.toDataURL('image/png').split(',')[1];`);
    const answer = await command(driver, 'save_png_export', {
      input: { pngBase64: png, suggestedName: '  Kestrane chart: basic.PNG ' },
    });
    assert.equal(answer.ok, true, JSON.stringify(answer));
    const decodedSize = Buffer.from(png, 'base64').length;
    assert.deepEqual(answer.value, { bytesWritten: decodedSize, cancelled: false, fileName: 'chart-export.png' });
    assert.equal(portal.lines.at(-1)?.method, 'SaveFile');
    assert.equal(portal.lines.at(-1)?.current_name, 'Kestrane-chart-basic.png');
    assert.ok(existsSync(savePath));
    assert.equal(statSync(savePath).size, decodedSize);
    assert.equal(execFileSync('identify', ['-format', '%w x %h', savePath], { encoding: 'utf8' }), '640 x 360');
    // Only the file: the temporary name it was written under is gone.
    assert.deepEqual(readdirSync(saveDir), ['chart-export.png']);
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
