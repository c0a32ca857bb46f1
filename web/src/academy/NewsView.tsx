// The news: articles filtered by category, searched and paged; the chosen
// article read in the reader, its facts in the inspector.
import { useMemo, useState } from 'react';
import {
  getNewsArticle,
  listNewsArticles,
  listNewsCategories,
  type NewsArticleData,
  type NewsArticleDetailData,
  type NewsArticleListData,
} from '../base/commands';
import { SafeRichText } from '../base/richText/SafeRichText';
import { prepareReaderText } from './prepareReaderText';
import { AcademyCover, AcademyHeader, LibraryColumn, LoadFailure, ReaderEmpty, useAcademyTexts, useCategories, useSearch } from './shared';
import { usePagedList, type ListPage } from '../base/hooks/usePagedList';

const articlePage = (answer: NewsArticleListData): ListPage<NewsArticleData> => ({
  items: answer.items,
  hasMore: answer.hasMore,
  cursor: answer.lastId || null,
});

/** The publication date in the view's language and the computer's zone, or null when it is no date. */
export function articleDate(publishedAt: string | null, locale: string): string | null {
  if (!publishedAt) return null;
  const at = new Date(publishedAt);
  if (Number.isNaN(at.getTime())) return null;
  return new Intl.DateTimeFormat(locale, { year: 'numeric', month: 'short', day: 'numeric' }).format(at);
}

export function NewsView() {
  const { t, locale, host } = useAcademyTexts();
  const categories = useCategories(listNewsCategories, locale, host);
  const search = useSearch();
  const [slug, setSlug] = useState('');

  const input = (lastId?: number) => ({
    categorySlug: slug === '' ? undefined : slug,
    keyword: search.keyword === '' ? undefined : search.keyword,
    lastId,
  });
  const articles = usePagedList<NewsArticleData>({
    inputs: JSON.stringify([slug, search.keyword, locale, host]),
    first: host ? () => listNewsArticles(input(), locale).then((a) => (a ? { page: articlePage(a) } : undefined)) : null,
    more: (cursor) => listNewsArticles(input(cursor), locale).then((a) => (a ? articlePage(a) : undefined)),
    autoSelect: true,
  });
  const articleId = articles.selectedId;
  const detail = usePagedList<{ id: number }, NewsArticleDetailData>({
    inputs: JSON.stringify([articleId, locale, host]),
    first:
      host && articleId !== null
        ? () => getNewsArticle(articleId, locale).then((a) => (a ? { page: { items: [], hasMore: false, cursor: null }, detail: a } : undefined))
        : null,
    more: () => Promise.resolve(undefined),
  });
  const loaded = detail.detail ?? null;
  const content = loaded?.content ?? '';
  const placeholder = t('academyDesktop.mediaOmitted');
  const body = useMemo(() => (content === '' ? '' : prepareReaderText(content, placeholder)), [content, placeholder]);
  const date = loaded ? articleDate(loaded.article.publishedAt, locale) : null;
  const categoryNames = loaded?.categories.map((c) => c.name) ?? [];
  const author = loaded?.article.authorName ?? null;

  const filters = [
    { key: 'all', label: t('news:categories.all'), selected: slug === '', onSelect: () => setSlug('') },
    ...categories.map((c) => ({ key: `category:${c.slug}`, label: c.name, selected: c.slug === slug, onSelect: () => setSlug(c.slug) })),
  ];

  return (
    <section className="academy-workspace academy-news-workspace">
      <AcademyHeader eyebrow={t('newsDesktop.eyebrow')} title={t('news:navigation.title')} hint={t('newsDesktop.hint')} />
      <div className="academy-areas">
        <LibraryColumn
          search={search}
          searchLabel={t('news:search.placeholder')}
          searchButton={t('news:search.title')}
          filtersLabel={t('news:navigation.title')}
          filters={filters}
          heading={t('news:list.title')}
          list={articles}
          row={(a) => ({ id: a.id, title: a.title, secondary: a.authorName ?? t('news:navigation.title'), cover: a.coverImage })}
          loadingText={t('news:list.loading')}
          emptyText={t('news:list.empty')}
          loadMoreLabel={t('news:list.loadMore')}
          coverClass="academy-news-list-cover"
        />
        <div className="academy-reader">
          {loaded ? (
            <article className="academy-news-article">
              {loaded.article.coverImage ? <AcademyCover className="academy-news-cover" src={loaded.article.coverImage} /> : null}
              <header className="academy-reader-head">
                <div>
                  <p className="eyebrow">{categoryNames.length > 0 ? categoryNames.join(' · ') : t('news:navigation.title')}</p>
                  <h2>{loaded.article.title}</h2>
                  <p className="academy-reader-facts">
                    {author ?? ''}
                    {date ? ` · ${date}` : ''}
                  </p>
                </div>
              </header>
              {body !== '' ? (
                <SafeRichText content={body} className="academy-chapter-text academy-news-body" />
              ) : (
                <p className="academy-state">{t('news:detail.noContent')}</p>
              )}
            </article>
          ) : (
            <ReaderEmpty loading={detail.loading} loadingText={t('news:list.loading')} prompt={t('newsDesktop.readerHint')} hint={t('newsDesktop.hint')}>
              {detail.failed ? (
                <LoadFailure
                  failure={detail.failure}
                  sentence={detail.failure === undefined ? t('news:detail.loadError') : undefined}
                  retryLabel={t('news:detail.retry')}
                  onRetry={() => void detail.retry()}
                />
              ) : null}
            </ReaderEmpty>
          )}
        </div>
        <aside className="academy-inspector">
          <div className="academy-inspector-head">
            <p className="eyebrow">{t('news:detail.title')}</p>
            <h2>{t('news:navigation.title')}</h2>
            <p>{t('newsDesktop.accountPending')}</p>
          </div>
          {loaded ? (
            <div className="academy-news-inspector">
              <strong>{author ?? t('news:navigation.title')}</strong>
              {date ? <span>{date}</span> : null}
              <div className="academy-news-tags">
                {categoryNames.map((name, index) => (
                  <span key={index} className="academy-news-tag">
                    {name}
                  </span>
                ))}
              </div>
            </div>
          ) : null}
          <p className="academy-language-note">{t('newsDesktop.serverLanguage')}</p>
        </aside>
      </div>
    </section>
  );
}
