// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ITEM_RUN, ItemRuns } from './ItemRuns';

interface Item {
  id: number;
  selected?: boolean;
}

function list(items: readonly Item[], draw: (item: Item) => void) {
  return (
    <ItemRuns
      items={items}
      keyOf={(item) => item.id}
      draw={(item) => {
        draw(item);
        return <p data-selected={item.selected === true}>{item.id}</p>;
      }}
      markOf={(item) => item.selected === true}
      className="run"
      itemHeight={40}
      gap={4}
    />
  );
}

const shown = () => [...document.querySelectorAll('.run p')].map((p) => Number(p.textContent));

afterEach(cleanup);

describe('a long list in runs', () => {
  const items: Item[] = Array.from({ length: 20 * ITEM_RUN }, (_, i) => ({ id: 100_000 - i * 10 }));

  it('draws every item in order, in runs of about ITEM_RUN', () => {
    render(list(items, () => undefined));
    expect(shown()).toEqual(items.map((item) => item.id));
    const runs = document.querySelectorAll('.run').length;
    expect(runs).toBeGreaterThan(8);
    expect(runs).toBeLessThan(40);
    for (const run of document.querySelectorAll('.run')) expect(run.children.length).toBeLessThanOrEqual(2 * ITEM_RUN);
  });

  it('draws again only the runs a change falls into: a page merged into the middle, a page added, a selection', () => {
    const draw = vi.fn();
    const { rerender } = render(list(items, draw));
    draw.mockClear();
    // Thirty items between the listed ones, all within a stretch of sixty places.
    const middle: Item[] = Array.from({ length: 30 }, (_, i) => ({ id: items[500 + 2 * i]!.id - 5 }));
    const merged = [...items, ...middle].sort((a, b) => b.id - a.id);
    rerender(list(merged, draw));
    expect(shown()).toEqual(merged.map((item) => item.id));
    // The runs the stretch touches, not every run after it.
    expect(draw.mock.calls.length).toBeLessThan(6 * ITEM_RUN);

    draw.mockClear();
    const more: Item[] = [...merged, ...Array.from({ length: 30 }, (_, i) => ({ id: 10 - i }))];
    rerender(list(more, draw));
    expect(shown()).toEqual(more.map((item) => item.id));
    expect(draw.mock.calls.length).toBeLessThan(4 * ITEM_RUN);

    draw.mockClear();
    const selected = more.map((item, i) => (i === 700 ? { ...item, selected: true } : item));
    rerender(list(selected, draw));
    expect(document.querySelector('[data-selected=true]')?.textContent).toBe(String(selected[700]!.id));
    expect(draw.mock.calls.length).toBeLessThanOrEqual(2 * ITEM_RUN);
  });
});
