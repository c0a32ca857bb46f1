// The cards of the record list. A list of thousands of records must cost no
// more to page, select, scroll or search than a list of twenty, so only the
// cards in the list's view (and a few either side) are in the page: every card
// is as tall as the next, and the list's box keeps the height of all of them,
// so the scroll bar and the scroll position stand as if every card were there.
import { memo, useCallback, useLayoutEffect, useRef, useState, type FocusEvent, type ReactNode } from 'react';
import { flushSync } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { formatLocalDate } from '../dates/localDates';
import { LineIcon } from '../icons/LineIcon';
import { currentUiLocale } from '../i18n';
import type { ChartRecord } from './chartRecord';
import { relativeTimeLabel } from './recordFilters';

type Translate = ReturnType<typeof useTranslation<'desktop'>>['t'];

interface RecordCardProps {
  record: ChartRecord;
  /** The list's texts and language, read once for all its cards (each card subscribing to them costs a keystroke dearly). */
  t: Translate;
  language: string;
  uiLocale: string;
  selected: boolean;
  onSelect: (id: string) => void;
  index: number;
  total: number;
  top: number;
}

// A card draws again only when its record, its place, its selection or the
// language changes: a selection redraws two cards, however many are listed.
const RecordCard = memo(function RecordCard({ record, t, language, uiLocale, selected, onSelect, index, total, top }: RecordCardProps) {
  return (
    <div
      role="listitem"
      className="record-card-item"
      data-record={record.id}
      aria-setsize={total}
      aria-posinset={index + 1}
      style={{ top }}
    >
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
            <time>{relativeTimeLabel(record.updatedAt, uiLocale, Date.now())}</time>
          </span>
          <span className="record-card-meta">
            {record.gender === '女' ? t('gender.female') : t('gender.male')} ·{' '}
            {formatLocalDate(record.birthDate.slice(0, 10), language) || record.birthDate.slice(0, 10)}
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

/** The space between two cards (the list's gap). */
export const CARD_GAP = 6;
/** A card's height until one has been drawn and measured. */
export const CARD_HEIGHT_GUESS = 72;
/** The list's height until it has been laid out (a window 900 px high shows about ten cards). */
export const VIEW_HEIGHT_GUESS = 800;
/**
 * Cards drawn beyond each edge of the view: a wheel's step or a key's scroll
 * shows drawn cards, and tabbing from the last card in view finds the next.
 */
export const CARDS_BEYOND_VIEW = 4;

export interface CardRange {
  /** The first card in the page. */
  first: number;
  /** One past the last. */
  end: number;
}

/** The cards to have in the page for a list of `count` cards each `pitch` apart, scrolled to `scrollTop` of a view `viewHeight` high. */
export function cardsInView(count: number, pitch: number, scrollTop: number, viewHeight: number): CardRange {
  const top = Math.max(0, scrollTop);
  const first = Math.max(0, Math.min(count, Math.floor(top / pitch)) - CARDS_BEYOND_VIEW);
  const end = Math.min(count, Math.ceil((top + viewHeight) / pitch) + CARDS_BEYOND_VIEW);
  return { first, end: Math.max(first, end) };
}

/** Whether the cards of `range` show the same records in `after` as in `before` (a page added, a record edited or selected). */
export function sameCardsInRange(before: readonly ChartRecord[], after: readonly ChartRecord[], range: CardRange): boolean {
  for (let i = range.first; i < range.end; i++) {
    if (before[i]?.id !== after[i]?.id) return false;
  }
  return true;
}

/**
 * The list's scrolling box with the visible records as cards, of which only
 * those in its view are in the page (`children` follow the cards: the empty
 * list's note). A change of the list that changes the records in view (a
 * search, a filter) starts again at its top; one that keeps them (a further
 * page, an edit, a selection) keeps the scroll position. A card that has the
 * keyboard's focus stays in the page wherever the list is scrolled, so focus
 * is never lost to a scroll.
 */
export function RecordCards({
  records,
  selectedId,
  onSelect,
  children,
}: {
  records: readonly ChartRecord[];
  selectedId: string | null;
  onSelect: (id: string) => void;
  children?: ReactNode;
}) {
  const { t, i18n } = useTranslation('desktop');
  const language = i18n.language;
  const uiLocale = currentUiLocale(i18n);
  const listBox = useRef<HTMLDivElement>(null);
  const box = useRef<HTMLDivElement>(null);
  const [cardHeight, setCardHeight] = useState(CARD_HEIGHT_GUESS);
  const pitch = cardHeight + CARD_GAP;
  const [view, setView] = useState({ records, scrollTop: 0, height: VIEW_HEIGHT_GUESS, restarts: 0 });
  const [focusedId, setFocusedId] = useState<string | null>(null);

  let now = view;
  if (view.records !== records) {
    const before = cardsInView(view.records.length, pitch, view.scrollTop, view.height);
    now = sameCardsInRange(view.records, records, before)
      ? { ...view, records }
      : { ...view, records, scrollTop: 0, restarts: view.restarts + 1 };
    setView(now);
  }
  const range = cardsInView(records.length, pitch, now.scrollTop, now.height);

  // A list of other records shows from its top.
  useLayoutEffect(() => {
    if (now.restarts > 0 && listBox.current) listBox.current.scrollTop = 0;
  }, [now.restarts]);

  // The view follows the scroll position and the list's height; a scroll
  // that brings other cards into view draws them before the frame is painted.
  const pitchRef = useRef(pitch);
  const countRef = useRef(records.length);
  const rangeRef = useRef(range);
  useLayoutEffect(() => {
    pitchRef.current = pitch;
    countRef.current = records.length;
    rangeRef.current = range;
  });
  useLayoutEffect(() => {
    const list = listBox.current;
    if (!list) return undefined;
    const read = (sync: boolean) => {
      const height = list.clientHeight || VIEW_HEIGHT_GUESS;
      const scrollTop = list.scrollTop;
      const r = cardsInView(countRef.current, pitchRef.current, scrollTop, height);
      if (r.first === rangeRef.current.first && r.end === rangeRef.current.end) return;
      rangeRef.current = r;
      const update = () => setView((v) => ({ ...v, scrollTop, height }));
      if (sync) flushSync(update);
      else update();
    };
    read(false);
    const onScroll = () => read(true);
    list.addEventListener('scroll', onScroll, { passive: true });
    const resize = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(() => read(false));
    resize?.observe(list);
    return () => {
      list.removeEventListener('scroll', onScroll);
      resize?.disconnect();
    };
  }, []);

  const hasCards = records.length > 0;
  // Every card is as tall as the next (the style keeps each of its lines to
  // one): the height is read from a card drawn, after each change, so that a
  // change of language or of the fonts places the cards anew.
  useLayoutEffect(() => {
    const height = box.current?.querySelector<HTMLElement>('.record-card-item')?.offsetHeight ?? 0;
    if (height > 0 && height !== cardHeight) setCardHeight(height);
  }, [records, range.first, range.end, cardHeight, language]);

  const onFocus = useCallback((event: FocusEvent<HTMLDivElement>) => {
    const item = (event.target as HTMLElement).closest<HTMLElement>('.record-card-item');
    setFocusedId(item?.dataset.record ?? null);
  }, []);
  const onBlur = useCallback((event: FocusEvent<HTMLDivElement>) => {
    if (!box.current?.contains(event.relatedTarget as Node | null)) setFocusedId(null);
  }, []);

  const indices: number[] = [];
  for (let i = range.first; i < range.end; i++) indices.push(i);
  if (focusedId !== null) {
    const focused = records.findIndex((record) => record.id === focusedId);
    if (focused >= 0 && (focused < range.first || focused >= range.end)) {
      indices.push(focused);
      indices.sort((a, b) => a - b);
    }
  }
  const total = records.length;
  return (
    <div className="record-list" role="list" ref={listBox}>
      {hasCards ? (
        <div
          ref={box}
          className="record-card-window"
          role="presentation"
          style={{ height: total * pitch - CARD_GAP }}
          onFocus={onFocus}
          onBlur={onBlur}
        >
          {indices.map((index) => {
            const record = records[index]!;
            return (
              <RecordCard
                key={record.id}
                record={record}
                t={t}
                language={language}
                uiLocale={uiLocale}
                selected={record.id === selectedId}
                onSelect={onSelect}
                index={index}
                total={total}
                top={index * pitch}
              />
            );
          })}
        </div>
      ) : null}
      {children}
    </div>
  );
}
