// Text in a font the window has not used yet is slow the first time: during
// layout WebKit resolves each family, size and weight through fontconfig, and
// each character the first family lacks through its fallback list. A pane
// whose first visit meets a dozen such fonts pays for all of them in that
// frame. `warmFonts` lays the text out once in each font while the window is
// idle, so that the pane's first layout finds the fonts resolved. It does not
// paint it: the glyphs drawn ahead would be kept in memory for every font and
// character, of which a visit draws a few, and drawing them is quick beside
// resolving the fonts.

/**
 * Lays `text` out in each of `fonts` (CSS `font` shorthands) where nobody can
 * see or reach it, and takes it away again at once.
 */
export function warmFonts(fonts: readonly string[], text: string): void {
  const doc = globalThis.document as Document | undefined;
  if (!doc?.body || fonts.length === 0 || text.trim() === '') return;
  const box = doc.createElement('div');
  box.setAttribute('aria-hidden', 'true');
  box.inert = true;
  box.className = 'font-warm-up';
  // Laid out but never painted; each font's block starts at the top left.
  box.style.cssText = 'position:fixed;inset:0;visibility:hidden;pointer-events:none;overflow:hidden;contain:strict';
  for (const font of fonts) {
    const block = doc.createElement('div');
    block.style.cssText = 'position:absolute;inset:0;overflow-wrap:anywhere';
    block.style.font = font;
    block.textContent = text;
    box.appendChild(block);
  }
  doc.body.appendChild(box);
  // Laid out now, in this idle moment, and gone before the next frame.
  void box.offsetHeight;
  box.remove();
}

/** Each character of `texts` once, in the order met. */
export function distinctCharacters(texts: Iterable<string>): string {
  const seen = new Set<string>();
  for (const text of texts) {
    for (const character of text) {
      if (!/\s/.test(character)) seen.add(character);
    }
  }
  return [...seen].join('');
}
