// A completed report of the archive in its reader: the family's renderer,
// printing and, for chart and liuyao reports, the follow-up chat.
import { useTranslation } from 'react-i18next';
import { ActionFailure } from '../../base/failures/ActionFailure';
import { LineIcon } from '../../base/icons/LineIcon';
import { SafeRichText } from '../../base/richText/SafeRichText';
import { KlineReportView } from '../kline/KlineReportView';
import { ReportChatPanel } from '../lazyChat';
import { ReportDocument } from '../ReportDocument';
import { FAMILY_LABELS } from './archiveTexts';
import { archiveEntryKey, archiveTypeInfo, shownIndex, type ArchiveFamily, type OpenedArchiveReport } from './model';

const CHAT_FAMILIES = new Set<ArchiveFamily>(['bazi', 'ziwei', 'divination']);

export interface ArchiveReaderProps {
  opened: OpenedArchiveReport;
  subject: string;
  typeLabel: string;
  time: string;
  onBack: () => void;
  onPrint: () => void;
  /** Why the last print did not start; '' when it did. */
  printError: string;
}

export function ArchiveReader({ opened, subject, typeLabel, time, onBack, onPrint, printError }: ArchiveReaderProps) {
  const { t } = useTranslation('desktop');
  const { entry, content } = opened;
  const info = archiveTypeInfo(entry.reportType);
  const metaParts = [subject, shownIndex(entry.reportIndex) ? entry.reportIndex : null, time];
  const backLabel = t('reportArchive.back');
  return (
    <section className="report-archive-workspace report-archive-reading">
      <header className="report-archive-reader-header">
        <button type="button" className="report-archive-back" aria-label={backLabel} title={backLabel} onClick={onBack}>
          <LineIcon name="back" size={16} aria-hidden="true" />
        </button>
        <div className="report-archive-reader-title">
          <p className="report-archive-eyebrow">{t(FAMILY_LABELS[entry.family])}</p>
          <h1>{typeLabel}</h1>
          <p className="report-archive-reader-meta">{metaParts.filter((part) => part !== null).join(' · ')}</p>
        </div>
        <button type="button" className="report-archive-print" onClick={onPrint}>
          <LineIcon name="download" size={15} aria-hidden="true" />
          <span>{t('ziweiDesktop.printReport')}</span>
        </button>
      </header>
      <ActionFailure className="report-archive-detail-error" text={printError} />
      <div className="report-archive-reader-scroll">
        <div className="report-archive-document">
          {entry.reportType === 'najia_liuyao' ? (
            <ReportDocument
              content={content}
              reportType="najia_liuyao"
              heading={{ symbol: '易', eyebrow: t('workshop.cloud.reportEyebrow'), title: t('workshop.cloud.reportTitle') }}
            />
          ) : entry.reportType === 'kline' ? (
            <KlineReportView content={content} />
          ) : entry.reportType === 'palmistry' || entry.reportType === 'physiognomy' ? (
            <div className="biometric-archive-document">
              <SafeRichText content={typeof content === 'string' ? content : ''} />
            </div>
          ) : (
            <ReportDocument content={content} reportType={entry.reportType} />
          )}
          {CHAT_FAMILIES.has(info.family) ? (
            <ReportChatPanel
              key={archiveEntryKey(entry)}
              refId={entry.id}
              refType={entry.reportType}
              title={`${subject} · ${typeLabel}`}
            />
          ) : null}
        </div>
      </div>
    </section>
  );
}
