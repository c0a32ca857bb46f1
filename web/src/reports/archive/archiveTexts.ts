// How the archive words an entry: its time, and whose report it is.
import { useTranslation } from 'react-i18next';
import { formatInstant } from '../../base/dates/localDates';
import { archiveTime, type ReportArchiveEntry } from './model';

export function useArchiveTexts(locale: string, typeLabel: (reportType: string) => string) {
  const { t } = useTranslation('desktop');

  const timeText = (value: string | null): string => {
    const shown = formatInstant(archiveTime(value), locale, { day: '2-digit', month: 'short', year: 'numeric', hour: '2-digit', minute: '2-digit' });
    return shown ?? t('reportArchive.noDate');
  };

  /** The row's subject: the tool for a lingji report (its own title in the reader), the question, or the chart. */
  const subjectOf = (entry: ReportArchiveEntry, inReader: boolean): string => {
    if (entry.family === 'lingji') return inReader ? (entry.title ?? typeLabel(entry.reportType)) : typeLabel(entry.reportType);
    if (entry.family === 'divination') return entry.title ?? t('reportArchive.divinationUntitled');
    if (entry.baziId === 0) return t('reportArchive.self');
    return entry.baziName ?? t('reportArchive.archiveNumber', { id: entry.baziId });
  };

  return { timeText, subjectOf };
}

export const FAMILY_LABELS = {
  all: 'reportArchive.all',
  bazi: 'reportArchive.bazi',
  ziwei: 'reportArchive.ziwei',
  lingji: 'reportArchive.lingji',
  divination: 'reportArchive.divination',
} as const;
