// Small text (under 18px, under 14px when bold) must reach WCAG AA's 4.5:1
// against the papers it sits on; the faint ink (about 2.3:1) is kept for large
// text and decoration.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const sourceRoot = fileURLToPath(new URL('../../', import.meta.url));
const shell = readFileSync(join(sourceRoot, 'base/styles/shell.css'), 'utf8');

function token(name: string): string {
  const match = new RegExp(`--${name}:\\s*(#[0-9a-fA-F]{6})`).exec(shell);
  if (!match?.[1]) throw new Error(`no colour token --${name}`);
  return match[1];
}

function luminance(hex: string): number {
  const n = Number.parseInt(hex.slice(1), 16);
  const channel = (c: number) => {
    const v = c / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(n >> 16) + 0.7152 * channel((n >> 8) & 255) + 0.0722 * channel(n & 255);
}

export function contrast(a: string, b: string): number {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x) as [number, number];
  return (light + 0.05) / (dark + 0.05);
}

const PAPERS = ['paper-raised', 'paper', 'paper-deep', 'accent-soft'];
// The inks small text is written in, on every paper.
const SMALL_TEXT_INKS = ['ink', 'ink-soft', 'ink-muted', 'accent-ink', 'accent-deep'];

function styleSheets(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return styleSheets(path);
    return name.endsWith('.css') ? [path] : [];
  });
}

describe('contrast of small text', () => {
  it('computes WCAG ratios', () => {
    expect(contrast('#000000', '#ffffff')).toBeCloseTo(21, 5);
    expect(contrast('#9ca3af', '#ffffff')).toBeCloseTo(2.54, 2);
  });

  it.each(SMALL_TEXT_INKS.flatMap((ink) => PAPERS.map((paper) => [ink, paper] as const)))('--%s on --%s reaches 4.5:1', (ink, paper) => {
    expect(contrast(token(ink), token(paper))).toBeGreaterThanOrEqual(4.5);
  });

  it('white small text on the accent fill reaches 4.5:1', () => {
    expect(contrast('#ffffff', token('accent-fill'))).toBeGreaterThanOrEqual(4.5);
    expect(contrast('#ffffff', token('accent-deep'))).toBeGreaterThanOrEqual(4.5);
  });

  it('writes in the faint ink or the bright accent only at large sizes', () => {
    const problems: string[] = [];
    for (const file of styleSheets(sourceRoot)) {
      const css = readFileSync(file, 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');
      for (const [, selector = '', body = ''] of css.matchAll(/([^{}]*)\{([^{}]*)\}/g)) {
        // The fill of SVG text is its colour.
        if (!/(?<![-\w])(?:color|fill):\s*var\(--(ink-faint|accent)(?![-\w])/.test(body)) continue;
        const size = Number(/font-size:\s*([\d.]+)px/.exec(body)?.[1] ?? 0);
        const bold = /font-weight:\s*(600|700|800|900|bold)/.test(body);
        if (size >= 18 || (bold && size >= 14)) continue;
        problems.push(`${file.slice(sourceRoot.length)}: ${selector.trim()}`);
      }
    }
    expect(problems).toEqual([]);
  });
});
