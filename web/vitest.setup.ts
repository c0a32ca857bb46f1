// Shared test set-up. Tests that need a DOM opt in with
// `// @vitest-environment jsdom` at the top of the file.
//
// Test files share their worker (and the DOM tests one page) rather than
// each paying for a fresh process and a fresh page. Each file still starts
// from fresh modules of its own, and leaves behind no timers, stubs, spies,
// nodes, page attributes or stored values for the next.
import { afterAll, afterEach, vi } from 'vitest';

vi.resetModules();
afterAll(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.unstubAllEnvs();
  vi.restoreAllMocks();
});

if (typeof document !== 'undefined') {
  // waitFor and findBy* wait for a condition; their deadline is only a safety
  // net, set well above what a busy machine needs to load a lazy chunk (the
  // library's default of one second is not) and below the test time-out, so a
  // condition that never comes still fails with its own message.
  const { configure } = await import('@testing-library/dom');
  configure({ asyncUtilTimeout: 15_000 });
  // jsdom draws its animation frames from one interval timer, started when
  // the first frame is asked for; a frame asked for under fake timers leaves
  // that timer on the fake clock, and no frame comes again in the page. The
  // page's frames are therefore plain timers, looked up when asked for (fake
  // timers still govern them while installed).
  const frame = (callback: FrameRequestCallback): number =>
    setTimeout(() => callback(performance.now()), 16) as unknown as number;
  const cancelFrame = (handle: number): void => clearTimeout(handle);
  for (const scope of new Set<typeof globalThis>([globalThis, window as unknown as typeof globalThis])) {
    scope.requestAnimationFrame = frame;
    scope.cancelAnimationFrame = cancelFrame;
  }
  const { cleanup } = await import('@testing-library/react');
  const { stopAnsweringConfirms } = await import('./src/base/dialogs/testing');
  afterEach(() => cleanup());
  afterAll(() => {
    stopAnsweringConfirms();
    document.body.replaceChildren();
    for (const element of [document.documentElement, document.body]) {
      for (const { name } of [...element.attributes]) element.removeAttribute(name);
    }
    localStorage.clear();
    sessionStorage.clear();
  });
}
