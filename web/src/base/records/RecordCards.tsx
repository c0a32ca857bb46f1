// The cards of the record list. A list of thousands of records must cost no
// more to page, select, scroll or search than a list of twenty, so the cards
// are drawn in runs, and a change of the list is drawn a little at a time:
// what the user sees at once, the rest frame by frame.
import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { formatLocalDate } from '../dates/localDates';
import { LineIcon } from '../icons/LineIcon';
import { currentUiLocale } from '../i18n';
import type { ChartRecord } from './chartRecord';
import { relativeTimeLabel } from './recordFilters';

interface RecordCardProps {
  record: ChartRecord;
  selected: boolean;
  onSelect: (id: string) => void;
}

// A card draws again only when its record or its selection changes: a long
// list would otherwise redraw every card for each click and each page loaded.
const RecordCard = memo(function RecordCard({ record, selected, onSelect }: RecordCardProps) {
  const { t, i18n } = useTranslation('desktop');
  return (
    <div role="listitem" className="record-card-item">
    <button
      type="button"
      className={`record-card${selected ? ' selected' : ''}`}
      aria-pressed={selected}
      onClick={() => onSelect(record.id)}
    >
      <span className="record-avatar" aria-hidden="true">
        {Array.from(record.name)[0] ?? '—'}
      </span>
      <span className="record-card-body">
        <span className="record-card-title">
          <strong>{record.name}</strong>
          <time>{relativeTimeLabel(record.updatedAt, currentUiLocale(i18n), Date.now())}</time>
        </span>
        <span className="record-card-meta">
          {record.gender === '女' ? t('gender.female') : t('gender.male')} · {formatLocalDate(record.birthDate.slice(0, 10), i18n.language) || record.birthDate.slice(0, 10)}
        </span>
        <span className="record-card-tags">
          <span className={`record-state state-${record.status}`}>{t(`record.status.${record.status}`)}</span>
          {record.isDefault ? <span className="record-tag self">{t('record.self')}</span> : null}
          {record.tags.slice(0, 2).map((tag) => (
            <span key={tag} className="record-tag">
              {tag}
            </span>
          ))}
        </span>
      </span>
      <LineIcon name="chevron" size={14} className="record-card-chevron" />
    </button>
    </div>
  );
});

/** How many cards go into one run of the list. */
export const RECORD_CARD_RUN = 50;
/**
 * How many cards of a changed list are drawn in the frame of the change: more
 * than the list's height shows, and as many as a page loaded brings (with the
 * account's own record), so a further page is drawn whole at once.
 */
export const FIRST_CARDS_DRAWN = 24;
// Guessed heights until a run has been drawn once (then its own is kept).
const CARD_HEIGHT_GUESS = 72;
const CARD_GAP = 6;
// A frame's share of the drawing that follows: cards drawn (or dropped, four
// times as many) per step, grown or shrunk by the time the last step took.
const STEP_FIRST = 40;
const STEP_MIN = 10;
const STEP_MAX = 1000;
const STEP_FAST_MS = 4;
const STEP_SLOW_MS = 8;

/** One run of the list as drawn: its cards, and whether it is a leftover of an earlier list, hidden until redrawn. */
export interface DrawnRun {
  records: readonly ChartRecord[];
  stale: boolean;
}

function sameRecords(a: readonly ChartRecord[], b: readonly ChartRecord[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/** The list cut into runs of RECORD_CARD_RUN cards. */
export function cutIntoRuns(records: readonly ChartRecord[]): ChartRecord[][] {
  const runs: ChartRecord[][] = [];
  for (let at = 0; at < records.length; at += RECORD_CARD_RUN) runs.push(records.slice(at, at + RECORD_CARD_RUN));
  return runs;
}

/** How many leading cards of `runs` are drawn as they stand in `drawn` (cards drawn and not stale). */
export function cardsAlreadyDrawn(drawn: readonly DrawnRun[], runs: readonly (readonly ChartRecord[])[]): number {
  let count = 0;
  for (let i = 0; i < runs.length && i < drawn.length; i++) {
    const shown = drawn[i]!;
    if (shown.stale) return count;
    const run = runs[i]!;
    const n = Math.min(shown.records.length, run.length);
    for (let k = 0; k < n; k++) {
      if (shown.records[k] !== run[k]) return count + k;
    }
    count += n;
    if (n < run.length) return count;
  }
  return count;
}

/**
 * The runs to draw: the first `count` cards of the list in their runs; past
 * them, the runs drawn before, hidden, until the drawing reaches them; of the
 * runs drawn before beyond the list's end, the first `kept` stay (hidden) so
 * that they are dropped a few at a time.
 */
export function runsToDraw(
  drawn: readonly DrawnRun[],
  runs: readonly (readonly ChartRecord[])[],
  count: number,
  kept: number,
): DrawnRun[] {
  const out: DrawnRun[] = [];
  const slots = Math.max(runs.length, Math.min(drawn.length, kept));
  for (let i = 0; i < slots; i++) {
    const start = i * RECORD_CARD_RUN;
    const run = runs[i];
    if (run && start < count) {
      const records = count >= start + run.length ? run : run.slice(0, count - start);
      const before = drawn[i];
      // The same cards keep the array they were drawn with, so the run's memo holds.
      out.push(before && !before.stale && sameRecords(before.records, records) ? before : { records, stale: false });
    } else if (i < drawn.length) {
      const before = drawn[i]!;
      out.push(before.stale ? before : { records: before.records, stale: true });
    } else {
      // Neither drawn nor due yet, and so are the runs after it.
      break;
    }
  }
  return out;
}

interface CardRunProps {
  run: DrawnRun;
  /** The selected record's id when it is in this run, else null. */
  selectedId: string | null;
  onSelect: (id: string) => void;
}

// The cards in runs of RECORD_CARD_RUN: a click or a further page draws again
// only the runs it changes, and the window lays out and paints only the runs
// in view (a run out of view is skipped whole), so neither costs more with
// thousands of records listed than with ten. A leftover run stays hidden.
const CardRun = memo(function CardRun({ run, selectedId, onSelect }: CardRunProps) {
  const { records } = run;
  const guess = records.length * CARD_HEIGHT_GUESS + (records.length - 1) * CARD_GAP;
  return (
    <div
      className="record-card-run"
      role="presentation"
      hidden={run.stale}
      style={{ containIntrinsicSize: `auto ${guess}px` }}
    >
      {records.map((record) => (
        <RecordCard key={record.id} record={record} selected={record.id === selectedId} onSelect={onSelect} />
      ))}
    </div>
  );
});

interface Drawing {
  /** The list the drawing is for. */
  runs: readonly (readonly ChartRecord[])[];
  /** How many of its cards are drawn. */
  count: number;
  /** How many runs of an earlier, longer list are kept for now. */
  kept: number;
}

/**
 * The visible records as cards. A change of the list (a keystroke in the
 * search, a filter) draws at once the cards it leaves in place and the next
 * FIRST_CARDS_DRAWN, which fill the list's height; the rest are drawn, and the
 * leftovers of the list before dropped, a frame's share at a time, so the
 * window answers the next keystroke however many records are listed.
 */
export function RecordCards({
  records,
  selectedId,
  onSelect,
}: {
  records: readonly ChartRecord[];
  selectedId: string | null;
  onSelect: (id: string) => void;
}) {
  const runs = useMemo(() => cutIntoRuns(records), [records]);
  // What the window shows: the runs as last drawn.
  const shown = useRef<readonly DrawnRun[]>([]);
  const [drawing, setDrawing] = useState<Drawing>(() => ({ runs, count: FIRST_CARDS_DRAWN, kept: 0 }));
  let current = drawing;
  if (drawing.runs !== runs) {
    current = { runs, count: cardsAlreadyDrawn(shown.current, runs) + FIRST_CARDS_DRAWN, kept: shown.current.length };
    setDrawing(current);
  }
  const drawn = runsToDraw(shown.current, runs, current.count, current.kept);
  useLayoutEffect(() => {
    shown.current = drawn;
  });

  // The rest of the drawing, a step each frame; a step that took long makes the next one smaller.
  const step = useRef(STEP_FIRST);
  const total = records.length;
  const unfinished = current.count < total || drawn.length > runs.length;
  useEffect(() => {
    if (!unfinished) return undefined;
    const frame = requestAnimationFrame(() => {
      const started = performance.now();
      flushSync(() =>
        setDrawing((now) => {
          if (now.runs !== runs) return now;
          if (now.count < total) return { ...now, count: now.count + step.current };
          const dropped = Math.max(1, Math.ceil((4 * step.current) / RECORD_CARD_RUN));
          return { ...now, kept: Math.max(runs.length, Math.min(now.kept, shown.current.length) - dropped) };
        }),
      );
      const took = performance.now() - started;
      if (took < STEP_FAST_MS) step.current = Math.min(STEP_MAX, step.current * 2);
      else if (took > STEP_SLOW_MS) step.current = Math.max(STEP_MIN, Math.floor(step.current / 2));
    });
    return () => cancelAnimationFrame(frame);
  });

  let selectedRun = -1;
  if (selectedId !== null) {
    selectedRun = drawn.findIndex((run) => !run.stale && run.records.some((record) => record.id === selectedId));
  }
  return (
    <>
      {drawn.map((run, index) => (
        <CardRun key={index} run={run} selectedId={index === selectedRun ? selectedId : null} onSelect={onSelect} />
      ))}
    </>
  );
}
