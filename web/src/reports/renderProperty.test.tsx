// @vitest-environment jsdom
// Generated documents, many of them hostile: the report renderer and the rich
// text under it show whatever a server may send without throwing, and never
// turn any of it into script, handlers or links that run code.
import { cleanup, render } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { initI18n, type I18nStore } from '../base/i18n';
import { parseRichTextBlocks } from '../base/richText/parse';
import { SafeRichText } from '../base/richText/SafeRichText';
import { ReportDocument } from './ReportDocument';

let store: I18nStore;

beforeAll(async () => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
  await store.changeLanguage('en');
});

afterEach(cleanup);

// A small seeded generator, so a failure names the seed that shows it.
function random(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const PIECES = [
  '# ', '## ', '###### ', '- ', '* ', '1. ', '2) ', '> ', '---', '|', '| a | b |', '|---|:-:|', '**', '*', '_', '`',
  '\n', '\n\n', '  ', '\t', '<script>window.__ran=1</script>', '<img src=x onerror="window.__ran=1">',
  '[link](javascript:window.__ran=1)', 'javascript:alert(1)', '&lt;', '&#x3C;script&#x3E;', '\u0000', '\ud800',
  '😀', '漢字', 'ภาษาไทย', '\u202e', 'word', '12', 'score', '{', '}', '[', ']', '"', "'", '\\',
];

const KEYS = [
  'title', 'summary', 'overall_summary', 'score', 'scores', 'items', 'sections', 'content', 'color', 'style',
  '__proto__', 'constructor', 'onerror', 'dangerouslySetInnerHTML', 'href', 'src', 'career', '事业', '', ' ', 'a'.repeat(80),
];

function text(next: () => number, length: number): string {
  let out = '';
  for (let i = 0; i < length; i += 1) out += PIECES[Math.floor(next() * PIECES.length)];
  return out;
}

function value(next: () => number, depth: number): unknown {
  const pick = next();
  if (depth <= 0 || pick < 0.35) {
    const leaf = next();
    if (leaf < 0.45) return text(next, 1 + Math.floor(next() * 12));
    if (leaf < 0.6) return Math.floor(next() * 300) - 100;
    if (leaf < 0.7) return next() * 1e6;
    if (leaf < 0.8) return next() < 0.5;
    if (leaf < 0.9) return null;
    return 'red;background:url(javascript:window.__ran=1)';
  }
  if (pick < 0.6) {
    return Array.from({ length: Math.floor(next() * 5) }, () => value(next, depth - 1));
  }
  const object: Record<string, unknown> = {};
  const size = Math.floor(next() * 6);
  for (let i = 0; i < size; i += 1) {
    const key = next() < 0.7 ? KEYS[Math.floor(next() * KEYS.length)]! : text(next, 2);
    Object.defineProperty(object, key, { value: value(next, depth - 1), enumerable: true, configurable: true, writable: true });
  }
  return object;
}

function expectInert(root: HTMLElement): void {
  expect(root.querySelector('script, iframe, object, embed')).toBeNull();
  for (const element of root.querySelectorAll('*')) {
    for (const attribute of element.attributes) {
      expect(attribute.name.startsWith('on'), `${element.tagName} has ${attribute.name}`).toBe(false);
      // Text in a data attribute is inert; a link, a source or a style is not.
      if (/^(href|src|action|formaction|xlink:href|srcdoc)$/u.test(attribute.name)) {
        expect(/^\s*javascript:/iu.test(attribute.value), `${element.tagName} ${attribute.name}`).toBe(false);
      }
      if (attribute.name === 'style') expect(attribute.value).not.toMatch(/javascript:|url\(/iu);
    }
  }
  expect((window as unknown as { __ran?: unknown }).__ran).toBeUndefined();
}

const TYPES = ['bazi_analysis', 'ziwei_analysis', 'qiming', 'liuyao', 'kline'];

// 120 seeds in groups of 20: each group is a test of its own, so a busy machine's slow
// rendering never adds up to one test's time limit.
const SEED_GROUPS = Array.from({ length: 6 }, (_, i) => [i * 20 + 1, i * 20 + 20] as const);

describe('generated documents', () => {
  it.each(SEED_GROUPS)('render as reports, as JSON text and as rich text, inertly (seeds %i-%i)', (first, last) => {
    for (let seed = first; seed <= last; seed += 1) {
      const next = random(seed);
      const document = value(next, 1 + Math.floor(next() * 6));
      const type = TYPES[seed % TYPES.length]!;
      for (const content of [document, JSON.stringify(document) ?? 'null']) {
        let container: HTMLElement | undefined;
        expect(() => {
          container = render(
            <I18nextProvider i18n={store}>
              <ReportDocument content={content} reportType={type} />
            </I18nextProvider>,
          ).container;
        }, `seed ${seed}`).not.toThrow();
        expectInert(container!);
        cleanup();
      }
      const markdown = text(next, 10 + Math.floor(next() * 200));
      expect(() => parseRichTextBlocks(markdown), `seed ${seed}`).not.toThrow();
      const { container } = render(<SafeRichText content={markdown} />);
      expectInert(container);
      cleanup();
    }
  });
});
