// The AI reports of the chart on show: a card per chart layer, the reports in
// progress followed every 5 s, ordering, the record's history and a reader
// with printing and a chat about the open report.
import { useCallback, useEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';
import type { BaziChartRecord } from '../../engine/calendar';
import { ReportChatPanel, ReportDocument, reportErrorText } from '../../reports';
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
} from '../../shell/commands';
import { normalizeUiLocale } from '../../shell/i18n';
import { LineIcon } from '../../shell/icons/LineIcon';
import { usePrintShortcut } from '../../shell/print/printView';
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
  STATUS_GENERATING,
  withEntryFirst,
  type BaziReportCard,
} from './model';
import '../../reports/reportPanels.css';
import './reportsPanel.css';

export interface BaziReportsPanelProps {
  fortuneContext: FortuneContext | null;
  hasSession: boolean;
  initialReportType?: string | null;
  onNotify: (text: string) => void;
  onRequireAuth: () => void;
  onSessionExpired: () => void;
  record: BaziChartRecord;
  recordSource: string;
}

export const POLL_INTERVAL_MS = 5000;
export const PRINT_VIEW = 'bazi-report';
const SEP = ' · ';

const CARD_ICONS: Readonly<Record<string, string>> = { natal: 'sparkles', dayun: 'clock' };

type TintStyle = CSSProperties & { '--report-tint': string };
const tint = (layer: keyof typeof LAYER_TINTS): TintStyle => ({ '--report-tint': LAYER_TINTS[layer] });

export function BaziReportsPanel(props: BaziReportsPanelProps) {
  const { t, i18n } = useTranslation('desktop');
  const { record, recordSource, hasSession, fortuneContext, initialReportType } = props;
  const locale = normalizeUiLocale(i18n.language);
  const baziId = resolveReportBaziId(record, recordSource);

  // The host's callbacks change identity on every render; the panel reads the latest.
  const callbacks = useRef(props);
  callbacks.current = props;
  const notify = useCallback((text: string) => callbacks.current.onNotify(text), []);
  const errorText = useCallback(
    (failure: unknown, fallbackKey: string) =>
      reportErrorText(failure, t(fallbackKey), t, () => callbacks.current.onSessionExpired()),
    [t],
  );

  const context = fortuneContext && fortuneContext.recordId === record.id ? fortuneContext : null;
  const snapshot = useMemo(() => buildReportSnapshot(record, context), [record, context]);
  const cards = useMemo(() => buildReportCards(snapshot, baziId), [snapshot, baziId]);
  const labelledCards = useMemo(() => allReportCards(snapshot), [snapshot]);

  const [reports, setReports] = useState<ReportSummaryData[]>([]);
  const [loading, setLoading] = useState(false);
  const [listError, setListError] = useState('');
  const [progress, setProgress] = useState<Record<number, number>>({});
  const [openReport, setOpenReport] = useState<ReportDetailData | null>(null);
  const [opening, setOpening] = useState(false);
  const [openError, setOpenError] = useState('');
  const [sending, setSending] = useState<ReadonlySet<string>>(() => new Set());

  // Every (re)load and every opening bumps its counter; only the latest answer counts.
  const listRequest = useRef(0);
  const openRequest = useRef(0);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const loadList = useCallback(
    async (withIndicator: boolean) => {
      const request = ++listRequest.current;
      const current = () => alive.current && listRequest.current === request;
      if (!hasSession || baziId === null) {
        setReports([]);
        setListError('');
        setLoading(false);
        return;
      }
      if (withIndicator) setLoading(true);
      setListError('');
      try {
        const answer = await listBaziReports(baziId, locale);
        if (!current()) return;
        if (answer === undefined) setListError(t('ziweiDesktop.desktopHostRequired'));
        else setReports(answer);
      } catch (failure) {
        if (current()) setListError(errorText(failure, 'baziReports.loadFailed'));
      } finally {
        if (current()) setLoading(false);
      }
    },
    [hasSession, baziId, locale, t, errorText],
  );

  // A new record, sign-in state, chart id or language starts the panel afresh.
  useEffect(() => {
    openRequest.current += 1;
    setOpenReport(null);
    setOpening(false);
    setOpenError('');
    setProgress({});
    void loadList(true);
  }, [record, loadList]);

  // Polling ------------------------------------------------------------------
  const key = pollingKey(reports);
  const reload = useRef(loadList);
  reload.current = loadList;
  const localeRef = useRef(locale);
  localeRef.current = locale;
  useEffect(() => {
    const targets = pollingTargets(key);
    if (targets.length === 0) return undefined;
    let live = true;
    let running = false;
    const pass = async () => {
      if (running) return;
      running = true;
      const settled = await Promise.allSettled(
        targets.map((target) => getBaziReportProgress(target.id, target.reportType, localeRef.current)),
      );
      running = false;
      if (!live) return;
      // Each report takes its own answer: one failing call leaves the others' results standing.
      const percents: Record<number, number> = {};
      const finished = new Map<number, number>();
      settled.forEach((result, i) => {
        if (result.status !== 'fulfilled' || result.value === undefined) return;
        const id = targets[i]!.id;
        percents[id] = result.value.progressPercentage;
        if (result.value.status === STATUS_COMPLETED || result.value.status === STATUS_FAILED) {
          finished.set(id, result.value.status);
        }
      });
      if (Object.keys(percents).length > 0) setProgress((shown) => ({ ...shown, ...percents }));
      if (finished.size > 0) {
        setReports((list) => list.map((r) => (finished.has(r.id) ? { ...r, status: finished.get(r.id)! } : r)));
      }
      if ([...finished.values()].includes(STATUS_COMPLETED)) {
        notify(t('baziReports.ready'));
        void reload.current(false);
      }
    };
    void pass();
    const timer = setInterval(() => void pass(), POLL_INTERVAL_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [key, notify, t]);

  // Ordering -----------------------------------------------------------------
  const order = async (card: BaziReportCard) => {
    if (!hasSession) {
      callbacks.current.onRequireAuth();
      notify(t('baziReports.signInTitle'));
      return;
    }
    if (baziId === null) return notify(t('baziReports.saveTitle'));
    if (snapshot === null) return notify(t('baziReports.invalidChart'));
    // The shell reads the snapshot's camelCase aliases of birth_time, is_solar_time and nick_name.
    const user = snapshot as unknown as BaziReportUserSnapshotInput;
    const daily = card.type === DAILY_TYPE;
    if (daily && baziId !== 0) return notify(t('baziReports.dailySelfOnly'));
    setSending((set) => new Set(set).add(card.type));
    try {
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
      if (answer === undefined) {
        notify(t('ziweiDesktop.desktopHostRequired'));
        return;
      }
      const entry: ReportSummaryData = {
        baziId: daily ? 0 : baziId,
        baziName: null,
        createdAt: new Date().toISOString(),
        estimatedEndTime: answer.estimatedEndTime,
        id: answer.reportId,
        reportIndex: card.index,
        reportType: card.type,
        status: STATUS_GENERATING,
        title: null,
      };
      setReports((list) => withEntryFirst(list, entry));
      setProgress((shown) => ({ ...shown, [answer.reportId]: 0 }));
      notify(t('ziweiDesktop.reportQueued'));
    } catch (failure) {
      if (alive.current) notify(errorText(failure, 'baziReports.generateFailed'));
    } finally {
      if (alive.current) {
        setSending((set) => {
          const next = new Set(set);
          next.delete(card.type);
          return next;
        });
      }
    }
  };

  // Opening ------------------------------------------------------------------
  const open = async (entry: ReportSummaryData) => {
    if (entry.status !== STATUS_COMPLETED || baziId === null) return;
    const request = ++openRequest.current;
    const current = () => alive.current && openRequest.current === request;
    setOpening(true);
    setOpenError('');
    try {
      const answer = await getBaziReport(baziId, entry.id, entry.reportType, locale);
      if (!current()) return;
      if (answer === undefined) setOpenError(t('ziweiDesktop.desktopHostRequired'));
      else setOpenReport(answer);
    } catch (failure) {
      if (current()) setOpenError(errorText(failure, 'baziReports.loadFailed'));
    } finally {
      if (current()) setOpening(false);
    }
  };

  const print = usePrintShortcut(PRINT_VIEW, openReport !== null, () => notify(t('canvas.printFailed')));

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

  if (openReport !== null) {
    const card = labelledCards.find((c) => c.type === openReport.reportType);
    const created = reportDateText(openReport.createdAt, locale);
    return (
      <div className="bazi-reports-panel ziwei-side-content ziwei-report-reader">
        <header className="ziwei-report-reader-header">
          <button
            type="button"
            className="ziwei-report-back"
            aria-label={t('ziweiDesktop.backToReports')}
            title={t('ziweiDesktop.backToReports')}
            onClick={() => setOpenReport(null)}
          >
            <LineIcon name="back" size={15} aria-hidden="true" />
          </button>
          <div className="ziwei-report-reader-title">
            <p className="ziwei-panel-eyebrow">{t('baziReports.eyebrow')}</p>
            <h3>{card ? cardLabel(card) : record.name}</h3>
            <p className="ziwei-report-reader-meta">{created === '' ? record.name : `${record.name}${SEP}${created}`}</p>
          </div>
          <button type="button" className="ziwei-report-print" title={t('baziReports.printHint')} onClick={print}>
            <LineIcon name="download" size={13} aria-hidden="true" />
            <span>{t('ziweiDesktop.printReport')}</span>
          </button>
        </header>
        <div className="ziwei-report-reader-scroll">
          <ReportDocument content={openReport.answerContent} reportType={openReport.reportType} />
          <ReportChatPanel
            refId={openReport.id}
            refType={openReport.reportType}
            title={`${record.name}${SEP}${card ? cardLabel(card) : t('baziReports.title')}`}
            onSessionExpired={() => callbacks.current.onSessionExpired()}
          />
        </div>
      </div>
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
      <header className="ziwei-reports-heading">
        <div>
          <p className="ziwei-panel-eyebrow">{t('baziReports.eyebrow')}</p>
          <h3>{t('baziReports.title')}</h3>
          <p>{t('baziReports.description')}</p>
        </div>
        {hasSession ? (
          <button
            type="button"
            className="ziwei-report-refresh"
            aria-label={t('ziweiDesktop.refreshReports')}
            title={t('ziweiDesktop.refreshReports')}
            disabled={loading}
            onClick={() => void loadList(true)}
          >
            <LineIcon name="history" size={15} aria-hidden="true" />
          </button>
        ) : null}
      </header>
      {gate ? (
        <div className="ziwei-report-gate">
          <LineIcon name={gate.icon} size={25} aria-hidden="true" />
          <strong>{t(gate.title)}</strong>
          <p>{t(gate.text)}</p>
          {gate.signIn ? (
            <button type="button" className="ziwei-report-action" onClick={() => callbacks.current.onRequireAuth()}>
              {t('auth.form.signIn')}
            </button>
          ) : null}
        </div>
      ) : loading ? (
        <p className="ziwei-panel-loading">{t('ziweiDesktop.loading')}</p>
      ) : listError !== '' ? (
        <div className="ziwei-report-error">
          <p>{listError}</p>
          <button type="button" className="ziwei-report-action" onClick={() => void loadList(true)}>
            {t('ziweiDesktop.retry')}
          </button>
        </div>
      ) : (
        <>
          <div className="ziwei-report-cards" ref={cardsRef}>
            {cards.map((card) => (
              <ReportCardView
                key={card.type}
                card={card}
                label={cardLabel(card)}
                report={findReportForCard(reports, card, baziId)}
                progress={progress}
                sending={sending.has(card.type)}
                target={initialReportType === card.type}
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
            {history.length === 0 ? (
              <div className="ziwei-history-empty">
                <LineIcon name="history" size={24} aria-hidden="true" />
                <p>{t('baziReports.historyEmpty')}</p>
              </div>
            ) : (
              <div className="ziwei-report-history-list">
                {history.map((entry) => {
                  const layer = layerOfType(entry.reportType);
                  const created = reportDateText(entry.createdAt, locale);
                  return (
                    <button
                      key={entry.id}
                      type="button"
                      data-report-id={entry.id}
                      data-status={entry.status}
                      disabled={entry.status !== STATUS_COMPLETED}
                      style={tint(layer)}
                      onClick={() => void open(entry)}
                    >
                      <LineIcon name="reports" size={16} aria-hidden="true" />
                      <span>
                        <strong>{`${t(`baziReports.type.${layer}`)}${SEP}${entry.reportIndex}`}</strong>
                        <small>{`${created}${SEP}${t(statusKey(entry.status, true))}`}</small>
                      </span>
                      <LineIcon name="chevron" size={14} aria-hidden="true" />
                    </button>
                  );
                })}
              </div>
            )}
          </section>
        </>
      )}
      {opening ? <p className="ziwei-panel-loading">{t('ziweiDesktop.loadingReport')}</p> : null}
      {openError !== '' ? <p className="ziwei-inline-error">{openError}</p> : null}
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
  onOrder: () => void;
  onOpen: (entry: ReportSummaryData) => void;
}

function ReportCardView({ card, label, report, progress, sending, target, onOrder, onOpen }: ReportCardViewProps) {
  const { t } = useTranslation('desktop');
  const status = report ? report.status : null;
  const running = report !== null && isInProgress(report.status);
  const known = report !== null && Object.hasOwn(progress, report.id) ? progress[report.id] : undefined;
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
      {running ? (
        <div className="ziwei-report-progress">
          <div className="ziwei-report-progress-track">
            <span style={{ width: `${known ?? 8}%` }} />
          </div>
          <small>{`${known ?? 0}%`}</small>
        </div>
      ) : null}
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
    </article>
  );
}

export default BaziReportsPanel;
