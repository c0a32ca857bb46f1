// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setCommandAdapter } from '../base/commands/bridge';
import { callsNamed, deferred, installFakeHost, type CommandCall, type CommandHandler } from '../base/commands/testing';
import { initI18n, type I18nStore } from '../base/i18n';
import { TestSession } from '../base/session/testing';
import { AcademyWorkspace } from './AcademyWorkspace';

let store: I18nStore;
beforeAll(() => {
  store = initI18n({ storage: undefined, navigator: { language: 'en' } });
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
const t = (key: string, options?: Record<string, unknown>) => store.t(key, options);

const book = (id: number, title: string, extra: Record<string, unknown> = {}) => ({
  id,
  title,
  description: `About ${title}`,
  category: 'jingwen',
  coverImage: null,
  isBasicKnowledge: false,
  isRecommended: false,
  totalChapters: 2,
  ...extra,
});
const chapter = (id: number, n: number, extra: Record<string, unknown> = {}) => ({
  id,
  bookId: 1,
  chapterNumber: n,
  chapterName: `Chapter name ${n}`,
  fileAvailable: true,
  ...extra,
});
const page = (items: unknown[], lastId: number | null, hasMore = false) => ({ items, hasMore, lastId, total: null });
const lesson = (id: number, n: number, open: boolean) => ({
  id,
  courseId: 7,
  lessonNumber: n,
  title: `Lesson title ${n}`,
  description: null,
  thumbnailUrl: null,
  duration: 12,
  isFreePreview: open,
  isFree: false,
});
const course = {
  id: 7,
  title: 'Yi basics',
  subtitle: null,
  description: null,
  categoryId: 1,
  categoryName: null,
  coverImage: null,
  instructor: null,
  totalDuration: null,
  totalLessons: null,
  freePreviewCount: null,
};
const article = (id: number, extra: Record<string, unknown> = {}) => ({
  id,
  title: `Article ${id}`,
  summary: null,
  coverImage: null,
  authorName: 'Editor',
  publishedAt: '2026-02-10T03:00:00.000Z',
  language: 'en',
  isPinned: false,
  ...extra,
});

let calls: CommandCall[];
let handlers: Record<string, CommandHandler>;
beforeEach(() => {
  calls = [];
  handlers = {
    list_academy_categories: () => [{ key: 'jingwen', name: 'Classic texts', description: null }],
    list_academy_books: () => page([book(1, 'Upper Canon'), book(2, 'Lower Canon')], 2),
    get_academy_book: (a) => book(a.bookId as number, 'Upper Canon'),
    list_academy_chapters: () => ({ items: [chapter(11, 1), chapter(12, 2, { fileAvailable: false })], hasMore: false, lastChapterNumber: 2, total: 2 }),
    get_academy_chapter_content: (a) => ({ chapter: chapter(a.chapterId as number, 1), content: 'The **creative** works.', originalContent: '乾：元亨利贞。' }),
    list_academy_course_categories: () => [{ id: 1, key: 'yijing', name: 'Yi Jing' }],
    list_academy_courses: () => page([course], 7),
    get_academy_course: () => course,
    list_academy_lessons: () => page([lesson(71, 1, true), lesson(72, 2, false)], 72),
    get_academy_video_source: (a) => `http://127.0.0.1:9/token/academy/lessons/${String(a.lessonId)}`,
    list_news_categories: () => [],
    list_news_articles: () => page([article(301)], 301),
    get_news_article: (a) => ({
      article: article(a.articleId as number),
      content:
        'Intro, see [the almanac](https://example.test/almanac) and [this](javascript:alert(1)).\n\n![cover](x.png)\n\n' +
        '| a | b |\n|---|---|\n| 1 | 2 |\n\n<b>bold?</b>',
      categories: [
        { id: 1, slug: 'a', name: 'Academy news' },
        { id: 2, slug: 'b', name: 'Solar terms' },
        { id: 3, slug: 'c', name: 'Reading notes' },
      ],
    }),
  };
  installFakeHost(() => handlers, () => calls);
});
afterEach(() => {
  cleanup();
  setCommandAdapter(null);
});

async function show() {
  const view = render(
    <I18nextProvider i18n={store}>
      <TestSession>
        <AcademyWorkspace />
      </TestSession>
    </I18nextProvider>,
  );
  await act(async () => {});
  return view.container;
}
const rows = (container: HTMLElement) => [...container.querySelectorAll('.academy-book strong')].map((e) => e.textContent);
const settle = () => act(async () => {});
const openTab = async (label: string) => {
  fireEvent.click(screen.getByRole('button', { name: label }));
  await settle();
};
const search = async (container: HTMLElement, text: string) => {
  fireEvent.change(container.querySelector('.academy-search input')!, { target: { value: text } });
  fireEvent.submit(container.querySelector('.academy-search')!);
  await settle();
};

describe('covers', () => {
  it('shows a placeholder in place of a cover that cannot be loaded, in the list and in the reader', async () => {
    const cover = 'https://docs.example/data/books/covers/1.webp';
    handlers.list_academy_books = () => page([book(1, 'Upper Canon', { coverImage: cover }), book(2, 'Lower Canon', { coverImage: `${cover}?2` })], 2);
    handlers.get_academy_book = (a) => book(a.bookId as number, 'Upper Canon', { coverImage: cover });
    const container = await show();
    const pictures = () => [...container.querySelectorAll('img')].map((img) => img.getAttribute('src'));
    expect(pictures()).toEqual([cover, `${cover}?2`, cover]);
    for (const img of container.querySelectorAll(`img[src="${cover}"]`)) fireEvent.error(img);
    expect(pictures()).toEqual([`${cover}?2`]);
    const placeholders = [...container.querySelectorAll('[data-cover="failed"]')];
    expect(placeholders.map((p) => p.className)).toEqual(['academy-list-cover academy-cover-placeholder', 'academy-reader-cover academy-cover-placeholder']);
    expect(placeholders.every((p) => p.querySelector('svg') !== null)).toBe(true);
  });
});

describe('the shared list', () => {
  it('loads the first page, selects its first item and pages on with the cursor, each item once', async () => {
    handlers.list_academy_books = (a) => {
      const input = a.input as { lastId?: number };
      if (input.lastId === undefined) return page([book(1, 'One'), book(2, 'Two')], 2, true);
      if (input.lastId === 2) return page([book(2, 'Two'), book(3, 'Three')], 3, true);
      return page([book(4, 'Four')], 3, true); // repeats the cursor it was sent
    };
    const container = await show();
    expect(callsNamed(calls, 'list_academy_books')[0]).toEqual({ input: { recommendedOnly: false }, locale: 'en' });
    expect(rows(container)).toEqual(['One', 'Two']);
    expect(container.querySelector('.academy-book.selected strong')?.textContent).toBe('One');
    expect(container.querySelector('.academy-list-heading span')?.textContent).toBe('2');

    fireEvent.click(screen.getByRole('button', { name: t('academy:library.allBooks.loadMore') }));
    await settle();
    expect(callsNamed(calls, 'list_academy_books')[1]).toEqual({ input: { recommendedOnly: false, lastId: 2 }, locale: 'en' });
    expect(rows(container)).toEqual(['One', 'Two', 'Three']);

    fireEvent.click(screen.getByRole('button', { name: t('academy:library.allBooks.loadMore') }));
    await settle();
    expect(rows(container)).toEqual(['One', 'Two', 'Three', 'Four']);
    expect(container.querySelector('.academy-more')).toBeNull();
  });

  it('searches with the trimmed text, lists everything for blanks and loads nothing for the applied search', async () => {
    const container = await show();
    await search(container, '  Upper  ');
    expect(callsNamed(calls, 'list_academy_books').at(-1)).toEqual({ input: { keyword: 'Upper', recommendedOnly: false }, locale: 'en' });
    await search(container, 'Upper');
    expect(callsNamed(calls, 'list_academy_books')).toHaveLength(2);
    await search(container, '   ');
    expect(callsNamed(calls, 'list_academy_books')).toHaveLength(3);
    expect(callsNamed(calls, 'list_academy_books').at(-1)).toEqual({ input: { recommendedOnly: false }, locale: 'en' });
  });

  it('drops the answer of a filter that is no longer chosen, whichever answer comes last', async () => {
    const all = deferred<unknown>();
    const recommended = deferred<unknown>();
    handlers.list_academy_books = (a) => ((a.input as { recommendedOnly: boolean }).recommendedOnly ? recommended.promise : all.promise);
    const container = await show();
    expect(container.querySelector('.academy-state')?.textContent).toBe(t('academy:library.allBooks.loading'));
    fireEvent.click(screen.getByRole('button', { name: t('academyDesktop.recommended') }));
    await settle();
    await act(async () => recommended.resolve(page([book(5, 'Recommended one', { isRecommended: true })], 5)));
    await act(async () => all.resolve(page([book(1, 'Stale one')], 1)));
    expect(rows(container)).toEqual(['Recommended one']);
    expect(callsNamed(calls, 'get_academy_book').map((a) => a.bookId)).toEqual([5]);
  });

  it('drops a load-more answer when the filter changed meanwhile', async () => {
    const more = deferred<unknown>();
    handlers.list_academy_books = (a) => {
      const input = a.input as { lastId?: number; category?: string };
      if (input.category) return page([book(9, 'In category')], 9);
      return input.lastId ? more.promise : page([book(1, 'One')], 1, true);
    };
    const container = await show();
    fireEvent.click(screen.getByRole('button', { name: t('academy:library.allBooks.loadMore') }));
    fireEvent.click(screen.getByRole('button', { name: 'Classic texts' }));
    await settle();
    await act(async () => more.resolve(page([book(2, 'Late page')], 2)));
    expect(rows(container)).toEqual(['In category']);
  });
});

describe('list states', () => {
  it('shows the empty text', async () => {
    handlers.list_academy_books = () => page([], null);
    const container = await show();
    expect(container.querySelector('.academy-state')?.textContent).toBe(t('academy:library.allBooks.empty'));
    expect(container.querySelector('.academy-reader-empty h2')?.textContent).toBe(t('academyDesktop.selectBook'));
  });

  it('shows the failure in the window language with a retry that reloads the first page', async () => {
    let fail = true;
    handlers.list_academy_books = () => {
      if (fail) throw '学院书库暂不可用（503）';
      return page([book(1, 'Back again')], 1);
    };
    const container = await show();
    const failed = container.querySelector('.academy-library .academy-failure')!;
    expect(failed.getAttribute('role')).toBe('alert');
    expect(failed.textContent).toBe(`${t('failureRule.compose', { action: t('academyDesktop.loadFailed'), detail: t('failureRule.kind.unavailable', { status: '503' }) })}${t('failureRule.retry')}`);
    expect(container.querySelector('.academy-library')!.textContent).not.toContain(t('academy:library.allBooks.empty'));
    fail = false;
    fireEvent.click(failed.querySelector('button')!);
    await settle();
    expect(rows(container)).toEqual(['Back again']);
    expect(container.querySelector('.academy-failure')).toBeNull();
  });

  it("shows the server's own message, and a retry under the books when a later page failed", async () => {
    handlers.list_academy_books = (a) => {
      if ((a.input as { lastId?: number }).lastId) throw 'The catalogue is being rebuilt.';
      return page([book(1, 'One')], 1, true);
    };
    const container = await show();
    fireEvent.click(screen.getByRole('button', { name: t('academy:library.allBooks.loadMore') }));
    await settle();
    expect(rows(container)).toEqual(['One']);
    const failed = container.querySelector('.academy-library .academy-failure')!;
    expect(failed.textContent).toBe(`The catalogue is being rebuilt. ${t('failureRule.listKept')}${t('failureRule.retry')}`);
    // At the foot, in place of the button that asked for the page.
    expect(container.querySelector('.academy-library')!.lastElementChild).toBe(failed);
    expect(screen.queryByRole('button', { name: t('academy:library.allBooks.loadMore') })).toBeNull();
  });

  it('calls nothing without the desktop host', async () => {
    setCommandAdapter(null);
    const container = await show();
    expect(container.querySelector('.academy-state')?.textContent).toBe(t('academyDesktop.hostRequired'));
    expect(container.querySelector('.academy-reader-empty h2')?.textContent).toBe(t('academyDesktop.selectBook'));
  });
});

describe('the books view', () => {
  it('opens a book, reads a chapter in translation and in the original, and marks a chapter without text', async () => {
    const container = await show();
    expect(container.querySelector('.academy-reader-head h2')?.textContent).toBe('Upper Canon');
    expect(container.querySelector('.academy-reader-head .eyebrow')?.textContent).toBe('Classic texts');
    expect(container.querySelector('.chapter-prompt h2')?.textContent).toBe(t('academyDesktop.selectChapter'));
    expect(callsNamed(calls, 'list_academy_chapters')[0]).toEqual({ bookId: 1, lastChapterNumber: undefined, locale: 'en' });

    fireEvent.click(screen.getByRole('button', { name: /Chapter name 1/ }));
    await settle();
    expect(callsNamed(calls, 'get_academy_chapter_content')).toEqual([{ bookId: 1, chapterId: 11, locale: 'en' }]);
    expect(container.querySelector('.academy-chapter-text strong')?.textContent).toBe('creative');
    // The two versions are one Tab stop; the arrow keys move between them.
    const translated = screen.getByRole('tab', { name: t('academy:chapterReading.showTranslated') });
    expect([translated.tabIndex, screen.getByRole('tab', { name: t('academy:chapterReading.showOriginal') }).tabIndex]).toEqual([0, -1]);
    fireEvent.keyDown(translated, { key: 'ArrowRight' });
    expect(container.querySelector('.academy-chapter-text')?.textContent).toBe('乾：元亨利贞。');
    expect(screen.getByText(t('academyDesktop.readingOriginal'))).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole('tab', { name: t('academy:chapterReading.showOriginal') }));

    fireEvent.click(screen.getByRole('button', { name: /Chapter name 2/ }));
    await settle();
    expect(screen.getByText(t('academyDesktop.unavailable'))).toBeTruthy();
    expect(callsNamed(calls, 'get_academy_chapter_content')).toHaveLength(1);
  });

  it('retries a chapter text that failed', async () => {
    let fail = true;
    const content = handlers.get_academy_chapter_content!;
    handlers.get_academy_chapter_content = (a) => {
      if (fail) throw 'ACADEMY_NETWORK_ERROR';
      return content(a);
    };
    const container = await show();
    fireEvent.click(screen.getByRole('button', { name: /Chapter name 1/ }));
    await settle();
    const failed = container.querySelector('.academy-chapter-view .academy-failure')!;
    expect(failed.textContent).toBe(`${t('failureRule.compose', { action: t('academyDesktop.loadFailed'), detail: t('failureRule.kind.network') })}${t('failureRule.retry')}`);
    fail = false;
    fireEvent.click(failed.querySelector('button')!);
    await settle();
    expect(container.querySelector('.academy-chapter-text')).not.toBeNull();
  });

  it('keeps the chapters of a failed further page and says so in the contents, where the next page was asked for', async () => {
    handlers.list_academy_chapters = (a) => {
      if (a.lastChapterNumber) throw 'ACADEMY_NETWORK_ERROR';
      return { items: [chapter(11, 1), chapter(12, 2)], hasMore: true, lastChapterNumber: 2, total: 4 };
    };
    const container = await show();
    const contents = container.querySelector('.academy-inspector')!;
    fireEvent.click(within(contents as HTMLElement).getByRole('button', { name: t('academy:library.allBooks.loadMore') }));
    await settle();
    expect(contents.querySelectorAll('.academy-chapter-list button')).toHaveLength(2);
    const failed = contents.querySelector('.academy-failure')!;
    expect(failed.textContent).toContain(`(${t('failureRule.kind.network')}) ${t('failureRule.listKept')}`);
    handlers.list_academy_chapters = () => ({ items: [chapter(13, 3)], hasMore: false, lastChapterNumber: 3, total: 3 });
    fireEvent.click(failed.querySelector('button')!);
    await settle();
    expect(contents.querySelectorAll('.academy-chapter-list button')).toHaveLength(3);
    expect(contents.querySelector('.academy-failure')).toBeNull();
  });

  it('shows a failed book with a retry in the reader', async () => {
    handlers.get_academy_book = () => {
      throw 'ACADEMY_INVALID_RESPONSE';
    };
    const container = await show();
    expect(container.querySelector('.academy-reader .academy-failure')?.textContent).toBe(
      `${t('failureRule.compose', { action: t('academyDesktop.loadFailed'), detail: t('failureRule.kind.unreadable') })}${t('failureRule.retry')}`,
    );
  });
});

describe('the courses view', () => {
  it('plays an open lesson in its preview form; the waiting line goes when the video has its metadata', async () => {
    const container = await show();
    await openTab(t('academy:navigation.courses'));
    expect(rows(container)).toEqual(['Yi basics']);
    expect(container.querySelector('.academy-book small')?.textContent).toBe('Yi Jing');
    expect(container.querySelector('.academy-reader-head .eyebrow')?.textContent).toBe(t('academy:courses.title'));
    expect(container.querySelector('.academy-reader-facts')?.textContent).toBe('');
    expect(container.querySelector('.chapter-prompt span')?.textContent).toBe('02 / —');

    fireEvent.click(screen.getByRole('button', { name: /Lesson title 1/ }));
    await settle();
    expect(callsNamed(calls, 'get_academy_video_source')).toEqual([{ lessonId: 71, locale: 'en', preview: true }]);
    const video = container.querySelector('.academy-video-shell video') as HTMLVideoElement;
    expect(video.getAttribute('src')).toBe('http://127.0.0.1:9/token/academy/lessons/71');
    expect(screen.getByText(t('academyDesktop.videoLoading'))).toBeTruthy();
    fireEvent.loadedMetadata(video);
    expect(screen.queryByText(t('academyDesktop.videoLoading'))).toBeNull();
    fireEvent.error(video);
    expect(screen.getByText(t('academyDesktop.videoError'))).toBeTruthy();
    expect(container.querySelector('.academy-video-shell video')).not.toBeNull();

    // The same lesson again fetches nothing.
    fireEvent.click(screen.getByRole('button', { name: /Lesson title 1/ }));
    await settle();
    expect(callsNamed(calls, 'get_academy_video_source')).toHaveLength(1);
  });

  it('asks a signed-out user to sign in for a lesson that is not open, and plays it signed in', async () => {
    const requireSignIn = vi.fn();
    const draw = (hasSession: boolean) => (
      <I18nextProvider i18n={store}>
        <TestSession hasSession={hasSession} requireSignIn={requireSignIn}>
          <AcademyWorkspace />
        </TestSession>
      </I18nextProvider>
    );
    const view = render(draw(false));
    await settle();
    await openTab(t('academy:navigation.courses'));
    fireEvent.click(screen.getByRole('button', { name: /Lesson title 2/ }));
    await settle();
    expect(callsNamed(calls, 'get_academy_video_source')).toEqual([]);
    const prompt = view.container.querySelector('.academy-video-signin')!;
    expect(prompt.textContent).toContain(t('academyDesktop.signInToWatch'));
    fireEvent.click(within(prompt as HTMLElement).getByRole('button'));
    expect(requireSignIn).toHaveBeenCalledTimes(1);

    view.rerender(draw(true));
    await settle();
    expect(callsNamed(calls, 'get_academy_video_source')).toEqual([{ lessonId: 72, locale: 'en', preview: false }]);
    expect(view.container.querySelector('.academy-video-signin')).toBeNull();
  });

  it('shows the video line when no source comes, and the empty and failed course lists', async () => {
    handlers.get_academy_video_source = () => {
      throw 'INVALID_ACADEMY_ID';
    };
    const container = await show();
    await openTab(t('academy:navigation.courses'));
    fireEvent.click(screen.getByRole('button', { name: /Lesson title 1/ }));
    await settle();
    expect(screen.getByText(t('academyDesktop.videoError'))).toBeTruthy();
    expect(container.querySelector('video')).toBeNull();

    handlers.list_academy_courses = () => page([], null);
    await openTab(t('news:navigation.title'));
    await openTab(t('academy:navigation.courses'));
    expect(container.querySelector('.academy-state')?.textContent).toBe(t('academy:courses.empty'));
    handlers.list_academy_courses = () => {
      throw 'ACADEMY_NETWORK_ERROR';
    };
    await openTab(t('news:navigation.title'));
    await openTab(t('academy:navigation.courses'));
    expect(container.querySelector('.academy-failure')?.textContent).toBe(`${t('failureRule.compose', { action: t('academyDesktop.loadFailed'), detail: t('failureRule.kind.network') })}${t('failureRule.retry')}`);
    expect(container.querySelector('.academy-library')!.textContent).not.toContain(t('academy:courses.empty'));
  });
});

describe('the news view', () => {
  it('opens the first article with its categories, date and body as Markdown, media as the placeholder', async () => {
    const container = await show();
    await openTab(t('news:navigation.title'));
    expect(callsNamed(calls, 'list_news_articles')[0]).toEqual({ input: {}, locale: 'en' });
    const head = container.querySelector('.academy-news-article .academy-reader-head')!;
    expect(head.querySelector('.eyebrow')?.textContent).toBe('Academy news · Solar terms · Reading notes');
    expect(head.querySelector('.academy-reader-facts')?.textContent).toMatch(/^Editor · Feb 1\d, 2026$/);
    const body = container.querySelector('.academy-news-body')!;
    expect(body.querySelector('table')).not.toBeNull();
    expect(body.textContent).toContain(t('academyDesktop.mediaOmitted'));
    expect(body.textContent).toContain('<b>bold?</b>');
    // Links read as their text; none is an address to follow.
    expect(body.querySelector('p')?.textContent).toBe('Intro, see the almanac and this.');
    expect(body.querySelector('a')).toBeNull();
    expect([...body.querySelectorAll('.safe-rich-link')].map((e) => e.getAttribute('title'))).toEqual(['https://example.test/almanac', null]);
    expect(container.querySelectorAll('.academy-news-tag')).toHaveLength(3);
  });

  it('shows no date for a date that does not read, and a retry for an article that failed', async () => {
    handlers.get_news_article = () => ({ article: article(301, { publishedAt: 'soon', authorName: 'Editor' }), content: '', categories: [] });
    const container = await show();
    await openTab(t('news:navigation.title'));
    expect(container.querySelector('.academy-news-article .academy-reader-facts')?.textContent).toBe('Editor');
    expect(screen.getByText(t('news:detail.noContent'))).toBeTruthy();

    handlers.get_news_article = () => undefined;
    await openTab(t('academy:navigation.library'));
    await openTab(t('news:navigation.title'));
    expect(container.querySelector('.academy-reader .academy-failure')?.textContent).toBe(`${t('news:detail.loadError')}${t('failureRule.retry')}`);
  });
});

describe('the workspace', () => {
  it('marks the current tab and starts each section afresh', async () => {
    await show();
    expect(screen.getByRole('navigation', { name: t('academy:navigation.title') })).toBeTruthy();
    expect(screen.getByRole('button', { name: t('academy:navigation.library') }).getAttribute('aria-current')).toBe('page');
    await openTab(t('news:navigation.title'));
    expect(screen.getByRole('button', { name: t('news:navigation.title') }).getAttribute('aria-current')).toBe('page');
    await openTab(t('academy:navigation.library'));
    expect(callsNamed(calls, 'list_academy_books')).toHaveLength(2);
  });
});
