// Every AI report of the signed-in user in one archive: the first page of all
// nineteen types at once, merged newest first, filtered by family, type,
// status and text; older pages on demand; reports still being written are
// followed until done; a completed one opens in a reader with its family's
// renderer, printing and, for chart and liuyao reports, the follow-up chat.
// The state and commands live in `useReportArchive`; this draws them.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { I18nStore } from '../../base/i18n';
import { LineIcon } from '../../base/icons/LineIcon';
import { printFailureMessage, usePrintShortcut } from '../../base/print/printView';
import { useSession } from '../../base/session/session';
import type { ReportArchiveWorkspaceProps } from '../../base/workspaceProps';
import { ARCHIVE_POLL_INTERVAL_MS } from '../useReportPolling';
import { registerZiweiNamespace } from '../ziweiResources';
import { ArchiveBrowser } from './ArchiveBrowser';
import { ArchiveReader } from './ArchiveReader';
import { useArchiveTexts } from './archiveTexts';
import { useReportArchive } from './useReportArchive';
import './reportArchive.css';

export { ARCHIVE_POLL_INTERVAL_MS };
export const ARCHIVE_PRINT_VIEW = 'archive-report';

export function ReportArchiveWorkspace({ initialTarget }: ReportArchiveWorkspaceProps) {
  const { t, i18n } = useTranslation('desktop');
  const { hasSession, requireSignIn } = useSession();
  // The ziwei layer labels come from the ziwei texts; registering twice does nothing.
  registerZiweiNamespace(i18n as unknown as I18nStore);
  const archive = useReportArchive({ initialTarget });
  const { timeText, subjectOf } = useArchiveTexts(archive.locale, archive.typeLabel);
  const opened = archive.openReport;
  // A print that does not start says why under the reader's print button.
  const [printError, setPrintError] = useState('');
  // Every print that starts, by the button or by Ctrl+P, clears the last one's failure.
  const print = usePrintShortcut(
    ARCHIVE_PRINT_VIEW,
    opened !== null,
    (failure) => setPrintError(printFailureMessage(failure, t)),
    (printing) => {
      if (printing) setPrintError('');
    },
  );
  useEffect(() => setPrintError(''), [opened]);

  const metric = (value: number) => (archive.loading ? '—' : value);
  const hero = (
    <header className="report-archive-hero">
      <div className="report-archive-intro">
        <span className="report-archive-mark" aria-hidden="true">
          <LineIcon name="reports" size={22} />
        </span>
        <div>
          <p className="report-archive-eyebrow">{t('modules.reports.eyebrow')}</p>
          <h1>{t('modules.reports.title')}</h1>
          <p className="report-archive-description">{t('reportArchive.description')}</p>
        </div>
      </div>
      <dl className="report-archive-metrics" aria-label={t('reportArchive.summary')}>
        <div>
          <dt>{t('reportArchive.total')}</dt>
          <dd>{metric(archive.totalMetric)}</dd>
        </div>
        <div>
          <dt>{t('reportArchive.loadedCompleted')}</dt>
          <dd>{metric(archive.completedCount)}</dd>
        </div>
        <div>
          <dt>{t('reportArchive.generating')}</dt>
          <dd>{metric(archive.generatingCount)}</dd>
        </div>
      </dl>
    </header>
  );

  // The list stays drawn (hidden) while a report is read: opening a report and
  // going back show and hide it instead of taking a thousand rows down and
  // building them again, and going back finds the list where it was left.
  return (
    <>
      {opened !== null ? (
        <ArchiveReader
          opened={opened}
          subject={subjectOf(opened.entry, true)}
          typeLabel={archive.typeLabel(opened.entry.reportType)}
          time={timeText(opened.entry.createdAt)}
          onBack={archive.closeReport}
          onPrint={print}
          printError={printError}
        />
      ) : null}
      <section className="report-archive-workspace" hidden={opened !== null}>
        {hero}
        {hasSession ? (
          <ArchiveBrowser archive={archive} />
        ) : (
          <div className="report-archive-gate">
            <LineIcon name="cloud" size={26} aria-hidden="true" />
            <h2>{t('reportArchive.signInTitle')}</h2>
            <p>{t('reportArchive.signInDescription')}</p>
            <button type="button" onClick={requireSignIn}>
              {t('auth.form.signIn')}
            </button>
          </div>
        )}
      </section>
    </>
  );
}

export default ReportArchiveWorkspace;
