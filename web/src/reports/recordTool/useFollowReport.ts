// Following the open record while the server writes its report: its record
// (or, for the tools that report progress, its progress) is read at the
// family's cadence until the report is no longer being written. A read that
// fails is tried again after a longer wait; a lost session stops following
// and is ended in the frame.
import { useRef } from 'react';
import { sessionFailure } from '../../base/failures/sessionFailure';
import { useSession } from '../../base/session/session';
import { useReportPolling, type ReportPollAnswer } from '../useReportPolling';
import { isWriting, type ReportRecord } from './model';

/** What a report's progress answer tells. */
export interface ProgressAnswer {
  status: number;
  progress: number;
}

/**
 * Following a report by its progress rather than by the record: the progress
 * is asked for until the status is final or `maxPolls` polls have run, and
 * the record is read once at the end.
 */
export interface ProgressFollow<R, P extends ProgressAnswer> {
  ask: (recordId: number, locale: string) => Promise<P | undefined>;
  /** The record as the progress answer leaves it. */
  apply: (record: R, answer: P) => R;
  maxPolls: number;
  /** Whether following ends at this status. */
  isFinal: (status: number) => boolean;
}

export interface FollowRules<R> {
  /** The wait before the first read, after every answer while writing, and after a failed read. */
  firstMs: number;
  intervalMs: number;
  retryMs: number;
  /** Follows the progress instead of the record. */
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  progress?: ProgressFollow<R, any>;
}

export interface FollowOptions<R> {
  /** The id of the record being followed; null for none. */
  following: number | null;
  locale: string;
  rules: FollowRules<R>;
  read: (id: number) => Promise<R | undefined>;
  openNow: () => R | null;
  put: (record: R) => void;
  setOpen: (record: R) => void;
  setProgress: (percent: number) => void;
  isDone: (status: number) => boolean;
  /** A read of the record or its progress failed (it is tried again). */
  onFailed: (failure: unknown) => void;
  /** The last read of a record whose progress came to its end failed. */
  onFailedRead: (failure: unknown) => void;
  /** The record followed is done. */
  onReady: () => void;
}

type Answer<R> = R | ProgressAnswer | undefined;

export function useFollowReport<R extends ReportRecord>(options: FollowOptions<R>): void {
  const latest = useRef(options);
  latest.current = options;
  const { expireSession } = useSession();
  const polls = useRef(0);

  // The written report of a record whose progress reached its end; `quiet`
  // leaves a failure unshown (the last read after the poll cap).
  const readFinished = (id: number, quiet: boolean) => {
    latest.current.read(id).then(
      (answer) => {
        if (answer !== undefined) latest.current.put(answer);
      },
      (failure: unknown) => {
        if (!quiet) latest.current.onFailedRead(failure);
      },
    );
  };

  const { following, locale } = options;
  useReportPolling<number, Answer<R>>({
    key: following === null ? null : String(following),
    restartWith: locale,
    targets: (key) => {
      polls.current = 0;
      return [Number(key)];
    },
    ask: (id) => {
      polls.current += 1;
      const progress = latest.current.rules.progress;
      return progress === undefined ? latest.current.read(id) : progress.ask(id, latest.current.locale);
    },
    onPass: ([answer]) => {
      const o = latest.current;
      const result = answer?.result;
      if (answer === undefined || result === undefined) return;
      if (result.status === 'rejected') {
        if (sessionFailure(result.reason) !== 'signedOut') o.onFailed(result.reason);
        return;
      }
      if (result.value === undefined) return;
      const progress = o.rules.progress;
      if (progress === undefined) {
        const record = result.value as R;
        o.put(record);
        if (o.isDone(record.status)) o.onReady();
        return;
      }
      const step = result.value as ProgressAnswer;
      const current = o.openNow();
      if (current === null || current.id !== answer.target) return;
      o.setProgress(step.progress);
      o.put(progress.apply(current, step));
      if (progress.isFinal(step.status)) readFinished(current.id, false);
    },
    cadence: {
      firstMs: options.rules.firstMs,
      nextMs: (answers: readonly ReportPollAnswer<number, Answer<R>>[]) => {
        const o = latest.current;
        const answer = answers[0];
        const result = answer?.result;
        if (answer === undefined || result === undefined) return null;
        const progress = o.rules.progress;
        if (result.status === 'rejected') {
          if (sessionFailure(result.reason) === 'signedOut') {
            expireSession();
            return null;
          }
          if (progress === undefined) return o.rules.retryMs;
        } else {
          if (result.value === undefined || !isWriting(result.value.status)) return null;
          if (progress === undefined) return o.rules.intervalMs;
        }
        if (polls.current >= progress.maxPolls) {
          readFinished(answer.target, true);
          return null;
        }
        return o.rules.intervalMs;
      },
    },
  });
}
