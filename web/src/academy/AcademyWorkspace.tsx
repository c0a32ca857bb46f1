// The academy: three sections (the library of books, the courses with their
// lessons, the news), each a view of its own that starts afresh whenever its
// tab is chosen. Everything here is public reading; only a lesson that is not
// offered openly needs a signed-in user to play.
import { useState } from 'react';
import { BooksView } from './BooksView';
import { CoursesView } from './CoursesView';
import { NewsView } from './NewsView';
import { useAcademyTexts } from './shared';
import './academy.css';

export type AcademySection = 'books' | 'courses' | 'news';

const SECTIONS: ReadonlyArray<{ section: AcademySection; labelKey: string }> = [
  { section: 'books', labelKey: 'academy:navigation.library' },
  { section: 'courses', labelKey: 'academy:navigation.courses' },
  { section: 'news', labelKey: 'news:navigation.title' },
];

export function AcademyWorkspace() {
  const { t } = useAcademyTexts();
  const [section, setSection] = useState<AcademySection>('books');
  return (
    <div className="academy-shell">
      <nav className="academy-section-tabs" aria-label={t('academy:navigation.title')}>
        {SECTIONS.map(({ section: s, labelKey }) => (
          <button
            key={s}
            type="button"
            data-section={s}
            aria-current={s === section ? 'page' : undefined}
            onClick={() => setSection(s)}
          >
            {t(labelKey)}
          </button>
        ))}
      </nav>
      {section === 'books' ? <BooksView /> : null}
      {section === 'courses' ? <CoursesView /> : null}
      {section === 'news' ? <NewsView /> : null}
    </div>
  );
}

export default AcademyWorkspace;
