// Small text (under 18px, under 14px when bold) must reach WCAG AA's 4.5:1
// against the papers it sits on; the faint ink (about 2.3:1) is kept for large
// text and decoration. The keyboard's focus ring reaches 3:1 on every paper.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { ELEMENT_TEXT_COLOURS } from '../../base/styles/elementColours';
import { MARKER_COLOURS, TONE_COLOURS, ganZhiColour } from '../../divination/qimen/chartText';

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

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(name) ? [path] : [];
  });
}

/** `top` laid over `under` at `share` (0 to 1), as color-mix in sRGB does. */
function mixed(top: string, share: number, under: string): string {
  const channel = (hex: string, at: number) => Number.parseInt(hex.slice(at, at + 2), 16);
  return `#${[1, 3, 5].map((at) => Math.round(channel(top, at) * share + channel(under, at) * (1 - share)).toString(16).padStart(2, '0')).join('')}`;
}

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
    const css = readFileSync(file, 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');
    return [...css.matchAll(/([^{}]*)\{([^{}]*)\}/g)].map((m) => ({
      file: file.slice(sourceRoot.length),
      selector: (m[1] ?? '').trim(),
      body: m[2] ?? '',
    }));
  });
}

// Custom properties defined in the style sheets, with every value each is
// given (a property may take one value per state, as a grade or a tool does).
function definitions(all: Rule[]): Map<string, string[]> {
  const out = new Map<string, string[]>();
  for (const rule of all) {
    for (const [, name = '', value = ''] of rule.body.matchAll(/(?:^|;)\s*--([\w-]+)\s*:\s*([^;]+)/g)) {
      out.set(name, [...(out.get(name) ?? []), value.trim()]);
    }
  }
  return out;
}

// Every #rrggbb a colour value can take: a hex colour, or a custom property
// (with its fallback where the property is set only from script). Empty for
// anything else: a translucent or mixed colour cannot be judged on its own.
function resolveColours(value: string, defined: Map<string, string[]>, depth = 0): string[] {
  const text = value.trim();
  if (/^#[0-9a-f]{6}$/i.test(text)) return [text.toLowerCase()];
  if (/^#[0-9a-f]{3}$/i.test(text)) return [`#${[...text.slice(1)].map((c) => c + c).join('')}`.toLowerCase()];
  const variable = /^var\(--([\w-]+)\s*(?:,\s*(.+))?\)$/.exec(text);
  if (!variable || depth > 8) return [];
  const own = defined.get(variable[1]!);
  if (own !== undefined) return own.flatMap((v) => resolveColours(v, defined, depth + 1));
  return variable[2] === undefined ? [] : resolveColours(variable[2], defined, depth + 1);
}

const isSmall = (body: string) => {
  const size = Number(/font-size:\s*([\d.]+)px/.exec(body)?.[1] ?? 0);
  const bold = /font-weight:\s*(600|700|800|900|bold)/.test(body);
  return !(size >= 18 || (bold && size >= 14));
};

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

  it('writes small text on its own background at 4.5:1 where a rule sets both', () => {
    const all = rules();
    const defined = definitions(all);
    const problems: string[] = [];
    for (const rule of all) {
      const ink = /(?:^|[;\s])color:\s*([^;]+)/.exec(rule.body)?.[1];
      const paper = /(?:^|[;\s])background(?:-color)?:\s*([^;]+)/.exec(rule.body)?.[1];
      if (ink === undefined || paper === undefined || !isSmall(rule.body)) continue;
      for (const a of resolveColours(ink, defined)) {
        for (const b of resolveColours(paper, defined)) {
          const ratio = contrast(a, b);
          if (ratio < 4.5) problems.push(`${rule.file}: ${rule.selector} ${a} on ${b} is ${ratio.toFixed(2)}:1`);
        }
      }
    }
    expect(problems).toEqual([]);
  });

  it('finds the status bar among those rules', () => {
    const bar = rules().find((r) => r.selector === '.status-bar');
    expect(bar?.body).toMatch(/(?:^|[;\s])color:/);
    expect(bar?.body).toMatch(/background:/);
  });

  // The charts write element names, hidden stems and pillars in the
  // element's text ink; the bright hues are for large glyphs and decoration.
  const inks = Object.entries(ELEMENT_TEXT_COLOURS);
  const inksOn = (papers: readonly string[]) =>
    inks.flatMap(([element, ink]) =>
      papers.filter((paper) => contrast(ink, paper) < 4.5).map((paper) => `${element} ${ink} on ${paper}: ${contrast(ink, paper).toFixed(2)}:1`),
    );

  it('gives each of the five elements a text ink of 4.5:1 on every paper of the bazi chart', () => {
    expect(inks.map(([element]) => element).sort()).toEqual(['土', '木', '水', '火', '金'].sort());
    const sheet = readFileSync(join(sourceRoot, 'bazi/bazi.css'), 'utf8');
    const papers = [
      ...new Set([...sheet.matchAll(/background(?:-color)?:\s*(#[0-9a-fA-F]{6}|#[0-9a-fA-F]{3})\b/g)].flatMap((m) => resolveColours(m[1]!, new Map()))),
    ].filter((paper) => contrast(paper, '#000000') > 15);
    expect(papers).toEqual(expect.arrayContaining(['#ffffff', '#fffaf8', '#fde3dc']));
    expect(inksOn(papers)).toEqual([]);
  });

  // The qimen chart writes its pillars and earth stems (small text) in the
  // same inks, on white cells, the tinted centre cell and its tinted pills.
  it('writes the qimen chart’s element-coloured small text in inks of 4.5:1 on its papers', () => {
    const sheet = readFileSync(join(sourceRoot, 'divination/qimen/qimen.css'), 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');
    const accent = /--qimen-accent:\s*var\(--tool-accent,\s*(#[0-9a-fA-F]{6})\)/.exec(sheet)?.[1];
    expect(accent).toBeDefined();
    const tints = [...sheet.matchAll(/background:\s*color-mix\(in srgb, var\(--qimen-accent\) (\d+)%/g)].map((m) => Number(m[1]));
    expect(tints.length).toBeGreaterThan(0);
    const papers = ['#ffffff', ...tints.map((percent) => mixed(accent!, percent / 100, '#ffffff'))];
    expect(inksOn(papers)).toEqual([]);
    for (const character of ['甲', '丁', '戊', '庚', '壬', '子', '午']) {
      expect(Object.values(ELEMENT_TEXT_COLOURS)).toContain(ganZhiColour(character));
    }
  });

  // The tone badges sit on a 14% tint of their own ink; the markers and the
  // duty words on the cells.
  it('writes the qimen chart’s markers and tone badges in inks of 4.5:1', () => {
    const sheet = readFileSync(join(sourceRoot, 'divination/qimen/qimen.css'), 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');
    const accent = /--qimen-accent:\s*var\(--tool-accent,\s*(#[0-9a-fA-F]{6})\)/.exec(sheet)?.[1] ?? '#000000';
    const badgeTint = Number(/\.qimen-tone-badge\s*\{[^}]*color-mix\(in srgb, var\(--tone\) (\d+)%/.exec(sheet)?.[1]);
    expect(badgeTint).toBeGreaterThan(0);
    const cells = ['#ffffff', token('paper'), token('paper-deep'), mixed(accent, 0.07, '#ffffff')];
    const problems: string[] = [];
    for (const [name, ink] of [...Object.entries(TONE_COLOURS), ...Object.entries(MARKER_COLOURS)]) {
      const papers = name in TONE_COLOURS ? cells.map((paper) => mixed(ink, badgeTint / 100, paper)) : cells;
      for (const paper of papers) {
        const ratio = contrast(ink, paper);
        if (ratio < 4.5) problems.push(`${name} ${ink} on ${paper}: ${ratio.toFixed(2)}`);
      }
    }
    expect(problems).toEqual([]);
  });

  // One palette: a chart or tool that colours by element takes the shared
  // colours, never a set of its own that this test does not see.
  it('keeps the five elements’ colours in one place', () => {
    const keys = ['木|火|土|金|水', 'mu|huo|tu|jin|shui', 'wood|fire|earth|metal|water'];
    const own = sourceFiles(sourceRoot).filter((file) => {
      if (file.endsWith('base/styles/elementColours.ts') || /\.test\.tsx?$/.test(file)) return false;
      const text = readFileSync(file, 'utf8');
      return keys.some((names) => [...text.matchAll(new RegExp(`['"]?(?:${names})['"]?\\s*:\\s*['"]#[0-9a-fA-F]{6}['"]`, 'g'))].length >= 3);
    });
    expect(own.map((file) => file.slice(sourceRoot.length))).toEqual([]);
    const sheets = styleSheets(sourceRoot).filter((file) =>
      /\[data-element="(?:wood|fire|earth|metal|water|mu|huo|tu|jin|shui)"\][^{]*\{[^}]*#[0-9a-fA-F]{3,6}/.test(readFileSync(file, 'utf8')),
    );
    expect(sheets.map((file) => file.slice(sourceRoot.length))).toEqual([]);
  });
});

describe('the keyboard focus ring', () => {
  it('reaches 3:1 on every paper', () => {
    for (const paper of [...PAPERS, 'accent-soft']) expect(contrast(token('focus-ring'), token(paper))).toBeGreaterThanOrEqual(3);
  });

  it('is drawn in a colour of 3:1 wherever a rule draws a focus outline', () => {
    const all = rules();
    const defined = definitions(all);
    const papers = PAPERS.map(token);
    const problems: string[] = [];
    for (const rule of all) {
      if (!/:focus/.test(rule.selector)) continue;
      const outline = /(?:^|[;\s])outline(?:-color)?:\s*([^;]+)/.exec(rule.body)?.[1]?.trim();
      if (outline === undefined || /^(none|0)\b/.test(outline)) continue;
      const colour = /(#[0-9a-f]{3,8}\b|rgba?\([^)]*\)|var\((?:[^()]|\([^()]*\))*\))/i.exec(outline)?.[1] ?? '';
      const hexes = resolveColours(colour, defined);
      if (hexes.length === 0) problems.push(`${rule.file}: ${rule.selector} draws ${colour || outline}`);
      for (const hex of hexes) {
        const worst = Math.min(...papers.map((paper) => contrast(hex, paper)));
        if (worst < 3) problems.push(`${rule.file}: ${rule.selector} draws ${colour} (${hex}) at ${worst.toFixed(2)}:1`);
      }
    }
    expect(problems).toEqual([]);
  });
});
