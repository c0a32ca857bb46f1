// The window's text is set in the first of the named families of shell.css's
// font stack that the system has, else in its generic sans-serif. Where it has
// none of them (most Linux systems), WebKit still asks fontconfig for each
// named family at every size and weight the page uses, and misses each time:
// on the first screen that is most of the work before its first frame. There
// the stack is cut to the generic family it comes to anyway, so the text is
// drawn in the very font it was before.

/** The named families of the window's font stack, in its order (shell.css, `:root`). */
export const NAMED_SANS_FAMILIES: readonly string[] = ['PingFang SC', 'Hiragino Sans GB', 'Microsoft YaHei'];

/** Set on the root element when none of the named families is at hand: the stack is the generic family alone. */
export const GENERIC_SANS_ATTRIBUTE = 'data-generic-sans';

// Latin and CJK: a named family the system maps to a font with either sets it
// differently from the generic family.
const SAMPLE = 'mmmmmmmmmwwwwwlli 永字体';

type Measure = (font: string) => number;

/**
 * Whether any named family is at hand: the sample set in the whole stack is
 * not set as in its generic family alone. One size and weight is enough, and
 * the only font it loads is the generic family the first screen uses anyway.
 */
export function namedSansAtHand(measure: Measure): boolean {
  const stack = [...NAMED_SANS_FAMILIES.map((family) => `"${family}"`), 'sans-serif'].join(', ');
  return measure(`72px ${stack}`) !== measure('72px sans-serif');
}

/**
 * Marks the root element when none of the named families is at hand. Where
 * nothing can be measured the stack stays as written.
 */
export function settleSansStack(doc: Document = document): void {
  const context = doc.createElement('canvas').getContext('2d');
  if (!context) return;
  const measure: Measure = (font) => {
    context.font = font;
    return context.measureText(SAMPLE).width;
  };
  if (!namedSansAtHand(measure)) doc.documentElement.setAttribute(GENERIC_SANS_ATTRIBUTE, '');
}
