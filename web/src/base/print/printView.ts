// The print view: the body names the view being printed, a page rule gives
// the paper, and the shell is asked to print. The view ends on the first
// afterprint, pointer press or key press once armed, or after 30 minutes.
import { useCallback, useEffect, useRef } from 'react';
import { printWebview } from '../commands';
import { failureMessage } from '../failures/failureMessage';

export const PRINT_PAGE_STYLE_ID = 'pirl-print-page-style';
export const PRINT_ARMING_DELAY_MS = 750;
export const PRINT_LATEST_END_MS = 1_800_000;

const REPORT_PAGE_RULE = '@page { size: A4 portrait; margin: 12mm 14mm; }';
const CHART_PAGE_RULE = '@page { size: A4 landscape; margin: 9mm; }';

export function isReportView(view: string): boolean {
  return view.endsWith('-report');
}

export interface PrintViewOptions {
  onClear?: () => void;
}

let generation = 0;
let currentClear: (() => void) | null = null;

function nextFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()));
}

function removeMarks(): void {
  document.body.removeAttribute('data-print-view');
  document.getElementById(PRINT_PAGE_STYLE_ID)?.remove();
}

function installPageStyle(view: string): void {
  const found = document.getElementById(PRINT_PAGE_STYLE_ID);
  const style = found instanceof HTMLStyleElement ? found : document.createElement('style');
  style.id = PRINT_PAGE_STYLE_ID;
  style.media = 'print';
  style.textContent = isReportView(view) ? REPORT_PAGE_RULE : CHART_PAGE_RULE;
  if (!style.isConnected) document.head.appendChild(style);
}

export async function startPrintView(view: string, options: PrintViewOptions = {}): Promise<void> {
  currentClear?.();
  generation += 1;
  const mine = generation;

  document.body.setAttribute('data-print-view', view);
  installPageStyle(view);

  let ran = false;
  let armed = false;
  let armTimer: ReturnType<typeof setTimeout> | undefined;
  let endTimer: ReturnType<typeof setTimeout> | undefined;
  const onEvent = (): void => {
    if (armed) clear();
  };
  const clear = (): void => {
    if (ran || mine !== generation) return;
    ran = true;
    clearTimeout(armTimer);
    clearTimeout(endTimer);
    window.removeEventListener('afterprint', onEvent);
    window.removeEventListener('pointerdown', onEvent, true);
    window.removeEventListener('keydown', onEvent, true);
    if (currentClear === clear) currentClear = null;
    if (document.body.getAttribute('data-print-view') === view) removeMarks();
    options.onClear?.();
  };
  currentClear = clear;
  window.addEventListener('afterprint', onEvent);
  window.addEventListener('pointerdown', onEvent, true);
  window.addEventListener('keydown', onEvent, true);

  try {
    await nextFrame();
    await nextFrame();
    await printWebview(isReportView(view) ? 'portrait' : 'landscape');
  } catch (failure) {
    clear();
    throw failure;
  }
  if (ran) return;
  armTimer = setTimeout(() => {
    armed = true;
  }, PRINT_ARMING_DELAY_MS);
  endTimer = setTimeout(clear, PRINT_LATEST_END_MS);
}

/**
 * What the window says when printing fails: the print action's sentence with
 * the failure's kind (printing unavailable, the desktop app needed), in the
 * window's language. `t` reads the desktop texts.
 */
export function printFailureMessage(failure: unknown, t: (key: string) => string): string {
  return failureMessage(failure, t('canvas.printFailed'), { local: true });
}

export function cancelPrintView(view: string): void {
  if (document.body.getAttribute('data-print-view') !== view) return;
  if (currentClear) currentClear();
  else removeMarks();
}

/**
 * The print action of a view, and Ctrl+P (Meta+P) while `enabled`. A report
 * view, which is drawn over a chart, takes the key first (in the capture
 * phase) and no other listener of the page sees it; a chart view listens
 * after everyone else and leaves a key press someone has already claimed. So
 * the key prints the report being read, else the chart under it.
 * `onPrinting` hears true when printing starts and false when the print view
 * ends or fails.
 */
export function usePrintShortcut(
  view: string,
  enabled: boolean,
  onFailure?: (failure: unknown) => void,
  onPrinting?: (printing: boolean) => void,
): () => void {
  const latest = useRef({ onFailure, onPrinting });
  latest.current = { onFailure, onPrinting };

  const print = useCallback(() => {
    latest.current.onPrinting?.(true);
    startPrintView(view, { onClear: () => latest.current.onPrinting?.(false) }).catch((failure: unknown) => {
      latest.current.onPrinting?.(false);
      latest.current.onFailure?.(failure);
    });
  }, [view]);

  useEffect(() => {
    if (!enabled) return undefined;
    const first = isReportView(view);
    const onKey = (event: KeyboardEvent): void => {
      if (!(event.ctrlKey || event.metaKey) || event.key.toLowerCase() !== 'p') return;
      if (!first && event.defaultPrevented) return;
      event.preventDefault();
      if (first) event.stopImmediatePropagation();
      print();
    };
    window.addEventListener('keydown', onKey, first);
    return () => {
      window.removeEventListener('keydown', onKey, first);
      cancelPrintView(view);
    };
  }, [enabled, print, view]);

  return print;
}
