// The result card of a record tool (xiao liu ren, meihua, qimen): the chart,
// the archive or the finished report, with the card's badges, notices and
// action bar around the chart.
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { CloudActionBar, CloudNotices, historyBusyId, ResultBadges } from './cloud';
import { EmptyState } from './controls';
import { HistoryList } from './history';
import { ReportView } from './ReportView';
import type { DivinationRecordBase, DivinationView, RecordList, ReportGeneration } from './useRecordTool';
import './divination.css';

/** Opens the archive: a sign-in first when there is no session, else the list and its first page. */
export function openHistory(
  hasSession: boolean,
  requireSignIn: () => void,
  setView: (view: DivinationView) => void,
  load: (append?: boolean) => Promise<void>,
): void {
  if (!hasSession) {
    requireSignIn();
    return;
  }
  setView('history');
  void load(false);
}

export interface CloudPanelProps<R extends DivinationRecordBase> {
  toolName: string;
  /** The tool's icon, shown by the empty chart. */
  icon: string;
  view: DivinationView;
  setView: (view: DivinationView) => void;
  /** A cast is on screen (the chart view draws `children`). */
  hasCast: boolean;
  record: R | null;
  list: RecordList<R>;
  report: ReportGeneration<R>;
  /** The tool's own busy marker: '' when idle, 'save', 'cast', or 'open-' followed by an id. */
  toolBusy: string;
  onSave: () => void;
  /** Opens the archive (or asks for a sign-in first). */
  onOpenHistory: () => void;
  onOpenRecord: (record: R) => void;
  getSubtitle: (record: R) => string;
  getSymbol: (record: R) => string;
  getTitle: (record: R) => string;
  reportType: string;
  /** One character standing for the tool in the report heading. */
  symbol: string;
  /** The current record's casting time as the report's matter line shows it. */
  castingTime: string;
  /** The chart's heading (eyebrow and title); the badges are put beside it. */
  heading?: ReactNode;
  children?: ReactNode;
}

export function CloudPanel<R extends DivinationRecordBase>(props: CloudPanelProps<R>) {
  const { t } = useTranslation('desktop');
  const { list, record, report, toolName, view } = props;
  const showReport = view === 'report' && record !== null && record.status === 2;
  const back = () => props.setView('chart');

  let body: ReactNode;
  if (view === 'history') {
    body = (
      <HistoryList
        busyId={historyBusyId(list.busyId, props.toolBusy, report.busy)}
        error={list.error}
        loadFailure={list.failed ? { failure: list.failure, step: list.failedStep, sentence: list.failedSentence } : null}
        deleteLine={list.deleteLine}
        getSubtitle={props.getSubtitle}
        getSymbol={props.getSymbol}
        getTitle={props.getTitle}
        hasMore={list.hasMore}
        loaded={list.loaded}
        loading={list.loading}
        onBack={back}
        onLoadMore={() => void list.load(true)}
        onRetry={() => void list.retry()}
        onOpen={props.onOpenRecord}
        onOpenReport={(r) => void report.openReport(r)}
        onRemove={(r) => void list.remove(r)}
        records={list.records}
        toolName={toolName}
        total={list.total}
      />
    );
  } else if (showReport) {
    body = (
      <ReportView
        content={record.answerContent}
        eyebrow={t('workshop.cloud.reportEyebrowGeneric', { tool: toolName })}
        matter={`${record.matter} · ${props.castingTime}`}
        onBack={back}
        onPrint={report.printReport}
        reportType={props.reportType}
        symbol={props.symbol}
        title={t('workshop.cloud.reportTitleGeneric', { tool: toolName })}
      />
    );
  } else {
    body = (
      <>
        <header className="workshop-result-heading">
          <div>{props.heading}</div>
          <ResultBadges record={record} />
        </header>
        {props.hasCast ? props.children : <EmptyState icon={props.icon} />}
        <CloudNotices error={list.error} record={record} />
        <CloudActionBar
          record={record}
          toolName={toolName}
          toolBusy={props.toolBusy !== ''}
          saving={props.toolBusy === 'save'}
          reportBusy={report.busy}
          onHistory={props.onOpenHistory}
          onSave={props.onSave}
          onGenerate={() => void report.prepareGeneration()}
          onReadReport={() => record && void report.openReport(record)}
        />
      </>
    );
  }

  return <section className={showReport ? 'workshop-result-card report-mode' : 'workshop-result-card'}>{body}</section>;
}
