// The notes of the selected day: loaded when the day, the session or the
// language changes; only the answer of the latest load is applied. A failed
// load keeps the notes of the same day it had shown (never another day's).

import { useCallback, useEffect, useRef, useState } from 'react';
import { listCalendarNotes } from '../base/commands';
import { useFailureText } from '../base/failures/sessionFailure';
import { useSession } from '../base/session/session';
import { noteDayRange, type CalendarNoteData } from './notes';
import type { TextFn } from './text';

export interface DayNotesOptions {
  date: Date;
  dateKey: string;
  language: string;
  onNotify: (text: string) => void;
  tx: TextFn;
}

export function useDayNotes({ date, dateKey, language, onNotify, tx }: DayNotesOptions) {
  const { hasSession } = useSession();
  const [notes, setNotes] = useState<CalendarNoteData[]>([]);
  const [loading, setLoading] = useState(false);
  // Why the latest load failed (null when it did not): the card says so and
  // offers to load again instead of saying "no notes".
  const [failure, setFailure] = useState<{ reason: unknown } | null>(null);
  // The day whose notes are held.
  const shownDay = useRef<string | null>(null);
  const counter = useRef(0);
  const latest = useRef({ date, dateKey, hasSession, language, onNotify });
  latest.current = { date, dateKey, hasSession, language, onNotify };
  const failureText = useFailureText();
  const errorText = useCallback((failure: unknown, fallbackKey: string) => failureText(failure, tx(fallbackKey)), [failureText, tx]);

  const load = useCallback(
    async (showLoading = true): Promise<void> => {
      const ticket = ++counter.current;
      const { date: day, dateKey: key, hasSession: signedIn, language: locale, onNotify: notify } = latest.current;
      if (!signedIn) {
        setNotes([]);
        shownDay.current = null;
        setLoading(false);
        setFailure(null);
        return;
      }
      if (showLoading) setLoading(true);
      try {
        const answer = await listCalendarNotes({ ...noteDayRange(day), locale });
        if (ticket === counter.current) {
          setNotes(Array.isArray(answer) ? answer : []);
          shownDay.current = key;
          setFailure(null);
        }
      } catch (reason) {
        if (ticket === counter.current) {
          if (shownDay.current !== key) {
            setNotes([]);
            shownDay.current = null;
          }
          setFailure({ reason });
          notify(errorText(reason, 'almanac.notes.loadFailed'));
        }
      } finally {
        if (ticket === counter.current) setLoading(false);
      }
    },
    [errorText],
  );

  useEffect(() => {
    void load(true);
  }, [dateKey, hasSession, language, load]);

  return { notes, loading, failure, reload: load, errorText };
}
