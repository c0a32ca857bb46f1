// What the three academy views share: the language and host they load with,
// the category list, the search field, the header, the library column with
// its filters, list and state line, the reader's empty state and a failed
// load's place.
import { useEffect, useState, type FormEvent, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { isDesktopHost } from '../base/commands';
import { LineIcon } from '../base/icons/LineIcon';
import { normalizeUiLocale, type UiLocale } from '../base/i18n';
import { ListFailure } from '../base/failures/ListFailure';
import type { PagedList } from '../base/hooks/usePagedList';

export const SEARCH_LIMIT = 100;

export function useAcademyTexts() {
  const { t, i18n } = useTranslation(['desktop', 'academy', 'news']);
  const locale: UiLocale = normalizeUiLocale(i18n.resolvedLanguage ?? i18n.language);
  const text = (key: string, options?: Record<string, unknown>) => t(key, options) as string;
  return { t: text, locale, host: isDesktopHost() };
}

/** The view's categories: loaded when it appears and again for a new language; a failure leaves none. */
export function useCategories<C>(load: (locale: string) => Promise<C[] | undefined>, locale: string, host: boolean): C[] {
  const [categories, setCategories] = useState<C[]>([]);
  useEffect(() => {
    let current = true;
    setCategories([]);
    if (!host) return undefined;
    load(locale).then(
      (answer) => {
        if (current) setCategories(answer ?? []);
      },
      () => {
        if (current) setCategories([]);
      },
    );
    return () => {
      current = false;
    };
    // `load` is one of the command wrappers, the same on every render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [locale, host]);
  return categories;
}

/** The search field's draft and the applied keyword: trimmed and cut to 100 UTF-16 code units on submit. */
export function useSearch() {
  const [draft, setDraft] = useState('');
  const [keyword, setKeyword] = useState('');
  const submit = (event?: FormEvent) => {
    event?.preventDefault();
    const next = draft.trim().slice(0, SEARCH_LIMIT);
    setKeyword((applied) => (applied === next ? applied : next));
  };
  return { draft, setDraft, keyword, submit };
}

export const twoDigits = (n: number) => String(n).padStart(2, '0');

export function AcademyHeader({ eyebrow, title, hint }: { eyebrow: string; title: string; hint: string }) {
  const { t } = useAcademyTexts();
  return (
    <header className="academy-header">
      <div>
        <p className="eyebrow">{eyebrow}</p>
        <h1>{title}</h1>
        <p className="academy-hint">{hint}</p>
      </div>
      <span className="academy-public-label">{t('academyDesktop.publicReading')}</span>
    </header>
  );
}

/** A failed academy load in the place of what it would have shown, with its kind and a retry. */
export function LoadFailure({
  failure,
  onRetry,
  kept = false,
  sentence,
  retryLabel,
}: {
  failure: unknown;
  onRetry: () => void;
  kept?: boolean;
  sentence?: string;
  retryLabel?: string;
}) {
  const { t } = useAcademyTexts();
  return (
    <ListFailure
      className="academy-failure"
      failure={failure}
      sentence={sentence ?? t('academyDesktop.loadFailed')}
      kept={kept}
      retryLabel={retryLabel ?? t('academyDesktop.retry')}
      onRetry={onRetry}
    />
  );
}

export interface FilterButton {
  key: string;
  label: string;
  title?: string;
  selected: boolean;
  onSelect: () => void;
}

export interface ListRowData {
  id: number;
  title: string;
  secondary: string;
  cover: string | null;
}

export interface LibraryColumnProps<T extends { id: number }> {
  search: ReturnType<typeof useSearch>;
  searchLabel: string;
  searchButton: string;
  filtersLabel: string;
  filters: FilterButton[];
  heading: string;
  list: Pick<
    PagedList<T>,
    'items' | 'hasMore' | 'loading' | 'loadingMore' | 'failed' | 'failure' | 'failedStep' | 'selectedId' | 'select' | 'loadMore' | 'retry'
  >;
  row: (item: T) => ListRowData;
  loadingText: string;
  emptyText: string;
  loadMoreLabel: string;
  /** The wider cover of article rows. */
  coverClass?: string;
}

export function LibraryColumn<T extends { id: number }>(props: LibraryColumnProps<T>) {
  const { t, host } = useAcademyTexts();
  const { list, search } = props;
  let stateLine: ReactNode = null;
  if (!host) stateLine = <p className="academy-state">{t('academyDesktop.hostRequired')}</p>;
  // A failed load shows in the list's place, above what it still lists, or (a further page) at its foot.
  else if (list.failed && (list.items.length === 0 || list.failedStep !== 'more'))
    stateLine = <LoadFailure failure={list.failure} kept={list.items.length > 0} onRetry={() => void list.retry()} />;
  else if (list.loading && list.items.length === 0) stateLine = <p className="academy-state">{props.loadingText}</p>;
  else if (list.items.length === 0) stateLine = <p className="academy-state">{props.emptyText}</p>;
  return (
    <aside className="academy-library">
      <form className="academy-search" role="search" onSubmit={search.submit}>
        <input
          type="search"
          value={search.draft}
          maxLength={SEARCH_LIMIT}
          placeholder={props.searchLabel}
          aria-label={props.searchLabel}
          onChange={(event) => search.setDraft(event.target.value.slice(0, SEARCH_LIMIT))}
        />
        <button type="submit">{props.searchButton}</button>
      </form>
      <div className="academy-filters" role="group" aria-label={props.filtersLabel}>
        {props.filters.map((filter) => (
          <button
            key={filter.key}
            type="button"
            className={filter.selected ? 'selected' : undefined}
            aria-pressed={filter.selected}
            title={filter.title}
            onClick={filter.onSelect}
          >
            {filter.label}
          </button>
        ))}
      </div>
      <div className="academy-list-heading">
        <h2>{props.heading}</h2>
        <span>{list.items.length}</span>
      </div>
      {stateLine}
      <div className="academy-book-list">
        {list.items.map((item, index) => {
          const row = props.row(item);
          const selected = row.id === list.selectedId;
          return (
            <button
              key={row.id}
              type="button"
              className={selected ? 'academy-book selected' : 'academy-book'}
              aria-current={selected ? 'true' : undefined}
              onClick={() => list.select(row.id)}
            >
              {row.cover ? (
                <AcademyCover className={['academy-list-cover', props.coverClass].filter(Boolean).join(' ')} src={row.cover} lazy />
              ) : (
                <span className="academy-book-index">{twoDigits(index + 1)}</span>
              )}
              <span className="academy-book-main">
                <strong>{row.title}</strong>
                <small>{row.secondary}</small>
              </span>
              <span aria-hidden="true">›</span>
            </button>
          );
        })}
      </div>
      <InnerLoadMore list={list} loadMore={props.loadMoreLabel} loading={props.loadingText} />
    </aside>
  );
}

export function ReaderEmpty({ loading, loadingText, prompt, hint, children }: { loading: boolean; loadingText: string; prompt: string; hint: string; children?: ReactNode }) {
  return (
    <div className="academy-reader-empty">
      <span aria-hidden="true">✦</span>
      <h2>{loading ? loadingText : prompt}</h2>
      <p>{hint}</p>
      {children}
    </div>
  );
}

/** A list's button for its next page, or the failure of that page with its retry. */
export function InnerLoadMore({
  list,
  loadMore,
  loading,
}: {
  list: Pick<PagedList<unknown, unknown>, 'items' | 'hasMore' | 'loading' | 'loadingMore' | 'loadMore' | 'failed' | 'failure' | 'failedStep' | 'retry'>;
  loadMore: string;
  loading: string;
}) {
  if (list.failed && list.failedStep === 'more' && list.items.length > 0) {
    return <LoadFailure failure={list.failure} kept onRetry={() => void list.retry()} />;
  }
  if (!list.hasMore) return null;
  return (
    <button type="button" className="academy-more" disabled={list.loading || list.loadingMore} onClick={() => void list.loadMore()}>
      {list.loadingMore ? loading : loadMore}
    </button>
  );
}

/**
 * A cover picture. One that cannot be loaded gives way to a placeholder of
 * the same size, the picture glyph on paper, never the web view's
 * broken-image glyph; a new address is tried afresh.
 */
export function AcademyCover(props: { src: string; className: string; lazy?: boolean }) {
  const [failed, setFailed] = useState<string | null>(null);
  if (failed === props.src) {
    return (
      <span className={`${props.className} academy-cover-placeholder`} data-cover="failed" aria-hidden="true">
        <LineIcon name="image" size={20} />
      </span>
    );
  }
  return (
    <img
      className={props.className}
      src={props.src}
      alt=""
      loading={props.lazy ? 'lazy' : undefined}
      onError={() => setFailed(props.src)}
    />
  );
}
