import { Fragment, type ReactNode } from 'react';

// The pictographs the program's own texts use (the bazi readings, the photo
// privacy note, the K-line report), drawn as the program's own glyphs. They
// are emoji, which a machine shows only when it has a colour emoji font; a
// desktop program runs on machines it does not control, and one without such
// a font would show empty boxes. Drawn here, they look the same everywhere and
// in the program's line style. Each is a few strokes on the 24 by 24 grid of
// the icon set, in the colour of its hue.
const SYMBOLS: Record<string, { name: string; glyph: ReactNode }> = {
  '\u{1F4CC}': {
    name: 'pin',
    glyph: (
      <>
        <path d="M9 3h6l-1 6 3 3v2H7v-2l3-3-1-6Z" />
        <path d="M12 14v7" />
      </>
    ),
  },
  '\u{1F6E1}': { name: 'shield', glyph: <path d="M12 3 5 6v5c0 4.5 3 8.2 7 10 4-1.8 7-5.5 7-10V6l-7-3Z" /> },
  '\u2728': {
    name: 'sparkles',
    glyph: (
      <>
        <path d="m12 3 1.3 4.2L17 9l-3.7 1.8L12 15l-1.3-4.2L7 9l3.7-1.8L12 3Z" />
        <path d="m5 15 .8 2.2L8 18l-2.2.8L5 21l-.8-2.2L2 18l2.2-.8L5 15ZM19 3l.6 1.4L21 5l-1.4.6L19 7l-.6-1.4L17 5l1.4-.6L19 3Z" />
      </>
    ),
  },
  '\u{1F539}': { name: 'diamond', glyph: <path d="m12 6 6 6-6 6-6-6 6-6Z" fill="currentColor" /> },
  '\u{1F4A1}': {
    name: 'bulb',
    glyph: (
      <>
        <path d="M9.5 18h5M10.5 21h3" />
        <path d="M12 3a6 6 0 0 0-3.5 10.9c.6.5 1 1.2 1 2.1h5c0-.9.4-1.6 1-2.1A6 6 0 0 0 12 3Z" />
      </>
    ),
  },
  '\u{1F331}': {
    name: 'sprout',
    glyph: (
      <>
        <path d="M12 21v-9" />
        <path d="M12 12C12 8 9 6 5 6c0 4 3 6 7 6ZM12 10c0-3.5 2.5-6 7-6 0 4-2.5 6-7 6Z" />
      </>
    ),
  },
  '\u{1F3DB}': {
    name: 'columns',
    glyph: (
      <>
        <path d="M3 9 12 4l9 5H3Z" />
        <path d="M5.5 9v9M10 9v9M14 9v9M18.5 9v9M4 18h16M3 21h18" />
      </>
    ),
  },
  '\u{1F3AF}': {
    name: 'target',
    glyph: (
      <>
        <circle cx="12" cy="12" r="9" />
        <circle cx="12" cy="12" r="5" />
        <circle cx="12" cy="12" r="1.2" fill="currentColor" />
      </>
    ),
  },
  '\u{1F4AA}': {
    name: 'award',
    glyph: (
      <>
        <circle cx="12" cy="9" r="5.5" />
        <path d="m9 14-1.5 7 4.5-2.5 4.5 2.5-1.5-7" />
      </>
    ),
  },
  '\u26A1': { name: 'bolt', glyph: <path d="M13 2 4 14h7l-1 8 9-12h-7l1-8Z" /> },
  '\u{1F4C8}': {
    name: 'rise',
    glyph: (
      <>
        <path d="M3 3v18h18" />
        <path d="m7 15 4-4 3 3 5-6" />
      </>
    ),
  },
  '\u{1F4C9}': {
    name: 'fall',
    glyph: (
      <>
        <path d="M3 3v18h18" />
        <path d="m7 8 4 4 3-3 5 6" />
      </>
    ),
  },
};

/** The pictographs drawn by the program itself, each as it stands in a text. */
export const TEXT_SYMBOLS: readonly string[] = Object.keys(SYMBOLS);

// A pictograph with or without the emoji presentation selector after it.
const SYMBOL = new RegExp(`(${TEXT_SYMBOLS.join('|')})\\uFE0F?`, 'gu');
const ANY_SYMBOL = new RegExp(SYMBOL.source, 'u');

function TextSymbol({ symbol }: { symbol: string }) {
  const { name, glyph } = SYMBOLS[symbol]!;
  return (
    <svg
      className="text-symbol"
      data-symbol={name}
      aria-hidden="true"
      width="1em"
      height="1em"
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeLinecap="round"
      strokeLinejoin="round"
      strokeWidth="1.9"
    >
      {glyph}
    </svg>
  );
}

/**
 * A text with the program's pictographs drawn as its glyphs; the text itself
 * stays text. A text without any comes back as it is.
 */
export function withTextSymbols(text: string): ReactNode {
  if (!ANY_SYMBOL.test(text)) return text;
  const out: ReactNode[] = [];
  let last = 0;
  for (const match of text.matchAll(SYMBOL)) {
    if (match.index > last) out.push(text.slice(last, match.index));
    out.push(<TextSymbol key={match.index} symbol={match[1]!} />);
    last = match.index + match[0].length;
  }
  if (last < text.length) out.push(text.slice(last));
  return <Fragment>{out}</Fragment>;
}
