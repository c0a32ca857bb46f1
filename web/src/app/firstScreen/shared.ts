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

type ClickWindow = { kestraneFirstScreenClicks?: { last: Element | null; stop: () => void } };

/**
 * Keeps the last button clicked on the first screen, before the front end has
 * taken it over and answers input: the click is made again once it does
 * (`takeFirstScreenClick`, `replayFirstScreenClick`), so a user who clicks
 * the rail at once is not ignored. Called by the first screen's script.
 */
export function keepFirstScreenClicks(root: HTMLElement): void {
  const kept: NonNullable<ClickWindow['kestraneFirstScreenClicks']> = { last: null, stop: () => undefined };
  const keep = (event: MouseEvent): void => {
    const target = event.target instanceof Element ? event.target.closest('button') : null;
    if (target && root.contains(target)) kept.last = target;
  };
  root.addEventListener('click', keep, true);
  kept.stop = () => root.removeEventListener('click', keep, true);
  (window as ClickWindow).kestraneFirstScreenClicks = kept;
}

let toReplay: Element | null = null;

/**
 * Stops keeping the first screen's clicks, just before the front end takes
 * the screen over (from then on its own handlers hear them), and holds the
 * last one kept for `replayFirstScreenClick`.
 */
export function takeFirstScreenClick(): void {
  const kept = (window as ClickWindow).kestraneFirstScreenClicks;
  if (!kept) return;
  kept.stop();
  toReplay = kept.last;
  delete (window as ClickWindow).kestraneFirstScreenClicks;
}

/** Once the front end has taken the first screen over: the click kept, made again on the same button. */
export function replayFirstScreenClick(): void {
  const button = toReplay;
  toReplay = null;
  if (!button) return;
  setTimeout(() => {
    if (button.isConnected) (button as HTMLElement).click();
  }, 0);
}
