// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { parseRichTextBlocks } from './parse';
import { SafeRichText } from './SafeRichText';

afterEach(cleanup);

function html(content: string): string {
  const { container } = render(<SafeRichText content={content} />);
  return container.firstElementChild!.innerHTML;
}

describe('parseRichTextBlocks', () => {
  it.each([
    ['# Title', [{ kind: 'heading', level: 1, text: 'Title' }]],
    ['###### Six', [{ kind: 'heading', level: 6, text: 'Six' }]],
    ['####### Seven', [{ kind: 'paragraph', text: '####### Seven' }]],
    ['#Word', [{ kind: 'paragraph', text: '#Word' }]],
    ['  # Indented', [{ kind: 'paragraph', text: '# Indented' }]],
    ['  - indented item', [{ kind: 'unordered-list', items: ['indented item'] }]],
    ['2024. A year', [{ kind: 'ordered-list', items: ['A year'] }]],
    ['1.5 is a number', [{ kind: 'paragraph', text: '1.5 is a number' }]],
    ['3. c\n4) d', [{ kind: 'ordered-list', items: ['c', 'd'] }]],
    ['- a\n1. b', [{ kind: 'unordered-list', items: ['a'] }, { kind: 'ordered-list', items: ['b'] }]],
    ['- a\n\n- b', [{ kind: 'unordered-list', items: ['a'] }, { kind: 'unordered-list', items: ['b'] }]],
    ['***', [{ kind: 'rule' }]],
    ['___', [{ kind: 'rule' }]],
    [' --- ', [{ kind: 'rule' }]],
    ['* * *', [{ kind: 'unordered-list', items: ['* *'] }]],
    ['> one\n>  two\n>', [{ kind: 'blockquote', text: 'one\n two\n' }]],
    ['line one\n  line two  \n\nnext', [{ kind: 'paragraph', text: 'line one\nline two' }, { kind: 'paragraph', text: 'next' }]],
    ['text\n# Head', [{ kind: 'paragraph', text: 'text' }, { kind: 'heading', level: 1, text: 'Head' }]],
    ['a\rb\r\nc', [{ kind: 'paragraph', text: 'a\nb\nc' }]],
    ['- a\u2028b', [{ kind: 'paragraph', text: '- a\u2028b' }]],
    ['', []],
    ['\n  \n\t\n', []],
  ])('%j', (input, expected) => {
    expect(parseRichTextBlocks(input)).toEqual(expected);
  });

  it('reads tables with alignment, padding and dropping cells', () => {
    const blocks = parseRichTextBlocks('| A | B | C |\n| :--- | ---: | :---: |\n| 1 | 2 | 3 | 4 |\n| x | y\n| only |\nafter');
    expect(blocks).toEqual([
      {
        kind: 'table',
        headers: ['A', 'B', 'C'],
        alignments: ['left', 'right', 'center'],
        rows: [
          ['1', '2', '3'],
          ['x', 'y', ''],
        ],
      },
      { kind: 'paragraph', text: '| only |\nafter' },
    ]);
  });

  it('keeps a table written under a paragraph line as paragraph text', () => {
    expect(parseRichTextBlocks('Intro\n| A | B |\n| --- | --- |')).toEqual([
      { kind: 'paragraph', text: 'Intro\n| A | B |\n| --- | --- |' },
    ]);
    expect(parseRichTextBlocks('Intro\n\n| A | B |\n| --- | --- |')[1]).toMatchObject({ kind: 'table', rows: [] });
    expect(parseRichTextBlocks('| A |\n| --- |')).toEqual([{ kind: 'paragraph', text: '| A |\n| --- |' }]);
  });

  it('ignores text past the cap', () => {
    const blocks = parseRichTextBlocks(`${'a'.repeat(200_000)}TAIL`);
    expect(blocks).toEqual([{ kind: 'paragraph', text: 'a'.repeat(200_000) }]);
  });
});

describe('SafeRichText', () => {
  it('renders the block elements and their classes', () => {
    const { container } = render(<SafeRichText content={'# H\n##### Five\n\n| L | R |\n| --- | ---: |\n| a | b |'} className="extra" />);
    const root = container.firstElementChild!;
    expect(root.className).toBe('safe-rich-text extra');
    expect(root.querySelector('h2')!.textContent).toBe('H');
    expect(root.querySelector('h6')!.textContent).toBe('Five');
    expect(root.querySelector('.safe-rich-table-wrap th.align-left')!.getAttribute('scope')).toBe('col');
    expect(root.querySelector('td.align-right')!.textContent).toBe('b');
  });

  it.each([
    ['a **bold** word', 'a <strong>bold</strong> word'],
    ['**a*', '*<em>a</em>'],
    ['2 * 3 * 4', '2 <em> 3 </em> 4'],
    ['`a*b*c` d', '<code>a*b*c</code> d'],
    ['snake_case_name', 'snake_case_name'],
  ])('marks %j inline', (input, inner) => {
    expect(html(input)).toBe(`<p>${inner}</p>`);
  });

  it('shows markup exactly as typed', () => {
    const { container } = render(<SafeRichText content={'<img src=x onerror=alert(1)> <a href="https://x.test">site</a>'} />);
    expect(container.querySelector('img, a')).toBeNull();
    expect(container.textContent).toBe('<img src=x onerror=alert(1)> <a href="https://x.test">site</a>');
  });

  it.each([
    ['see [the guide](https://x.test/a?b=1) now', 'see <span class="safe-rich-link" title="https://x.test/a?b=1">the guide</span> now'],
    ['[plain](http://x.test)', '<span class="safe-rich-link" title="http://x.test/">plain</span>'],
    ['[run](javascript:alert(1))', '<span class="safe-rich-link">run</span>'],
    ['[wiki](https://x.test/Foo_(bar)).', '<span class="safe-rich-link" title="https://x.test/Foo_(bar)">wiki</span>.'],
    ['[data](data:text/html,hi) [rel](/path) [none]()', '<span class="safe-rich-link">data</span> <span class="safe-rich-link">rel</span> <span class="safe-rich-link">none</span>'],
    ['[<b>x</b>](https://x.test)', '<span class="safe-rich-link" title="https://x.test/">&lt;b&gt;x&lt;/b&gt;</span>'],
    ['[a\nb](https://x.test)', '[a<br>b](https://x.test)'.replace('<br>', '\n')],
    ['[text] (https://x.test) and [x](has space)', '[text] (https://x.test) and [x](has space)'],
    ['**[b](https://x.test)**', '<strong>[b](https://x.test)</strong>'],
  ])('shows the link in %j by its text, never as an address to follow', (input, inner) => {
    expect(html(input)).toBe(`<p>${inner}</p>`);
  });

  it('renders ordered lists from one and an empty container for blank text', () => {
    expect(html('7. x\n8. y')).toBe('<ol><li>x</li><li>y</li></ol>');
    expect(html('  \n ')).toBe('');
    expect(render(<SafeRichText content="" />).container.innerHTML).toBe('<div class="safe-rich-text"></div>');
  });
});
