// The library: books by category or the recommended ones, searched by title
// and paged; an open book's chapters in the inspector and one chapter's text
// in the reader, in translation or in the original when it has both.
import { useEffect, useMemo, useRef, useState } from 'react';
import {
  getAcademyBook,
  getAcademyChapterContent,
  listAcademyBooks,
  listAcademyCategories,
  listAcademyChapters,
  type AcademyBookData,
  type AcademyBookListData,
  type AcademyChapterContentData,
  type AcademyChapterData,
  type AcademyChapterListData,
} from '../base/commands';
import { SafeRichText } from '../base/richText/SafeRichText';
import { onTabListKeyDown, tabIndexOf } from '../base/hooks/tabList';
import { prepareReaderText } from './prepareReaderText';
import {
  AcademyCover,
  AcademyHeader,
  InnerLoadMore,
  LibraryColumn,
  ReaderEmpty,
  LoadFailure,
  twoDigits,
  useAcademyTexts,
  useCategories,
  useSearch,
} from './shared';
import { usePagedList, type ListPage } from '../base/hooks/usePagedList';

const bookPage = (answer: AcademyBookListData): ListPage<AcademyBookData> => ({
  items: answer.items,
  hasMore: answer.hasMore,
  cursor: answer.lastId || null,
});
const chapterPage = (answer: AcademyChapterListData): ListPage<AcademyChapterData> => ({
  items: answer.items,
  hasMore: answer.hasMore,
  cursor: answer.lastChapterNumber || null,
});

export function BooksView() {
  const { t, locale, host } = useAcademyTexts();
  const categories = useCategories(listAcademyCategories, locale, host);
  const search = useSearch();
  const [categoryKey, setCategoryKey] = useState('');
  const [recommendedOnly, setRecommendedOnly] = useState(false);

  const input = (lastId?: number) => ({
    category: categoryKey === '' ? undefined : categoryKey,
    keyword: search.keyword === '' ? undefined : search.keyword,
    recommendedOnly,
    lastId,
  });
  const books = usePagedList<AcademyBookData>({
    inputs: JSON.stringify([categoryKey, recommendedOnly, search.keyword, locale, host]),
    first: host ? () => listAcademyBooks(input(), locale).then((a) => (a ? { page: bookPage(a) } : undefined)) : null,
    more: (cursor) => listAcademyBooks(input(cursor), locale).then((a) => (a ? bookPage(a) : undefined)),
    autoSelect: true,
  });
  const book = books.items.find((b) => b.id === books.selectedId) ?? null;
  const bookId = book?.id ?? null;

  const detail = usePagedList<AcademyChapterData, AcademyBookData>({
    inputs: JSON.stringify([bookId, locale, host]),
    first:
      host && bookId !== null
        ? () =>
            Promise.all([getAcademyBook(bookId, locale), listAcademyChapters(bookId, undefined, locale)]).then(([b, c]) =>
              b && c ? { page: chapterPage(c), detail: b } : undefined,
            )
        : null,
    more: (cursor) => listAcademyChapters(bookId ?? 0, cursor, locale).then((a) => (a ? chapterPage(a) : undefined)),
  });
  const openBook = detail.detail ?? null;
  const chapter = detail.items.find((c) => c.id === detail.selectedId) ?? null;

  const categoryName = (key: string | null) => (key ? categories.find((c) => c.key === key)?.name : undefined);

  const filters = [
    {
      key: 'all',
      label: t('academyDesktop.all'),
      selected: categoryKey === '' && !recommendedOnly,
      onSelect: () => {
        setCategoryKey('');
        setRecommendedOnly(false);
      },
    },
    {
      key: 'recommended',
      label: t('academyDesktop.recommended'),
      selected: recommendedOnly,
      onSelect: () => {
        setCategoryKey('');
        setRecommendedOnly(true);
      },
    },
    ...categories.map((c) => ({
      key: `category:${c.key}`,
      label: c.name,
      title: c.description ?? undefined,
      selected: c.key === categoryKey,
      onSelect: () => {
        setCategoryKey(c.key);
        setRecommendedOnly(false);
      },
    })),
  ];

  return (
    <section className="academy-workspace academy-book-workspace">
      <AcademyHeader eyebrow={t('academyDesktop.eyebrow')} title={t('academy:navigation.title')} hint={t('academyDesktop.libraryHint')} />
      <div className="academy-areas">
        <LibraryColumn
          search={search}
          searchLabel={t('academy:search.placeholder')}
          searchButton={t('academy:search.title')}
          filtersLabel={t('academy:navigation.library')}
          filters={filters}
          heading={t('academy:library.allBooks.title')}
          list={books}
          row={(b) => ({
            id: b.id,
            title: b.title,
            secondary: categoryName(b.category) ?? b.category ?? t('academyDesktop.publicReading'),
            cover: b.coverImage,
          })}
          loadingText={t('academy:library.allBooks.loading')}
          emptyText={t('academy:library.allBooks.empty')}
          loadMoreLabel={t('academy:library.allBooks.loadMore')}
        />
        <div className="academy-reader">
          {openBook ? (
            <>
              <header className={openBook.coverImage ? 'academy-reader-head has-cover' : 'academy-reader-head'}>
                {openBook.coverImage ? <AcademyCover className="academy-reader-cover" src={openBook.coverImage} /> : null}
                <div>
                  <p className="eyebrow">{categoryName(openBook.category) ?? t('academy:navigation.library')}</p>
                  <h2>{openBook.title}</h2>
                  {openBook.description ? <p className="academy-reader-description">{openBook.description}</p> : null}
                  <p className="academy-reader-facts">
                    {openBook.totalChapters !== null
                      ? t('academy:bookDetail.totalChapters', { count: openBook.totalChapters })
                      : t('academyDesktop.publicReading')}
                  </p>
                </div>
              </header>
              {chapter ? (
                <ChapterReader key={chapter.id} bookId={openBook.id} chapter={chapter} />
              ) : (
                <div className="academy-reader-empty chapter-prompt">
                  <span aria-hidden="true">01 / {openBook.totalChapters ?? '—'}</span>
                  <h2>{t('academyDesktop.selectChapter')}</h2>
                </div>
              )}
            </>
          ) : (
            <ReaderEmpty
              loading={detail.loading}
              loadingText={t('academy:common.loading')}
              prompt={t('academyDesktop.selectBook')}
              hint={t('academyDesktop.libraryHint')}
            >
              {detail.failed ? <LoadFailure failure={detail.failure} onRetry={() => void detail.retry()} /> : null}
            </ReaderEmpty>
          )}
        </div>
        <aside className="academy-inspector">
          <div className="academy-inspector-head">
            <p className="eyebrow">{t('academyDesktop.contents')}</p>
            <h2>{t('academy:bookDetail.chapters.title')}</h2>
            <p>{t('academyDesktop.accountPending')}</p>
          </div>
          <div className="academy-chapter-list">
            {detail.items.map((c) => {
              const selected = c.id === detail.selectedId;
              return (
                <button
                  key={c.id}
                  type="button"
                  className={selected ? 'selected' : undefined}
                  aria-current={selected ? 'true' : undefined}
                  onClick={() => detail.select(c.id)}
                >
                  <span className="academy-chapter-number">{twoDigits(c.chapterNumber)}</span>
                  <span className="academy-chapter-name">{c.chapterName}</span>
                  <span className="academy-chapter-mark" aria-hidden="true">{c.fileAvailable ? '↗' : '—'}</span>
                </button>
              );
            })}
          </div>
          <InnerLoadMore list={detail} loadMore={t('academy:library.allBooks.loadMore')} loading={t('academy:common.loading')} />
          <p className="academy-language-note">{t('academyDesktop.serverLanguage')}</p>
        </aside>
      </div>
    </section>
  );
}

/** One chapter: its text loaded on its own, in translation first. */
function ChapterReader({ bookId, chapter }: { bookId: number; chapter: AcademyChapterData }) {
  const { t, locale, host } = useAcademyTexts();
  const [content, setContent] = useState<AcademyChapterContentData | null>(null);
  const [loading, setLoading] = useState(false);
  const [failure, setFailure] = useState<{ error: unknown } | null>(null);
  const [showOriginal, setShowOriginal] = useState(false);
  const [retries, setRetries] = useState(0);
  const generation = useRef(0);
  const available = chapter.fileAvailable;

  useEffect(() => {
    const started = ++generation.current;
    setContent(null);
    setFailure(null);
    setShowOriginal(false);
    setLoading(false);
    if (!host || !available) return undefined;
    setLoading(true);
    const still = () => generation.current === started;
    getAcademyChapterContent(bookId, chapter.id, locale).then(
      (answer) => {
        if (!still()) return;
        if (answer) setContent(answer);
        else setFailure({ error: undefined });
        setLoading(false);
      },
      (error: unknown) => {
        if (!still()) return;
        setFailure({ error });
        setLoading(false);
      },
    );
    return () => {
      generation.current += 1;
    };
  }, [bookId, chapter.id, available, locale, host, retries]);

  const hasOriginal = Boolean(content?.originalContent);
  const shown = (showOriginal && hasOriginal ? content?.originalContent : content?.content) ?? '';
  const placeholder = t('academyDesktop.mediaOmitted');
  const prepared = useMemo(() => (shown === '' ? '' : prepareReaderText(shown, placeholder)), [shown, placeholder]);

  let body;
  if (!available) body = <p className="academy-state">{t('academyDesktop.unavailable')}</p>;
  else if (loading) body = <p className="academy-state">{t('academy:chapterReading.loading')}</p>;
  else if (failure)
    body = <LoadFailure failure={failure.error} onRetry={() => setRetries((n) => n + 1)} />;
  else if (prepared !== '') body = <SafeRichText content={prepared} className="academy-chapter-text" />;
  else if (content) body = <p className="academy-state">{t('academy:chapterReading.noContent')}</p>;

  return (
    <article className="academy-chapter-view">
      <p className="eyebrow">{t('academy:bookDetail.chapters.chapterNumber', { number: chapter.chapterNumber })}</p>
      <h3>{chapter.chapterName}</h3>
      {hasOriginal ? (
        <div className="academy-version-control">
          <div
            className="academy-version-switch"
            role="tablist"
            aria-label={t('academyDesktop.versionChoice')}
            onKeyDown={onTabListKeyDown}
          >
            <button
              type="button"
              role="tab"
              aria-selected={!showOriginal}
              tabIndex={tabIndexOf(!showOriginal)}
              onClick={() => setShowOriginal(false)}
            >
              {t('academy:chapterReading.showTranslated')}
            </button>
            <button type="button" role="tab" aria-selected={showOriginal} tabIndex={tabIndexOf(showOriginal)} onClick={() => setShowOriginal(true)}>
              {t('academy:chapterReading.showOriginal')}
            </button>
          </div>
          <span aria-live="polite">{showOriginal ? t('academyDesktop.readingOriginal') : t('academyDesktop.readingTranslated')}</span>
        </div>
      ) : null}
      {body}
    </article>
  );
}
