// The toast is told above dialogs: its stacking level must be above that of
// every fixed layer a dialog puts over the window (its backdrop), in every
// style sheet of the front end, so a confirmation given in a dialog is seen.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const sourceRoot = fileURLToPath(new URL('../../', import.meta.url));

function styleSheets(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return styleSheets(path);
    return name.endsWith('.css') ? [path] : [];
  });
}

interface Rule {
  file: string;
  selector: string;
  body: string;
}

function rules(): Rule[] {
  return styleSheets(sourceRoot).flatMap((file) => {
    const text = readFileSync(file, 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');
    return [...text.matchAll(/([^{}]+)\{([^{}]*)\}/g)].map((m) => ({ file, selector: m[1]!.trim(), body: m[2]! }));
  });
}

const zIndex = (body: string): number | null => {
  const m = /(?:^|;)\s*z-index\s*:\s*(-?\d+)/.exec(body);
  return m ? Number(m[1]) : null;
};

describe('stacking levels', () => {
  const all = rules();
  const toast = all.filter((r) => r.selector.split(',').some((s) => s.trim() === '.toast') && zIndex(r.body) !== null);
  const dialogLayers = all.filter((r) => /backdrop/.test(r.selector) && /position\s*:\s*fixed/.test(r.body) && zIndex(r.body) !== null);

  it('finds the toast and the dialog layers', () => {
    expect(toast).toHaveLength(1);
    // The frame's, the almanac's, the account's and the sign-in dialog's at least.
    expect(dialogLayers.length).toBeGreaterThanOrEqual(4);
  });

  it('puts the toast above every dialog layer', () => {
    const level = zIndex(toast[0]!.body)!;
    const below = dialogLayers.filter((r) => zIndex(r.body)! >= level).map((r) => `${r.selector} (${zIndex(r.body)})`);
    expect(below).toEqual([]);
  });
});
