// How the archive words an entry: its time, and whose report it is.
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { formatInstant } from '../../base/dates/localDates';
import { archiveTime, type ReportArchiveEntry } from './model';

const TIME_FORMAT: Intl.DateTimeFormatOptions = { day: '2-digit', month: 'short', year: 'numeric', hour: '2-digit', minute: '2-digit' };

export interface ArchiveTexts {
  timeText: (value: string | null) => string;
  /** The row's subject: the tool for a lingji report (its own title in the reader), the question, or the chart. */
  subjectOf: (entry: ReportArchiveEntry, inReader: boolean) => string;
}

/** The same functions for as long as the language is the same, so that rows drawn with them can be skipped. */
export function useArchiveTexts(locale: string, typeLabel: (reportType: string) => string): ArchiveTexts {
  const { t } = useTranslation('desktop');
  return useMemo(
    () => ({
      timeText: (value) => formatInstant(archiveTime(value), locale, TIME_FORMAT) ?? t('reportArchive.noDate'),
      subjectOf: (entry, inReader) => {
        if (entry.family === 'lingji') return inReader ? (entry.title ?? typeLabel(entry.reportType)) : typeLabel(entry.reportType);
        if (entry.family === 'divination') return entry.title ?? t('reportArchive.divinationUntitled');
        if (entry.baziId === 0) return t('reportArchive.self');
        return entry.baziName ?? t('reportArchive.archiveNumber', { id: entry.baziId });
      },
    }),
    [locale, t, typeLabel],
  );
}

export const FAMILY_LABELS = {
  all: 'reportArchive.all',
  bazi: 'reportArchive.bazi',
  ziwei: 'reportArchive.ziwei',
  lingji: 'reportArchive.lingji',
  divination: 'reportArchive.divination',
} as const;
