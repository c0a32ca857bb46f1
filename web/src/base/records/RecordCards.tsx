// The cards of the record list. A list of thousands of records must cost no
// more to page, select, scroll or search than a list of twenty, so only the
// cards in the list's view (and a few either side) are in the page: every card
// is as tall as the next, and the list's box keeps the height of all of them,
// so the scroll bar and the scroll position stand as if every card were there.
import { memo, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { formatLocalDate } from '../dates/localDates';
import { LineIcon } from '../icons/LineIcon';
import { currentUiLocale } from '../i18n';
import { WindowedList } from '../lists/WindowedList';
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
}

// A card draws again only when its record, its selection or the
// language changes: a selection redraws two cards, however many are listed.
const RecordCard = memo(function RecordCard({ record, t, language, uiLocale, selected, onSelect }: RecordCardProps) {
  return (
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
  );
});

/** The space between two cards (the list's gap). */
export const CARD_GAP = 6;
/** A card's height until one has been drawn and measured. */
export const CARD_HEIGHT_GUESS = 72;

/**
 * The list's scrolling box with the visible records as cards, of which only
 * those in its view are in the page (`children` follow the cards: the empty
 * list's note). A change of the list that changes the records in view (a
 * search, a filter) starts again at its top; one that keeps them (a further
 * page, an edit, a selection) keeps the scroll position.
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
  return (
    <WindowedList
      items={records}
      keyOf={recordKey}
      draw={(record) => (
        <RecordCard
          record={record}
          t={t}
          language={language}
          uiLocale={uiLocale}
          selected={record.id === selectedId}
          onSelect={onSelect}
        />
      )}
      className="record-list"
      windowClassName="record-card-window"
      itemClassName="record-card-item"
      itemHeightGuess={CARD_HEIGHT_GUESS}
      gap={CARD_GAP}
      ownScroll
    >
      {children}
    </WindowedList>
  );
}

const recordKey = (record: ChartRecord) => record.id;
