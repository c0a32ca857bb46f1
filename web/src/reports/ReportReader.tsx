// The reader of a chart's AI report: the way back to the list, printing (also
// with Ctrl+P while the reader is up), the document and the chat about it.
import { useTranslation } from 'react-i18next';
import type { ReportSummaryData } from '../base/commands';
import { LineIcon } from '../base/icons/LineIcon';
import { usePrintShortcut } from '../base/print/printView';
import { ReportChatPanel } from './lazyChat';
import { ReportDocument } from './ReportDocument';

export interface ReportReaderProps {
  /** The panel's own class, kept while the reader is up. */
  className: string;
  mode?: string;
  report: ReportSummaryData & { answerContent: unknown };
  eyebrow: string;
  heading: string;
  /** The line under the heading; none when null. */
  meta: string | null;
  /** The print view the page takes while printing. */
  printView: string;
  printHint: string;
  chatTitle: string;
  onBack: () => void;
  onPrintFailed: (failure: unknown) => void;
}

export function ReportReader(props: ReportReaderProps) {
  const { t } = useTranslation('desktop');
  const { report } = props;
  const backLabel = t('ziweiDesktop.backToReports');
  const print = usePrintShortcut(props.printView, true, props.onPrintFailed);
  return (
    <div className={`${props.className} ziwei-side-content ziwei-report-reader`} data-mode={props.mode}>
      <header className="ziwei-report-reader-header">
        <button type="button" className="ziwei-report-back" aria-label={backLabel} title={backLabel} onClick={props.onBack}>
          <LineIcon name="back" size={15} aria-hidden="true" />
        </button>
        <div className="ziwei-report-reader-title">
          <p className="ziwei-panel-eyebrow">{props.eyebrow}</p>
          <h3>{props.heading}</h3>
          {props.meta === null ? null : <p className="ziwei-report-reader-meta">{props.meta}</p>}
        </div>
        <button type="button" className="ziwei-report-print" title={props.printHint} onClick={print}>
          <LineIcon name="download" size={13} aria-hidden="true" />
          <span>{t('ziweiDesktop.printReport')}</span>
        </button>
      </header>
      <div className="ziwei-report-reader-scroll">
        <ReportDocument content={report.answerContent} reportType={report.reportType} />
        <ReportChatPanel
          key={report.id}
          refId={report.id}
          refType={report.reportType}
          title={props.chatTitle}
        />
      </div>
    </div>
  );
}
