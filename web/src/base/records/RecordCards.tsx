// The cards of the record list. A list of thousands of records must cost no
// more to page, select, scroll or search than a list of twenty, so the cards
// are drawn in runs, and a change of the list is drawn a little at a time:
// what the user sees at once, the rest frame by frame.
import { memo, useEffect, useMemo, useRef, useState } from 'react';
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
 * than the list's height shows (about ten cards in a window 900 px high).
 */
export const FIRST_CARDS_DRAWN = 16;
/** As many cards as a page loaded brings (with the account's own record): a further page is drawn whole at once. */
const PAGE_CARDS = 24;
/** A list of at most this many cards is drawn whole at once, and taken out at once. */
export const SHORT_LIST = 2 * RECORD_CARD_RUN;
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
// Two frames apart: the window missed one.
const FRAME_LATE_MS = 34;

function sameRecords(a: readonly ChartRecord[], b: readonly ChartRecord[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

type Runs = readonly (readonly ChartRecord[])[];

/** The list cut into runs of RECORD_CARD_RUN cards. */
export function cutIntoRuns(records: readonly ChartRecord[]): ChartRecord[][] {
  const runs: ChartRecord[][] = [];
  for (let at = 0; at < records.length; at += RECORD_CARD_RUN) runs.push(records.slice(at, at + RECORD_CARD_RUN));
  return runs;
}

/** The runs of the first `count` cards of `runs`, the last one cut short where `count` ends in it. */
export function firstCards(runs: Runs, count: number): (readonly ChartRecord[])[] {
  const out: (readonly ChartRecord[])[] = [];
  for (let i = 0; i < runs.length && i * RECORD_CARD_RUN < count; i++) {
    const run = runs[i]!;
    const room = count - i * RECORD_CARD_RUN;
    out.push(room >= run.length ? run : run.slice(0, room));
  }
  return out;
}

/** How many leading cards of `runs` stand as they are in `drawn`. */
export function cardsAlreadyDrawn(drawn: Runs, runs: Runs): number {
  let count = 0;
  for (let i = 0; i < runs.length && i < drawn.length; i++) {
    const shown = drawn[i]!;
    const run = runs[i]!;
    const n = Math.min(shown.length, run.length);
    for (let k = 0; k < n; k++) {
      if (shown[k] !== run[k]) return count + k;
    }
    count += n;
    if (n < run.length || n < shown.length) return count;
  }
  return count;
}

interface CardRunProps {
  records: readonly ChartRecord[];
  /** The selected record's id when it is in this run, else null. */
  selectedId: string | null;
  onSelect: (id: string) => void;
}

// The cards in runs of RECORD_CARD_RUN: a click or a further page draws again
// only the runs it changes, and the window lays out and paints only the runs
// in view (a run out of view is skipped whole), so neither costs more with
// thousands of records listed than with ten.
const CardRun = memo(
  function CardRun({ records, selectedId, onSelect }: CardRunProps) {
    const guess = records.length * CARD_HEIGHT_GUESS + (records.length - 1) * CARD_GAP;
    return (
      <div className="record-card-run" role="presentation" style={{ containIntrinsicSize: `auto ${guess}px` }}>
        {records.map((record) => (
          <RecordCard key={record.id} record={record} selected={record.id === selectedId} onSelect={onSelect} />
        ))}
      </div>
    );
  },
  (before, after) =>
    before.selectedId === after.selectedId && before.onSelect === after.onSelect && sameRecords(before.records, after.records),
);

/** The cards drawn for one list: its runs and how many of its cards are drawn so far. */
interface Generation {
  id: number;
  runs: Runs;
  count: number;
}

/** The cards of an earlier list, hidden, of which the first `kept` runs are still in the page. */
interface Leftover {
  id: number;
  runs: Runs;
  kept: number;
}

interface Drawing {
  current: Generation;
  leftovers: readonly Leftover[];
}

/**
 * The drawing for a new list. A list that keeps every card drawn in its place
 * (a further page, a selection) goes on in the same cards, drawing the next
 * page's worth at once. Any other (a keystroke in the search, a filter)
 * draws its first FIRST_CARDS_DRAWN cards anew, and the cards drawn before
 * stay in the page, hidden, to be taken out a few at a time: taking thousands
 * of cards out of the page at once costs the window a second.
 */
export function redraw(drawing: Drawing, runs: Runs): Drawing {
  const { current } = drawing;
  const drawn = firstCards(current.runs, current.count);
  const drawnCount = drawn.reduce((n, run) => n + run.length, 0);
  const total = runs.reduce((n, run) => n + run.length, 0);
  const kept = cardsAlreadyDrawn(drawn, runs);
  // A short list is drawn whole at once.
  const first = (from: number, more: number) => (total <= SHORT_LIST ? total : from + more);
  if (drawnCount > 0 && kept >= drawnCount) {
    return { current: { id: current.id, runs, count: first(kept, Math.max(FIRST_CARDS_DRAWN, PAGE_CARDS)) }, leftovers: drawing.leftovers };
  }
  // As few cards as a short list are taken out at once.
  const leftovers =
    drawnCount > SHORT_LIST ? [...drawing.leftovers, { id: current.id, runs: drawn, kept: drawn.length }] : drawing.leftovers;
  return { current: { id: current.id + 1, runs, count: first(0, FIRST_CARDS_DRAWN) }, leftovers };
}

/** One step of the drawing: `cards` more cards drawn, or, once all are, a few runs of the leftovers taken out. */
export function drawStep(drawing: Drawing, cards: number): Drawing {
  const { current, leftovers } = drawing;
  const total = current.runs.reduce((n, run) => n + run.length, 0);
  if (current.count < total) return { current: { ...current, count: current.count + cards }, leftovers };
  if (leftovers.length === 0) return drawing;
  // Taking a card out costs about a quarter of drawing one.
  let runsOut = Math.max(1, Math.ceil((4 * cards) / RECORD_CARD_RUN));
  const next = [...leftovers];
  while (runsOut > 0 && next.length > 0) {
    const first = next[0]!;
    const out = Math.min(runsOut, first.kept);
    runsOut -= out;
    if (out === first.kept) next.shift();
    else next[0] = { ...first, kept: first.kept - out };
  }
  return { current, leftovers: next };
}

export function drawingDone(drawing: Drawing): boolean {
  const total = drawing.current.runs.reduce((n, run) => n + run.length, 0);
  return drawing.current.count >= total && drawing.leftovers.length === 0;
}

/**
 * The visible records as cards. A change of the list draws at once what fills
 * the list's height (see `redraw`); the rest is drawn, and the cards of the
 * lists before taken out, a frame's share at a time, so the window answers
 * the next keystroke however many records are listed.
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
  const [drawing, setDrawing] = useState<{ for: Runs; drawing: Drawing }>(() => ({
    for: runs,
    drawing: redraw({ current: { id: 0, runs: [], count: 0 }, leftovers: [] }, runs),
  }));
  let now = drawing.drawing;
  if (drawing.for !== runs) {
    now = redraw(drawing.drawing, runs);
    setDrawing({ for: runs, drawing: now });
  }

  // The rest of the drawing, a step each frame. A step that took long, or a
  // frame that came late after the last step (the window's own style, layout
  // and paint of its cards), makes the next one smaller.
  const step = useRef(STEP_FIRST);
  const lastStep = useRef(0);
  // The frame that shows a change of the list carries no step of its own: a
  // keystroke's result comes first, the rest from the frame after.
  const changedAt = useRef<Runs | null>(null);
  const done = drawingDone(now);
  useEffect(() => {
    const changed = changedAt.current !== runs;
    changedAt.current = runs;
    if (changed) lastStep.current = 0;
    if (done) {
      lastStep.current = 0;
      return undefined;
    }
    let frame = 0;
    const drawStepNow = (at: number) => {
      const late = lastStep.current > 0 && at - lastStep.current > FRAME_LATE_MS;
      const started = performance.now();
      flushSync(() =>
        setDrawing((last) => (last.for === runs ? { for: runs, drawing: drawStep(last.drawing, step.current) } : last)),
      );
      const took = performance.now() - started;
      if (late || took > STEP_SLOW_MS) step.current = Math.max(STEP_MIN, Math.floor(step.current / 2));
      else if (took < STEP_FAST_MS) step.current = Math.min(STEP_MAX, step.current * 2);
      lastStep.current = at;
    };
    frame = requestAnimationFrame(changed ? () => (frame = requestAnimationFrame(drawStepNow)) : drawStepNow);
    return () => cancelAnimationFrame(frame);
  });

  const fresh = firstCards(now.current.runs, now.current.count);
  const selectedRun = selectedId === null ? -1 : fresh.findIndex((run) => run.some((record) => record.id === selectedId));
  // The lists' containers keep their place in the page (moving one would take
  // its cards out and put them back): the current one is drawn first by its
  // order in the list, after the leftovers in the page. One keyed array, so
  // that the list shown before stays the same element as it turns leftover.
  return [
    ...now.leftovers.map((leftover) => (
      <div key={leftover.id} className="record-card-runs leftover" role="presentation" aria-hidden="true">
        {leftover.runs.slice(0, leftover.kept).map((run, index) => (
          <CardRun key={index} records={run} selectedId={null} onSelect={onSelect} />
        ))}
      </div>
    )),
    <div key={now.current.id} className="record-card-runs" role="presentation">
      {fresh.map((run, index) => (
        <CardRun key={index} records={run} selectedId={index === selectedRun ? selectedId : null} onSelect={onSelect} />
      ))}
    </div>,
  ];
}
