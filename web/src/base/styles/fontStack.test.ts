import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { GENERIC_SANS_ATTRIBUTE, NAMED_SANS_FAMILIES, settleSansStack } from './fontStack';

const shellCss = readFileSync(new URL('./shell.css', import.meta.url), 'utf8');

// A stand-in for the page's text measure: each font shorthand is set in the
// first of its families the "system" has, every family a width of its own.
function measureWith(installed: readonly string[]) {
  const widths = new Map<string, number>([['sans-serif', 600], ...installed.map((family, i): [string, number] => [family, 540 + i])]);
  return (font: string): number => {
    const families = font.replace(/^72px /, '').split(',').map((family) => family.trim().replace(/^"|"$/g, ''));
    const found = families.find((family) => widths.has(family));
    if (found === undefined) throw new Error(`no family of ${font} at hand`);
    return widths.get(found)!;
  };
}

function fakeDocument(measure: ((font: string) => number) | null) {
  const attributes = new Map<string, string>();
  let font = '';
  const context = measure && {
    set font(value: string) {
      font = value;
    },
    get font() {
      return font;
    },
    measureText: () => ({ width: measure(font) }),
  };
  const doc = {
    createElement: () => ({ getContext: () => context }),
    documentElement: { setAttribute: (name: string, value: string) => attributes.set(name, value) },
  } as unknown as Document;
  return { doc, attributes };
}

describe('the window font stack', () => {
  it('names the families of shell.css, in its order, and cuts the stack to the family it ends in', () => {
    const stack = /:root\s*\{[^}]*?\n\s*font-family:\s*([^;]+);/.exec(shellCss)?.[1];
    expect(stack?.split(',').map((family) => family.trim())).toEqual([...NAMED_SANS_FAMILIES.map((family) => `"${family}"`), 'sans-serif']);
    expect(shellCss).toContain(`:root[${GENERIC_SANS_ATTRIBUTE}] { font-family: sans-serif; }`);
  });

  it.each([
    ['none of the named families', [], true],
    ['the last named family alone', ['Microsoft YaHei'], false],
    ['the first named family alone', ['PingFang SC'], false],
    ['only families the stack does not name', ['DejaVu Sans', 'Noto Sans CJK SC'], true],
  ])('with %s on the system, marks the root for the generic family: %s', (_case, installed, generic) => {
    const { doc, attributes } = fakeDocument(measureWith(installed));
    settleSansStack(doc);
    expect(attributes.has(GENERIC_SANS_ATTRIBUTE)).toBe(generic);
  });

  it('keeps the stack as written where nothing can be measured', () => {
    const { doc, attributes } = fakeDocument(null);
    settleSansStack(doc);
    expect(attributes.size).toBe(0);
  });
});
