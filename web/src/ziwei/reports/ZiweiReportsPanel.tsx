// The AI reports of the ziwei chart on show: a card per chart layer (natal,
// the decade, the year and the month of the analysis date), ordering after a
// confirmation, progress followed every 5 s while the server writes, the
// record's history with paging, and a reader with printing and a chat about
// the open report.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { BaziChartRecord } from '../../engine/calendar';
import {
  queuedEntry,
  ReportDocument,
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
import { useBusyAction } from '../../base/hooks/useBusyAction';
import { useDialogFocus } from '../../base/hooks/useDialogFocus';
import { LineIcon, printFailureMessage } from '../../base';
import {
  generateZiweiReport,
  getZiweiReport,
  getZiweiReportProgress,
  listZiweiReports,
  type ReportData,
  type ReportSummaryData,
  type ZiweiReportPageData,
} from '../../base/commands';
import { normalizeUiLocale, type I18nStore } from '../../base/i18n';
import { DESKTOP_HOST_REQUIRED } from '../../base/commands/errors';
import { ActionFailure } from '../../base/failures/ActionFailure';
import { ListFailure } from '../../base/failures/ListFailure';
import { registerZiweiNamespace } from '../resources';
import {
  generatingIds,
  generatingKey,
  historyEntries,
  LAYER_ICONS,
  LAYER_LABEL_KEYS,
  LAYER_TINTS,
  latestSlotReport,
  layerOfType,
  mergeEntries,
  REPORT_PAGE_SIZE,
  reportDateText,
  reportSlotTitle,
  STATUS_COMPLETED,
  STATUS_GENERATING,
  statusTextKey,
  withEntryFirst,
  ziweiReportBaziId,
  ziweiReportBirthInfo,
  ziweiReportSlots,
  ZIWEI_REPORT_TYPES,
  type DayDivideSetting,
  type ReportLayer,
  type SlotChart,
  type ZiweiReportSlot,
} from './model';
import '../../reports/reportPanels.css';
import './ziweiReports.css';

export interface ZiweiReportsPanelProps extends ReportPanelHostProps {
  chart: SlotChart;
  dayDivide: DayDivideSetting;
  mode: 'reports' | 'history';
  record: BaziChartRecord;
  targetDate: string;
}

export { REPORT_POLL_INTERVAL_MS as POLL_INTERVAL_MS } from '../../reports';
export const PRINT_VIEW = 'ziwei-report';
const SEP = ' · ';

interface Paging {
  page: number;
  total: number;
  totalPages: number;
}

const tint = (layer: ReportLayer) => reportTintStyle(LAYER_TINTS[layer]);


export function ZiweiReportsPanel(props: ZiweiReportsPanelProps) {
  const { t, i18n } = useTranslation('desktop');
  // The cards and statuses read the ziwei texts; registering twice does nothing.
  registerZiweiNamespace(i18n as unknown as I18nStore);
  const { record, mode, chart, targetDate, dayDivide } = props;
  const locale = normalizeUiLocale(i18n.language);
  const baziId = ziweiReportBaziId(record);
  const slots = useMemo(() => ziweiReportSlots(chart, targetDate), [chart, targetDate]);

  const { hasSession, requireSignIn, notify, errorText, signOutIfLost, alive } = useReportPanelHost(props, t);

  const [entries, setEntries] = useState<ReportSummaryData[]>([]);
  const [paging, setPaging] = useState<Record<string, Paging>>({});
  // Signed in, the list is on its way from the first frame: no "not generated"
  // cards with live buttons before it has answered.
  const [listLoading, setListLoading] = useState(hasSession);
  // Why the last load of the list, or of its next page, failed; null when it did not.
  const [listFailure, setListFailure] = useState<{ reason: unknown } | null>(null);
  const [moreFailure, setMoreFailure] = useState<{ reason: unknown } | null>(null);
  // The session and language whose list last answered: a failed load for the
  // same ones keeps showing it, for others it shows nothing of it.
  const listKey = `${hasSession}|${locale}`;
  const [listedKey, setListedKey] = useState<string | null>(null);
  // A refused order, told on its card.
  const [orderError, setOrderError] = useState<{ type: string; text: string } | null>(null);
  // One run at a time for loading more and for ordering: the guards hold
  // before the page draws again, so a double click sends once.
  const moreAction = useBusyAction();
  const moreLoading = moreAction.busy;
  const submitAction = useBusyAction();
  const [confirming, setConfirming] = useState<ZiweiReportSlot | null>(null);
  const submitting = submitAction.busy && submitAction.marker !== '' ? submitAction.marker : null;
  const reader = useOpenedReport<ReportData>({
    noHost: t('ziweiDesktop.desktopHostRequired'),
    failed: (failure) => errorText(failure, 'ziweiDesktop.reportLoadFailed'),
  });

  // Every load bumps its counter; only the latest answer counts, and nothing
  // is applied once the panel has gone.
  const listRequest = useRef(0);

  const resetMore = moreAction.reset;
  const loadList = useCallback(async () => {
    const request = ++listRequest.current;
    const current = () => alive.current && listRequest.current === request;
    resetMore();
    setMoreFailure(null);
    if (!hasSession) {
      setEntries([]);
      setPaging({});
      setListFailure(null);
      setListedKey(null);
      setListLoading(false);
      return;
    }
    const key = `${hasSession}|${locale}`;
    setListLoading(true);
    try {
      const pages = await Promise.all(
        ZIWEI_REPORT_TYPES.map((reportType) => listZiweiReports({ limit: REPORT_PAGE_SIZE, locale, page: 1, reportType })),
      );
      if (!current()) return;
      if (pages.some((p) => p === undefined)) throw new Error(DESKTOP_HOST_REQUIRED);
      const answered = pages as ZiweiReportPageData[];
      setEntries(answered.flatMap((p) => p.items));
      setPaging(
        Object.fromEntries(ZIWEI_REPORT_TYPES.map((type, i) => [type, pagingOf(answered[i]!)])),
      );
      setListedKey(key);
      setListFailure(null);
    } catch (failure) {
      if (!current()) return;
      signOutIfLost(failure);
      setListFailure({ reason: failure });
    } finally {
      if (current()) setListLoading(false);
    }
  }, [hasSession, locale, signOutIfLost, alive, resetMore]);

  // Polling ------------------------------------------------------------------
  const onCompleted = useCallback(() => notify(t('ziweiDesktop.reportReady')), [notify, t]);
  const [progress, setProgress] = useReportProgress({
    key: generatingKey(entries),
    targets: (key) => generatingIds(key).map((id) => ({ id })),
    ask: (target) => getZiweiReportProgress(target.id, locale),
    setEntries,
    onCompleted,
  });

  // Another record drops what belonged to the last one before loading its list.
  const shownRecord = useRef(record.id);
  const { reset: resetReader } = reader;
  useEffect(() => {
    if (shownRecord.current !== record.id) {
      shownRecord.current = record.id;
      resetReader();
      setConfirming(null);
      setProgress({});
      setOrderError(null);
    }
    void loadList();
  }, [record.id, loadList, resetReader, setProgress]);

  const canLoadMore = ZIWEI_REPORT_TYPES.some((type) => {
    const p = paging[type];
    return p !== undefined && p.page < p.totalPages;
  });

  const loadMore = async () => {
    if (moreAction.running()) return;
    const types = ZIWEI_REPORT_TYPES.filter((type) => {
      const p = paging[type];
      return p !== undefined && p.page < p.totalPages;
    });
    if (types.length === 0) return;
    const request = listRequest.current;
    const current = () => alive.current && listRequest.current === request;
    setMoreFailure(null);
    await moreAction.run(
      async () => {
        const pages = await Promise.all(
          types.map((reportType) =>
            listZiweiReports({ limit: REPORT_PAGE_SIZE, locale, page: paging[reportType]!.page + 1, reportType }),
          ),
        );
        if (!current()) return;
        if (pages.some((p) => p === undefined)) throw new Error(DESKTOP_HOST_REQUIRED);
        const answered = pages as ZiweiReportPageData[];
        setEntries((shown) => mergeEntries(shown, answered.flatMap((p) => p.items)));
        setPaging((known) => ({ ...known, ...Object.fromEntries(types.map((type, i) => [type, pagingOf(answered[i]!)])) }));
      },
      (failure) => {
        if (!current()) return;
        signOutIfLost(failure);
        setMoreFailure({ reason: failure });
      },
    );
  };

  // Ordering -----------------------------------------------------------------
  const ask = (slot: ZiweiReportSlot) => {
    if (!hasSession) {
      requireSignIn();
      notify(t('ziweiDesktop.signInForReports'));
      return;
    }
    if (baziId === null) return notify(t('ziwei:result.saveBeforeGenerateTip'));
    if (baziId === 0 && ziweiReportBirthInfo(record, dayDivide) === null) return notify(t('ziweiDesktop.invalidReportBirth'));
    setConfirming(slot);
  };

  const confirm = async () => {
    const slot = confirming;
    setConfirming(null);
    if (slot === null || baziId === null || submitAction.running()) return;
    setOrderError(null);
    await submitAction.run(
      async () => {
        const birthInfo = ziweiReportBirthInfo(record, dayDivide);
        const answer = await generateZiweiReport(
          { baziId, birthInfo, dayDivide, reportIndex: slot.reportIndex, reportType: slot.reportType },
          locale,
        );
        if (!alive.current) return;
        if (answer === undefined) throw new Error(DESKTOP_HOST_REQUIRED);
        const entry = queuedEntry(answer, {
          baziId,
          baziName: record.name,
          reportIndex: slot.reportIndex,
          reportType: slot.reportType,
        });
        setEntries((list) => withEntryFirst(list, entry));
        // No progress is known yet: the card shows 0 % on the bar's 8 % start
        // until the first poll answers.
        setProgress((shown) => {
          const rest = { ...shown };
          delete rest[answer.reportId];
          return rest;
        });
        notify(t('ziweiDesktop.reportQueued'));
      },
      (failure) => {
        if (alive.current) setOrderError({ type: slot.reportType, text: errorText(failure, 'ziwei:result.generateFailed') });
      },
      slot.reportType,
    );
  };

  // Opening ------------------------------------------------------------------
  const open = (entry: ReportSummaryData) => reader.open(entry, () => getZiweiReport(entry.id, locale));

  const openReport = reader.report;
  if (openReport !== null) {
    const heading = openReport.title || record.name;
    const created = reportDateText(openReport.createdAt, locale);
    return (
      <ReportReader
        className="ziwei-reports-panel"
        mode={mode}
        report={openReport}
        eyebrow={t('ziweiDesktop.aiReport')}
        heading={heading}
        meta={created === '' ? null : created}
        printView={PRINT_VIEW}
        printHint={t('ziweiDesktop.printReportHint')}
        chatTitle={`${heading}${SEP}${t(LAYER_LABEL_KEYS[layerOfType(openReport.reportType)])}`}
        onBack={reader.close}
        onPrintFailed={(failure) => notify(printFailureMessage(failure, t))}
      />
    );
  }

  const history = mode === 'history' ? historyEntries(entries, baziId) : [];

  return (
    <div className="ziwei-reports-panel ziwei-side-content" data-mode={mode}>
      <ReportsHeading
        eyebrow={t(mode === 'reports' ? 'ziweiDesktop.aiReport' : 'ziwei:history.title')}
        title={t(mode === 'reports' ? 'ziwei:result.aiAnalysis' : 'ziweiDesktop.reportHistory')}
        description={t(mode === 'reports' ? 'ziweiDesktop.reportPanelDesc' : 'ziweiDesktop.historyPanelDesc')}
        refreshIcon="refresh"
        refreshing={listLoading}
        onRefresh={hasSession ? () => void loadList() : null}
      />
      {!hasSession ? (
        <div className="ziwei-report-gate" data-gate="sign-in">
          <LineIcon name="cloud" size={25} aria-hidden="true" />
          <strong>{t('ziweiDesktop.signInForReports')}</strong>
          <p>{t('ziweiDesktop.signInForReportsDesc')}</p>
          <button type="button" className="ziwei-report-action" onClick={requireSignIn}>
            {t('auth.form.signIn')}
          </button>
        </div>
      ) : baziId === null ? (
        <div className="ziwei-report-gate" data-gate="save">
          <LineIcon name="save" size={25} aria-hidden="true" />
          <strong>{t('ziwei:result.saveToUnlockTitle')}</strong>
          <p>{t('ziwei:result.saveToUnlockDesc')}</p>
        </div>
      ) : listLoading ? (
        <p className="ziwei-panel-loading" role="status">
          {t('ziweiDesktop.loading')}
        </p>
      ) : listFailure !== null && listedKey !== listKey ? (
        // Nothing of the list has been read: the failure takes its place, never "not generated".
        <ListFailure className="ziwei-report-failure" failure={listFailure.reason} sentence={t('ziweiDesktop.reportLoadFailed')} retryLabel={t('ziweiDesktop.retry')} onRetry={() => void loadList()} />
      ) : mode === 'reports' ? (
        <>
          {listFailure !== null ? (
            <ListFailure className="ziwei-report-failure" failure={listFailure.reason} sentence={t('ziweiDesktop.reportLoadFailed')} kept retryLabel={t('ziweiDesktop.retry')} onRetry={() => void loadList()} />
          ) : null}
          <div className="ziwei-report-cards">
            {slots.map((slot) => (
              <SlotCard
                key={slot.reportType}
                slot={slot}
                title={reportSlotTitle(t, slot.layer, slot.reportIndex)}
                report={latestSlotReport(entries, slot, baziId)}
                progress={progress}
                submitting={submitting === slot.reportType}
                error={orderError?.type === slot.reportType ? orderError.text : ''}
                onGenerate={() => ask(slot)}
                onOpen={(entry) => void open(entry)}
              />
            ))}
          </div>
        </>
      ) : (
        <>
          {listFailure !== null ? (
            <ListFailure className="ziwei-report-failure" failure={listFailure.reason} sentence={t('ziweiDesktop.reportLoadFailed')} kept retryLabel={t('ziweiDesktop.retry')} onRetry={() => void loadList()} />
          ) : null}
          <ReportHistoryList
            rows={history.map((entry) => {
              const layer = layerOfType(entry.reportType);
              const created = reportDateText(entry.createdAt, locale);
              const statusText = t(statusTextKey(entry.status));
              return {
                entry,
                icon: LAYER_ICONS[layer],
                tint: LAYER_TINTS[layer],
                title: entry.title || reportSlotTitle(t, layer, entry.reportIndex),
                detail: created === '' ? statusText : `${created}${SEP}${statusText}`,
              };
            })}
            emptyText={t('ziwei:history.empty')}
            onOpen={(entry) => void open(entry)}
          />
          {moreFailure !== null ? (
            <ListFailure
              className="ziwei-report-failure"
              failure={moreFailure.reason}
              sentence={t('ziweiDesktop.historyLoadMoreFailed')}
              kept
              retrying={moreLoading}
              retryLabel={t('ziweiDesktop.retry')}
              onRetry={() => void loadMore()}
            />
          ) : canLoadMore ? (
            <button type="button" className="ziwei-report-text-button ziwei-report-more" disabled={moreLoading} onClick={() => void loadMore()}>
              {t(moreLoading ? 'record.loadingMore' : 'record.loadMore')}
            </button>
          ) : null}
        </>
      )}
      {reader.opening ? <p className="ziwei-panel-loading">{t('ziweiDesktop.loadingReport')}</p> : null}
      {reader.error !== '' ? <p className="ziwei-inline-error">{reader.error}</p> : null}
      {confirming !== null ? (
        <GenerateConfirm
          title={t('ziweiDesktop.confirmGenerateTitle')}
          description={t('ziweiDesktop.confirmGenerateDesc', { report: reportSlotTitle(t, confirming.layer, confirming.reportIndex) })}
          cancelLabel={t('ziweiDesktop.cancel')}
          confirmLabel={t('ziweiDesktop.confirmGenerate')}
          onCancel={() => setConfirming(null)}
          onConfirm={() => void confirm()}
        />
      ) : null}
    </div>
  );
}

/**
 * The question before an order: focus moves into it and stays there, Escape
 * cancels, and focus returns to the card's order button afterwards.
 */
function GenerateConfirm(props: {
  title: string;
  description: string;
  cancelLabel: string;
  confirmLabel: string;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  const dialogRef = useRef<HTMLDivElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);
  useDialogFocus(dialogRef, props.onCancel, cancelRef);
  return (
    <div
      ref={dialogRef}
      className="ziwei-report-confirm"
      role="dialog"
      aria-modal="true"
      aria-labelledby="ziwei-report-confirm-title"
      aria-describedby="ziwei-report-confirm-desc"
    >
      <div>
        <h4 id="ziwei-report-confirm-title">{props.title}</h4>
        <p id="ziwei-report-confirm-desc">{props.description}</p>
        <footer>
          <button ref={cancelRef} type="button" className="ziwei-report-text-button" onClick={props.onCancel}>
            {props.cancelLabel}
          </button>
          <button type="button" className="ziwei-report-action" onClick={props.onConfirm}>
            {props.confirmLabel}
          </button>
        </footer>
      </div>
    </div>
  );
}

function pagingOf(page: ZiweiReportPageData): Paging {
  return { page: page.page, total: page.total, totalPages: page.totalPages };
}

interface SlotCardProps {
  slot: ZiweiReportSlot;
  title: string;
  report: ReportSummaryData | null;
  progress: Readonly<Record<number, number>>;
  submitting: boolean;
  /** Why the last order from this card failed; '' when none did. */
  error: string;
  onGenerate: () => void;
  onOpen: (entry: ReportSummaryData) => void;
}

function SlotCard({ slot, title, report, progress, submitting, error, onGenerate, onOpen }: SlotCardProps) {
  const { t } = useTranslation('desktop');
  const status = report ? report.status : 0;
  return (
    <article className="ziwei-report-card" data-layer={slot.layer} data-type={slot.reportType} data-index={slot.reportIndex} style={tint(slot.layer)}>
      <header>
        <LineIcon name={LAYER_ICONS[slot.layer]} size={17} aria-hidden="true" />
        <strong>{title}</strong>
        <span className="ziwei-report-status" data-status={status}>
          {t(statusTextKey(status))}
          {status === STATUS_COMPLETED ? <LineIcon name="check" size={12} aria-hidden="true" /> : null}
        </span>
      </header>
      <p>{t(slot.descriptionKey)}</p>
      {status === STATUS_GENERATING ? <ReportProgressBar progress={progress} report={report} /> : null}
      <footer>
        {report !== null && status === STATUS_COMPLETED ? (
          <>
            <button type="button" className="ziwei-report-text-button" disabled={submitting} onClick={onGenerate}>
              {t('ziwei:result.regenerate')}
            </button>
            <button type="button" className="ziwei-report-action" onClick={() => onOpen(report)}>
              {t('ziwei:result.viewReport')}
            </button>
          </>
        ) : (
          <button type="button" className="ziwei-report-action" disabled={status === STATUS_GENERATING || submitting} onClick={onGenerate}>
            {t(status === STATUS_GENERATING ? 'ziwei:result.generating' : 'ziwei:result.generate')}
          </button>
        )}
      </footer>
      <ActionFailure className="ziwei-inline-error" text={error} />
    </article>
  );
}

export default ZiweiReportsPanel;
// What the chunk offers besides the panel: the record rules the workspace
// shares for palace readings, and the report renderer.
export { ReportDocument };
export { ziweiReportBaziId, ziweiReportBirthInfo } from './model';
