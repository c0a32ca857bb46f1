// The courses: filtered by category, searched and paged; an open course's
// lessons in the inspector and the chosen lesson's video in the reader. The
// video's bytes come through the shell's media server; the page only sets the
// address the shell gives for the lesson.
import { useEffect, useRef, useState } from 'react';
import {
  getAcademyCourse,
  getAcademyVideoSource,
  listAcademyCourseCategories,
  listAcademyCourses,
  listAcademyLessons,
  type AcademyCourseData,
  type AcademyCourseListData,
  type AcademyLessonData,
  type AcademyLessonListData,
} from '../base/commands';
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
import { useSession } from '../base/session/session';

const IDEOGRAPHIC_SPACE = '\u3000';

const coursePage = (answer: AcademyCourseListData): ListPage<AcademyCourseData> => ({
  items: answer.items,
  hasMore: answer.hasMore,
  cursor: answer.lastId || null,
});
const lessonPage = (answer: AcademyLessonListData): ListPage<AcademyLessonData> => ({
  items: answer.items,
  hasMore: answer.hasMore,
  cursor: answer.lastId || null,
});

/** A lesson offered openly plays its preview form; any other needs a signed-in user. */
export const isOpenLesson = (lesson: AcademyLessonData) => lesson.isFree || lesson.isFreePreview;

export function CoursesView() {
  const { t, locale, host } = useAcademyTexts();
  const categories = useCategories(listAcademyCourseCategories, locale, host);
  const search = useSearch();
  const [categoryId, setCategoryId] = useState<number | null>(null);

  const input = (lastId?: number) => ({
    categoryId: categoryId ?? undefined,
    keyword: search.keyword === '' ? undefined : search.keyword,
    lastId,
  });
  const courses = usePagedList<AcademyCourseData>({
    inputs: JSON.stringify([categoryId, search.keyword, locale, host]),
    first: host ? () => listAcademyCourses(input(), locale).then((a) => (a ? { page: coursePage(a) } : undefined)) : null,
    more: (cursor) => listAcademyCourses(input(cursor), locale).then((a) => (a ? coursePage(a) : undefined)),
    autoSelect: true,
  });
  const courseId = courses.selectedId;

  const detail = usePagedList<AcademyLessonData, AcademyCourseData>({
    inputs: JSON.stringify([courseId, locale, host]),
    first:
      host && courseId !== null
        ? () =>
            Promise.all([getAcademyCourse(courseId, locale), listAcademyLessons(courseId, undefined, locale)]).then(([c, l]) =>
              c && l ? { page: lessonPage(l), detail: c } : undefined,
            )
        : null,
    more: (cursor) => listAcademyLessons(courseId ?? 0, cursor, locale).then((a) => (a ? lessonPage(a) : undefined)),
  });
  const course = detail.detail ?? null;
  const lesson = detail.items.find((l) => l.id === detail.selectedId) ?? null;

  const categoryOf = (c: AcademyCourseData) =>
    c.categoryName ?? categories.find((cat) => cat.id === c.categoryId)?.name ?? t('academy:courses.title');

  const filters = [
    { key: 'all', label: t('academyDesktop.all'), selected: categoryId === null, onSelect: () => setCategoryId(null) },
    ...categories.map((c) => ({
      key: `category:${c.id}`,
      label: c.name,
      selected: c.id === categoryId,
      onSelect: () => setCategoryId(c.id),
    })),
  ];

  return (
    <section className="academy-workspace academy-course-workspace">
      <AcademyHeader eyebrow={t('academyDesktop.courseEyebrow')} title={t('academy:courses.title')} hint={t('academyDesktop.courseHint')} />
      <div className="academy-areas">
        <LibraryColumn
          search={search}
          searchLabel={t('academy:courses.searchPlaceholder')}
          searchButton={t('academy:search.title')}
          filtersLabel={t('academy:courses.title')}
          filters={filters}
          heading={t('academy:courses.title')}
          list={courses}
          row={(c) => ({ id: c.id, title: c.title, secondary: categoryOf(c), cover: c.coverImage })}
          loadingText={t('academy:common.loading')}
          emptyText={t('academy:courses.empty')}
          loadMoreLabel={t('academy:library.allBooks.loadMore')}
        />
        <div className="academy-reader">
          {course ? (
            <>
              <header className={course.coverImage ? 'academy-reader-head has-cover' : 'academy-reader-head'}>
                {course.coverImage ? <AcademyCover className="academy-reader-cover course" src={course.coverImage} /> : null}
                <div>
                  <p className="eyebrow">{course.categoryName ?? t('academy:courses.title')}</p>
                  <h2>{course.title}</h2>
                  {course.subtitle ? <p className="academy-reader-subtitle">{course.subtitle}</p> : null}
                  {course.description ? <p className="academy-reader-description">{course.description}</p> : null}
                  <p className="academy-reader-facts">
                    {course.instructor ? `${t('academy:courses.detail.instructor')} · ${course.instructor}${IDEOGRAPHIC_SPACE}` : ''}
                    {course.totalLessons !== null ? t('academy:courses.lessonsCount', { count: course.totalLessons }) : ''}
                  </p>
                </div>
              </header>
              {lesson ? (
                <LessonPlayer key={lesson.id} lesson={lesson} />
              ) : (
                <div className="academy-reader-empty chapter-prompt">
                  <span aria-hidden="true">
                    {twoDigits(detail.items.length)} / {course.totalLessons ?? '—'}
                  </span>
                  <h2>{t('academyDesktop.selectLesson')}</h2>
                </div>
              )}
            </>
          ) : (
            <ReaderEmpty
              loading={detail.loading}
              loadingText={t('academy:common.loading')}
              prompt={t('academyDesktop.selectCourse')}
              hint={t('academyDesktop.courseHint')}
            >
              {detail.failed ? <LoadFailure failure={detail.failure} onRetry={() => void detail.retry()} /> : null}
            </ReaderEmpty>
          )}
        </div>
        <aside className="academy-inspector">
          <div className="academy-inspector-head">
            <p className="eyebrow">{t('academyDesktop.contents')}</p>
            <h2>{t('academy:courses.lessons.title')}</h2>
            <p>{t('academyDesktop.coursePending')}</p>
          </div>
          <div className="academy-chapter-list">
            {detail.items.map((l) => {
              const selected = l.id === detail.selectedId;
              return (
                <button
                  key={l.id}
                  type="button"
                  className={selected ? 'selected' : undefined}
                  aria-current={selected ? 'true' : undefined}
                  onClick={() => detail.select(l.id)}
                >
                  <span className="academy-chapter-number">{twoDigits(l.lessonNumber)}</span>
                  <span className="academy-chapter-name">{l.title}</span>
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

/** The chosen lesson with its video; the element is new for every lesson. */
function LessonPlayer({ lesson }: { lesson: AcademyLessonData }) {
  const { hasSession, requireSignIn } = useSession();
  const { t, locale, host } = useAcademyTexts();
  const [source, setSource] = useState('');
  const [videoLoading, setVideoLoading] = useState(false);
  const [videoFailed, setVideoFailed] = useState(false);
  const generation = useRef(0);
  const preview = isOpenLesson(lesson);
  // The full form of a lesson's video is served to a signed-in user only.
  const signedOut = !preview && !hasSession;

  useEffect(() => {
    const started = ++generation.current;
    setSource('');
    setVideoFailed(false);
    setVideoLoading(false);
    if (!host || signedOut) return undefined;
    setVideoLoading(true);
    const still = () => generation.current === started;
    getAcademyVideoSource(lesson.id, locale, preview).then(
      (address) => {
        if (!still()) return;
        if (address) setSource(address);
        else {
          setVideoFailed(true);
          setVideoLoading(false);
        }
      },
      (error: unknown) => {
        if (!still()) return;
        console.warn('lesson video source failed:', error);
        setVideoFailed(true);
        setVideoLoading(false);
      },
    );
    return () => {
      generation.current += 1;
    };
  }, [lesson.id, preview, locale, host, signedOut]);

  const ready = () => setVideoLoading(false);
  return (
    <article className="academy-chapter-view">
      <p className="eyebrow">{t('academy:courses.lessons.lessonNumber', { number: lesson.lessonNumber })}</p>
      <h3>{lesson.title}</h3>
      {lesson.description ? <p className="academy-course-description">{lesson.description}</p> : null}
      {signedOut ? (
        <div className="academy-video-signin">
          <p>{t('academyDesktop.signInToWatch')}</p>
          <button type="button" onClick={requireSignIn}>
            {t('record.signIn')}
          </button>
        </div>
      ) : null}
      {source !== '' ? (
        <div className="academy-video-shell">
          <video
            controls
            playsInline
            preload="metadata"
            poster={lesson.thumbnailUrl ?? undefined}
            src={source}
            onLoadedMetadata={ready}
            onCanPlay={ready}
            onError={() => {
              setVideoFailed(true);
              setVideoLoading(false);
            }}
          />
        </div>
      ) : null}
      {videoLoading ? <p className="academy-video-status">{t('academyDesktop.videoLoading')}</p> : null}
      {videoFailed ? <p className="academy-video-pending">{t('academyDesktop.videoError')}</p> : null}
    </article>
  );
}
