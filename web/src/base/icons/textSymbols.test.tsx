// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/react';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { SafeRichText } from '../richText/SafeRichText';
import { TEXT_SYMBOLS, withTextSymbols } from './textSymbols';

afterEach(cleanup);

const sourceRoot = join(process.cwd(), 'src');

function files(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return files(path);
    return /\.(json|tsx?)$/.test(name) && !/\.test\./.test(name) ? [path] : [];
  });
}

// Pictographs shown in colour (emoji presentation, or any pictograph asked
// for in that form) need a colour emoji font the machine may not have.
const EMOJI = /\p{Emoji_Presentation}|\p{Extended_Pictographic}\uFE0F/gu;

describe('the pictographs of the program texts', () => {
  it('draws every emoji that the texts and the screens use', () => {
    const used = new Set<string>();
    for (const file of files(sourceRoot)) {
      for (const [symbol] of readFileSync(file, 'utf8').matchAll(EMOJI)) used.add(symbol.replace('\uFE0F', ''));
    }
    expect(used.size).toBeGreaterThan(0);
    expect([...used].filter((symbol) => !TEXT_SYMBOLS.includes(symbol))).toEqual([]);
  });

  it.each([
    ['### 甲象 📌', ['pin'], '### 甲象 '],
    ['🛡️ Images are used only for generation.', ['shield'], ' Images are used only for generation.'],
    ['💡 **a** ✨ 🔹', ['bulb', 'sparkles', 'diamond'], ' **a**  '],
    ['🏛️🎯🌱', ['columns', 'target', 'sprout'], ''],
  ])('draws %j as glyphs and keeps its text', (text, names, rest) => {
    const { container } = render(<p>{withTextSymbols(text)}</p>);
    expect([...container.querySelectorAll('svg.text-symbol')].map((svg) => svg.getAttribute('data-symbol'))).toEqual(names);
    expect(container.textContent).toBe(rest);
  });

  it('gives a text without pictographs back as it is', () => {
    expect(withTextSymbols('甲木 ☯ → ©')).toBe('甲木 ☯ → ©');
  });

  it('draws them in rich text, in plain runs and inside marks, but not in code', () => {
    const { container } = render(<SafeRichText content={'### 比肩类象 📌\n\n🔹 **心性 ✨**：独立 `📌`'} />);
    expect([...container.querySelectorAll('svg.text-symbol')].map((svg) => svg.getAttribute('data-symbol'))).toEqual(['pin', 'diamond', 'sparkles']);
    expect(container.querySelector('h2, h3, h4')!.textContent).toBe('比肩类象 ');
    expect(container.querySelector('code')!.textContent).toBe('📌');
  });
});
