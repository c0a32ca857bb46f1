// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { distinctCharacters, warmFonts } from './warmFonts';

describe('warming fonts ahead of a first visit', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    document.body.replaceChildren();
  });

  it('draws the text once per font where nobody can see or reach it, and takes it away after it was painted', () => {
    const frames: Array<() => void> = [];
    vi.stubGlobal('requestAnimationFrame', (run: () => void) => frames.push(run));
    document.body.innerHTML = '<button>rail</button>';
    warmFonts(['700 26px sans-serif', '700 24px var(--serif)'], '甲子Ab');

    const box = document.querySelector<HTMLElement>('.font-warm-up')!;
    expect(box.getAttribute('aria-hidden')).toBe('true');
    expect(box.style.pointerEvents).toBe('none');
    expect(Number(box.style.opacity)).toBeGreaterThan(0);
    expect(Number(box.style.opacity)).toBeLessThan(0.01);
    expect([...box.children].map((block) => [(block as HTMLElement).style.font, block.textContent])).toEqual([
      ['700 26px sans-serif', '甲子Ab'],
      ['700 24px var(--serif)', '甲子Ab'],
    ]);
    // Still there for the frame that paints it, gone after.
    frames.shift()!();
    frames.shift()!();
    expect(document.querySelector('.font-warm-up')).not.toBeNull();
    frames.shift()!();
    expect(document.querySelector('.font-warm-up')).toBeNull();
    expect(document.body.innerHTML).toBe('<button>rail</button>');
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
