// What the first screen's script and the front end agree on. Nothing heavier
// than this may be imported by the script, which runs before any module.

/**
 * Set on the root by the first screen's script, to the language it drew; the
 * front end takes that screen over and removes the mark once its own first
 * render is in the page.
 */
export const FIRST_SCREEN_ATTRIBUTE = 'data-first-screen';

/**
 * Where the first screens are kept: one per language and kind of host, since
 * the frame names its shortcuts by the host's modifier key (Ctrl+1 on Linux,
 * ⌘1 elsewhere) in its labels and tooltips.
 */
export function firstScreenKey(language: string, linuxHost: boolean): string {
  return `${language} ${linuxHost ? 'linux' : 'other'}`;
}

type ProbeWindow = { webkit?: { messageHandlers?: { kestraneProbe?: { postMessage(text: string): void } } } };

/**
 * Tells the start-up benchmark, once the frame that shows what was just put in
 * the page has been drawn (the turn after the next animation frame), that the
 * first screen is on show ('painted') or that the front end has drawn it and
 * answers input ('interactive'). The channel exists only in a benchmark run of
 * a build that carries the probe; everywhere else this only waits.
 */
export function afterNextFrame(then: () => void, announce?: 'painted' | 'interactive'): void {
  requestAnimationFrame(() =>
    setTimeout(() => {
      if (announce) (window as ProbeWindow).webkit?.messageHandlers?.kestraneProbe?.postMessage(announce);
      then();
    }, 0),
  );
}
