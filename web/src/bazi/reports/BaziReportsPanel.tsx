// The AI reports of the chart on show: a card per chart layer, the reports in
// progress followed every 5 s, ordering, the record's history and a reader
// with printing and a chat about the open report.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { BaziChartRecord } from '../../engine/calendar';
import {
  queuedEntry,
  ReportHistoryList,
  ReportProgressBar,
  ReportReader,
  ReportsHeading,
  reportTintStyle,
  useOpenedReport,
  useReportPanelHost,
  useReportProgress,
  type ReportPanelHostProps,
} from '../../reports';
import {
  generateBaziDailyReport,
  generateBaziReport,
  getBaziReport,
  getBaziReportProgress,
  listBaziReports,
  type BaziReportUserSnapshotInput,
  type ReportDetailData,
  type ReportGenerationData,
  type ReportSummaryData,
} from '../../base/commands';
import { DESKTOP_HOST_REQUIRED } from '../../base/commands/errors';
import { ActionFailure } from '../../base/failures/ActionFailure';
import { ListFailure } from '../../base/failures/ListFailure';
import { normalizeUiLocale } from '../../base/i18n';
import { useBusyAction } from '../../base/hooks/useBusyAction';
import { LineIcon } from '../../base/icons/LineIcon';
import { printFailureMessage } from '../../base/print/printView';
import type { FortuneContext } from '../navigatorModel';
import { buildReportSnapshot } from '../reportSnapshot';
import {
  allReportCards,
  buildReportCards,
  DAILY_TYPE,
  findReportForCard,
  isInProgress,
  LAYER_TINTS,
  layerOfType,
  pollingKey,
  pollingTargets,
  reportDateText,
  reportHistory,
  resolveReportBaziId,
  STATUS_COMPLETED,
  STATUS_FAILED,
  withEntryFirst,
  type BaziReportCard,
} from './model';
import '../../reports/reportPanels.css';
import './reportsPanel.css';

export interface BaziReportsPanelProps extends ReportPanelHostProps {
  fortuneContext: FortuneContext | null;
  initialReportType?: string | null;
  record: BaziChartRecord;
  recordSource: string;
}

export { REPORT_POLL_INTERVAL_MS as POLL_INTERVAL_MS } from '../../reports';
export const PRINT_VIEW = 'bazi-report';
const SEP = ' · ';

const CARD_ICONS: Readonly<Record<string, string>> = { natal: 'sparkles', dayun: 'clock' };

const tint = (layer: keyof typeof LAYER_TINTS) => reportTintStyle(LAYER_TINTS[layer]);

export function BaziReportsPanel(props: BaziReportsPanelProps) {
  const { t, i18n } = useTranslation('desktop');
  const { record, recordSource, fortuneContext, initialReportType } = props;
  const locale = normalizeUiLocale(i18n.language);
  const baziId = resolveReportBaziId(record, recordSource);

  const { hasSession, requireSignIn, notify, errorText, signOutIfLost, alive } = useReportPanelHost(props, t);

  const context = fortuneContext && fortuneContext.recordId === record.id ? fortuneContext : null;
  const snapshot = useMemo(() => buildReportSnapshot(record, context), [record, context]);
  const cards = useMemo(() => buildReportCards(snapshot, baziId), [snapshot, baziId]);
  const labelledCards = useMemo(() => allReportCards(snapshot), [snapshot]);

  const [reports, setReports] = useState<ReportSummaryData[]>([]);
  const [loading, setLoading] = useState(false);
  // Why the last load of the list failed; null when it did not.
  const [listFailure, setListFailure] = useState<{ reason: unknown } | null>(null);
  // The chart, session and language whose list last answered: a failed load
  // for the same ones keeps showing it, for others it shows nothing of it.
  const listKey = `${hasSession}|${baziId}|${locale}`;
  const [listedKey, setListedKey] = useState<string | null>(null);
  // A refused order, told on its card.
  const [orderError, setOrderError] = useState<{ type: string; text: string } | null>(null);
  const reader = useOpenedReport<ReportDetailData>({
    noHost: t('ziweiDesktop.desktopHostRequired'),
    failed: (failure) => errorText(failure, 'baziReports.loadFailed'),
  });
  // One order at a time, named by its card: a double click orders once.
  const ordering = useBusyAction<string>();

  // Every (re)load bumps its counter; only the latest answer counts.
  const listRequest = useRef(0);

  const loadList = useCallback(
    async (withIndicator: boolean) => {
      const request = ++listRequest.current;
      const current = () => alive.current && listRequest.current === request;
      if (!hasSession || baziId === null) {
        setReports([]);
        setListFailure(null);
        setListedKey(null);
        setLoading(false);
        return;
      }
      if (withIndicator) setLoading(true);
      const key = `${hasSession}|${baziId}|${locale}`;
      try {
        const answer = await listBaziReports(baziId, locale);
        if (!current()) return;
        if (answer === undefined) throw new Error(DESKTOP_HOST_REQUIRED);
        setReports(answer);
        setListedKey(key);
        setListFailure(null);
      } catch (failure) {
        if (!current()) return;
        signOutIfLost(failure);
        setListFailure({ reason: failure });
      } finally {
        if (current()) setLoading(false);
      }
    },
    [hasSession, baziId, locale, signOutIfLost, alive],
  );

  // Polling ------------------------------------------------------------------
  const reload = useRef(loadList);
  reload.current = loadList;
  const onCompleted = useCallback(() => {
    notify(t('baziReports.ready'));
    void reload.current(false);
  }, [notify, t]);
  const [progress, setProgress] = useReportProgress({
    key: pollingKey(reports),
    targets: pollingTargets,
    ask: (target) => getBaziReportProgress(target.id, target.reportType, locale),
    setEntries: setReports,
    onCompleted,
  });

  // A new record, sign-in state, chart id or language starts the panel afresh.
  const { reset: resetReader } = reader;
  useEffect(() => {
    resetReader();
    setProgress({});
    setOrderError(null);
    void loadList(true);
  }, [record, loadList, resetReader, setProgress]);

  // Ordering -----------------------------------------------------------------
  const order = async (card: BaziReportCard) => {
    if (!hasSession) {
      requireSignIn();
      notify(t('baziReports.signInTitle'));
      return;
    }
    if (baziId === null) return notify(t('baziReports.saveTitle'));
    if (snapshot === null) return notify(t('baziReports.invalidChart'));
    const user: BaziReportUserSnapshotInput = snapshot;
    const daily = card.type === DAILY_TYPE;
    if (daily && baziId !== 0) return notify(t('baziReports.dailySelfOnly'));
    setOrderError(null);
    await ordering.run(
      async () => {
        let answer: ReportGenerationData | undefined;
        if (daily) {
          answer = await generateBaziDailyReport(
            { ganZhi: snapshot.currentLiuRi.zhu, reportDate: card.index, user },
            locale,
          );
        } else {
          answer = await generateBaziReport(
            { baziId, reportIndex: card.index, reportType: card.type, user },
            locale,
          );
        }
        if (!alive.current) return;
        if (answer === undefined) throw new Error(DESKTOP_HOST_REQUIRED);
        const entry = queuedEntry(answer, {
          baziId: daily ? 0 : baziId,
          baziName: null,
          reportIndex: card.index,
          reportType: card.type,
        });
        setReports((list) => withEntryFirst(list, entry));
        setProgress((shown) => ({ ...shown, [answer.reportId]: 0 }));
        notify(t('ziweiDesktop.reportQueued'));
      },
      (failure) => {
        if (alive.current) setOrderError({ type: card.type, text: errorText(failure, 'baziReports.generateFailed') });
      },
      card.type,
    );
  };

  // Opening ------------------------------------------------------------------
  const open = async (entry: ReportSummaryData) => {
    if (baziId === null) return;
    await reader.open(entry, () => getBaziReport(baziId, entry.id, entry.reportType, locale));
  };

  // The card asked for by the host is brought into view once the list is there.
  const cardsRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!initialReportType || loading) return undefined;
    const frame = requestAnimationFrame(() => {
      const target = cardsRef.current?.querySelector<HTMLElement>('[data-lingji-target]');
      target?.scrollIntoView?.({ block: 'nearest' });
    });
    return () => cancelAnimationFrame(frame);
  }, [initialReportType, loading]);

  const cardLabel = (card: BaziReportCard) =>
    card.context === '' ? t(`baziReports.type.${card.layer}`) : `${t(`baziReports.type.${card.layer}`)}${SEP}${card.context}`;

  const openReport = reader.report;
  if (openReport !== null) {
    const card = labelledCards.find((c) => c.type === openReport.reportType);
    const created = reportDateText(openReport.createdAt, locale);
    return (
      <ReportReader
        className="bazi-reports-panel"
        report={openReport}
        eyebrow={t('baziReports.eyebrow')}
        heading={card ? cardLabel(card) : record.name}
        meta={created === '' ? record.name : `${record.name}${SEP}${created}`}
        printView={PRINT_VIEW}
        printHint={t('baziReports.printHint')}
        chatTitle={`${record.name}${SEP}${card ? cardLabel(card) : t('baziReports.title')}`}
        onBack={reader.close}
        onPrintFailed={(failure) => notify(printFailureMessage(failure, t))}
      />
    );
  }

  const gate = !hasSession
    ? { icon: 'cloud', title: 'baziReports.signInTitle', text: 'baziReports.signInDesc', signIn: true }
    : baziId === null
      ? { icon: 'save', title: 'baziReports.saveTitle', text: 'baziReports.saveDesc', signIn: false }
      : snapshot === null
        ? { icon: 'sliders', title: 'baziReports.invalidChart', text: 'baziReports.invalidChartDesc', signIn: false }
        : null;
  const history = reportHistory(reports, baziId);

  return (
    <div className="bazi-reports-panel ziwei-side-content ziwei-reports-panel">
      <ReportsHeading
        eyebrow={t('baziReports.eyebrow')}
        title={t('baziReports.title')}
        description={t('baziReports.description')}
        refreshIcon="history"
        refreshing={loading}
        onRefresh={hasSession ? () => void loadList(true) : null}
      />
      {gate ? (
        <div className="ziwei-report-gate">
          <LineIcon name={gate.icon} size={25} aria-hidden="true" />
          <strong>{t(gate.title)}</strong>
          <p>{t(gate.text)}</p>
          {gate.signIn ? (
            <button type="button" className="ziwei-report-action" onClick={requireSignIn}>
              {t('auth.form.signIn')}
            </button>
          ) : null}
        </div>
      ) : loading ? (
        <p className="ziwei-panel-loading">{t('ziweiDesktop.loading')}</p>
      ) : listFailure !== null && listedKey !== listKey ? (
        // Nothing of this chart's list has been read: the failure takes its place, never "not generated".
        <ListFailure className="ziwei-report-failure" failure={listFailure.reason} sentence={t('baziReports.loadFailed')} retryLabel={t('ziweiDesktop.retry')} onRetry={() => void loadList(true)} />
      ) : (
        <>
          {listFailure !== null ? (
            <ListFailure className="ziwei-report-failure" failure={listFailure.reason} sentence={t('baziReports.loadFailed')} kept retryLabel={t('ziweiDesktop.retry')} onRetry={() => void loadList(true)} />
          ) : null}
          <div className="ziwei-report-cards" ref={cardsRef}>
            {cards.map((card) => (
              <ReportCardView
                key={card.type}
                card={card}
                label={cardLabel(card)}
                report={findReportForCard(reports, card, baziId)}
                progress={progress}
                sending={ordering.busy && ordering.marker === card.type}
                target={initialReportType === card.type}
                error={orderError?.type === card.type ? orderError.text : ''}
                onOrder={() => void order(card)}
                onOpen={(entry) => void open(entry)}
              />
            ))}
          </div>
          <section className="bazi-report-history">
            <header>
              <h4>{t('baziReports.historyTitle')}</h4>
              <span>{history.length}</span>
            </header>
            <ReportHistoryList
              rows={history.map((entry) => {
                const layer = layerOfType(entry.reportType);
                return {
                  entry,
                  icon: 'reports',
                  tint: LAYER_TINTS[layer],
                  title: `${t(`baziReports.type.${layer}`)}${SEP}${entry.reportIndex}`,
                  detail: `${reportDateText(entry.createdAt, locale)}${SEP}${t(statusKey(entry.status, true))}`,
                };
              })}
              emptyText={t('baziReports.historyEmpty')}
              onOpen={(entry) => void open(entry)}
            />
          </section>
        </>
      )}
      {reader.opening ? <p className="ziwei-panel-loading">{t('ziweiDesktop.loadingReport')}</p> : null}
      {reader.error !== '' ? <p className="ziwei-inline-error">{reader.error}</p> : null}
    </div>
  );
}

/**
 * The status text of a report. A failed report says so, never "generating";
 * `listed` is for the history, where a report without a status of its own is
 * still being written.
 */
function statusKey(status: number | null, listed = false): string {
  if (status === STATUS_COMPLETED) return 'baziReports.completed';
  if (status === STATUS_FAILED) return 'ziweiDesktop.reportFailed';
  if (status !== null && (isInProgress(status) || listed)) return 'baziReports.generating';
  return 'baziReports.notGenerated';
}

interface ReportCardViewProps {
  card: BaziReportCard;
  label: string;
  report: ReportSummaryData | null;
  progress: Readonly<Record<number, number>>;
  sending: boolean;
  target: boolean;
  /** Why the last order from this card failed; '' when none did. */
  error: string;
  onOrder: () => void;
  onOpen: (entry: ReportSummaryData) => void;
}

function ReportCardView({ card, label, report, progress, sending, target, error, onOrder, onOpen }: ReportCardViewProps) {
  const { t } = useTranslation('desktop');
  const status = report ? report.status : null;
  const running = report !== null && isInProgress(report.status);
  return (
    <article
      className="ziwei-report-card"
      data-layer={card.layer}
      data-type={card.type}
      data-lingji-target={target ? 'true' : undefined}
      style={tint(card.layer)}
    >
      <header>
        <LineIcon name={CARD_ICONS[card.layer] ?? 'calendar'} size={17} aria-hidden="true" />
        <strong>{label}</strong>
        <span className="ziwei-report-status" data-status={status ?? 'none'}>
          {t(statusKey(status))}
          {status === STATUS_COMPLETED ? <LineIcon name="check" size={12} aria-hidden="true" /> : null}
        </span>
      </header>
      <p>{t(`baziReports.desc.${card.layer}`)}</p>
      {running ? <ReportProgressBar progress={progress} report={report} /> : null}
      <footer>
        {report !== null && status === STATUS_COMPLETED ? (
          <>
            <button type="button" className="ziwei-report-text-button" disabled={sending} onClick={onOrder}>
              {t('baziReports.regenerate')}
            </button>
            <button type="button" className="ziwei-report-action" onClick={() => onOpen(report)}>
              {t('baziReports.view')}
            </button>
          </>
        ) : (
          <button type="button" className="ziwei-report-action" disabled={running || sending} onClick={onOrder}>
            {t(running ? 'baziReports.generating' : 'baziReports.generate')}
          </button>
        )}
      </footer>
      <ActionFailure className="ziwei-inline-error" text={error} />
    </article>
  );
}

export default BaziReportsPanel;
