// Text in a font the window has not used yet is slow the first time: during
// layout WebKit resolves each family, size and weight through fontconfig (and
// each character the first family lacks through its fallback list), and at
// the next paint it rasterises every glyph. A pane whose first visit meets a
// dozen such fonts pays for all of them in that frame. `warmFonts` lays out
// and paints the text once in each font while the window is idle, so that the
// pane's first drawing finds the fonts resolved and the glyphs drawn.

/** Until the frame after next: the box must be painted once before it goes. */
const FRAMES_SHOWN = 2;

/**
 * Draws `text` in each of `fonts` (CSS `font` shorthands) where nobody can
 * see or reach it, and takes it away again after it has been painted.
 */
export function warmFonts(fonts: readonly string[], text: string): void {
  const doc = globalThis.document as Document | undefined;
  if (!doc?.body || fonts.length === 0 || text.trim() === '') return;
  const box = doc.createElement('div');
  box.setAttribute('aria-hidden', 'true');
  box.inert = true;
  box.className = 'font-warm-up';
  // Painted, which a hidden or off-screen element would not be, but at an
  // opacity that leaves no trace on screen, and out of the pointer's way.
  // Each font's block starts at the top left, over the others, so that all of
  // them lie inside the window and are painted.
  box.style.cssText =
    'position:fixed;inset:0;opacity:0.001;pointer-events:none;z-index:2147483647;overflow:hidden;contain:strict';
  for (const font of fonts) {
    const block = doc.createElement('div');
    block.style.cssText = 'position:absolute;inset:0;overflow-wrap:anywhere';
    block.style.font = font;
    block.textContent = text;
    box.appendChild(block);
  }
  doc.body.appendChild(box);
  // Laid out now, in this idle moment, rather than in the next frame.
  void box.offsetHeight;
  let frames = 0;
  const next = (): void => {
    frames += 1;
    if (frames > FRAMES_SHOWN) box.remove();
    else requestAnimationFrame(next);
  };
  requestAnimationFrame(next);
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
