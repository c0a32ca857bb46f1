// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { distinctCharacters, warmFonts } from './warmFonts';

describe('warming fonts ahead of a first visit', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    document.body.replaceChildren();
  });

  it('lays the text out once per font where nobody can see or reach it, and takes it away at once', () => {
    document.body.innerHTML = '<button>rail</button>';
    const laidOut: Array<[string, string | null, string, string]> = [];
    const height = Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'offsetHeight')!;
    vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockImplementation(function (this: HTMLElement) {
      if (this.classList.contains('font-warm-up')) {
        for (const block of this.children) {
          laidOut.push([(block as HTMLElement).style.font, block.textContent, this.style.visibility, this.getAttribute('aria-hidden') ?? '']);
        }
      }
      return height.get!.call(this) as number;
    });
    warmFonts(['700 26px sans-serif', '700 24px var(--serif)'], '甲子Ab');
    expect(laidOut).toEqual([
      ['700 26px sans-serif', '甲子Ab', 'hidden', 'true'],
      ['700 24px var(--serif)', '甲子Ab', 'hidden', 'true'],
    ]);
    expect(document.body.innerHTML).toBe('<button>rail</button>');
    vi.restoreAllMocks();
  });

  it('does nothing without fonts or text', () => {
    warmFonts([], '甲');
    warmFonts(['12px sans-serif'], ' \n');
    expect(document.body.children).toHaveLength(0);
  });

  it('takes each character once, spaces left out, astral characters whole', () => {
    expect(distinctCharacters(['甲子 甲午', '\n𠀀Ab', 'bA𠀀'])).toBe('甲子午𠀀Ab');
  });
});
