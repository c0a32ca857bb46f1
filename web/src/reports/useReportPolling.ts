// The one way the front end follows reports the server is still writing:
// every report being written is asked about in one pass, every five seconds,
// for as long as the set being followed stays the same. A pass still waiting
// for its answers when the next is due lets that one go. A follower with a
// cadence of its own (a first wait, then a wait chosen from each pass's
// answers) runs its passes one after another instead, with one timer pending.
import { useEffect, useRef } from 'react';

// Every wait between the passes of a report being followed, by who follows it.
/** Reports a panel lists (bazi, ziwei) and a divination tool's report: one pass every 5 s. */
export const REPORT_POLL_INTERVAL_MS = 5000;
/** The report archive: 6 s after each pass has answered. */
export const ARCHIVE_POLL_INTERVAL_MS = 6000;
/** A Lingji tool's open record: the first pass 1.2 s after the report is ordered or opened… */
export const LINGJI_POLL_FIRST_MS = 1200;
/** …then 4 s after each answer while it is still being written… */
export const LINGJI_POLL_INTERVAL_MS = 4000;
/** …and 7 s after a pass that failed. */
export const LINGJI_POLL_RETRY_MS = 7000;

export interface ReportPollAnswer<T, A> {
  target: T;
  result: PromiseSettledResult<A>;
}

export interface ReportPollingOptions<T, A> {
  /**
   * Names the reports being followed, null for none. Polling starts afresh
   * when it (or `restartWith`) changes and stops when it becomes null.
   */
  key: string | null;
  /** Any value whose change also starts polling afresh. */
  restartWith?: unknown;
  /** The reports named by `key`; read when polling starts. */
  targets: (key: string) => readonly T[];
  /** One report's state; the latest function is used on every pass. */
  ask: (target: T) => Promise<A>;
  /**
   * Each report's answer or failure of one pass, in the order of `targets`.
   * A failed report is simply asked about again next time, unless the caller
   * shows its failure. Not called once polling has stopped.
   */
  onPass: (answers: readonly ReportPollAnswer<T, A>[]) => void;
  /** The first pass runs at once (the default), or only one interval after polling starts. */
  immediate?: boolean;
  /** Waits of its own in place of the fixed interval; `immediate` is then not read. */
  cadence?: ReportPollCadence<T, A>;
}

export interface ReportPollCadence<T, A> {
  /** The wait before the first pass; 0 runs it at once. */
  firstMs: number;
  /** The wait before the next pass, chosen from this pass's answers; null ends the polling. */
  nextMs: (answers: readonly ReportPollAnswer<T, A>[]) => number | null;
}

export function useReportPolling<T, A>(options: ReportPollingOptions<T, A>): void {
  const { key, restartWith, immediate = true } = options;
  const paced = options.cadence !== undefined;
  const latest = useRef(options);
  latest.current = options;

  useEffect(() => {
    if (key === null) return undefined;
    const targets = latest.current.targets(key);
    if (targets.length === 0) return undefined;
    let live = true;
    if (paced) {
      return followAtCadence(targets, latest, () => live, () => {
        live = false;
      });
    }
    let running = false;
    const pass = async () => {
      if (running) return;
      running = true;
      const settled = await Promise.allSettled(targets.map((target) => latest.current.ask(target)));
      running = false;
      if (!live) return;
      latest.current.onPass(settled.map((result, i) => ({ target: targets[i]!, result })));
    };
    if (immediate) void pass();
    const timer = setInterval(() => void pass(), REPORT_POLL_INTERVAL_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [key, restartWith, immediate, paced]);
}

/** Chained passes: a wait, a pass, its answers, and the wait they choose. */
function followAtCadence<T, A>(
  targets: readonly T[],
  latest: { current: ReportPollingOptions<T, A> },
  isLive: () => boolean,
  end: () => void,
): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const wait = (ms: number) => {
    timer = setTimeout(() => void pass(), ms);
  };
  const pass = async () => {
    timer = undefined;
    const settled = await Promise.allSettled(targets.map((target) => latest.current.ask(target)));
    if (!isLive()) return;
    const answers = settled.map((result, i) => ({ target: targets[i]!, result }));
    latest.current.onPass(answers);
    if (!isLive()) return;
    const next = latest.current.cadence?.nextMs(answers) ?? null;
    if (next !== null) wait(next);
  };
  const first = latest.current.cadence!.firstMs;
  if (first <= 0) void pass();
  else wait(first);
  return () => {
    end();
    clearTimeout(timer);
  };
}
