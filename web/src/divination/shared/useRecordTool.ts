// The cloud side of a divination tool (liuyao, meihua, xiao liu ren, qimen):
// its archive, its AI report, saving the cast on screen and opening a saved
// one, on the record core every tool with reports shares. The tool keeps its
// form and its cast; this keeps the view and hands the history button, the
// archive and the result card their props, in the tool's own words. The
// session comes from the frame.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { printFailureMessage, usePrintShortcut } from '../../base';
import { useSession } from '../../base/session/session';
import { REPORT_POLL_INTERVAL_MS } from '../../reports/useReportPolling';
import { need, useRecordToolCore } from '../../reports/recordTool/useRecordToolCore';
import type { RecordLine } from '../../reports/recordTool/model';
import type { DivinationDeleteResult, DivinationListPage, RecordReportGenerationData } from './commands';
import type { CloudPanelProps } from './CloudPanel';
import { openHistory } from './CloudPanel';
import { GENERIC_CLOUD_TEXTS, type CloudTextKeys } from './cloudTexts';
import type { HistoryEntryButtonProps } from './history';

/** The fields of a tool's record that the shared pieces read. */
export interface DivinationRecordBase {
  id: number;
  status: number;
  matter: string;
  estimatedEndTime?: string | null;
  answerContent?: unknown;
}

export type DivinationView = 'chart' | 'history' | 'report';
/** '' (idle), 'prepare', 'generate' or 'report-' followed by the record id being opened. */
export type ReportBusy = '' | 'prepare' | 'generate' | `report-${number}`;
/** What the one action in flight is doing. */
type Marker = 'save' | `open-${number}` | Exclude<ReportBusy, ''> | `delete-${number}`;

/** Every tool's report prints through the same view. */
export const DIVINATION_REPORT_PRINT_VIEW = 'liuyao-report';

/** The lines a tool's cloud side shows: its own, else the generic ones. */
export function textsOf(options: { texts?: CloudTextKeys }): CloudTextKeys {
  return options.texts ?? GENERIC_CLOUD_TEXTS;
}

/** The archive commands of one tool. */
export interface RecordToolCommands<R extends DivinationRecordBase> {
  listRecords: (query: { lastId?: number | null; limit: number; locale: string }) => Promise<DivinationListPage<R> | undefined>;
  deleteRecord: (id: number, locale: string) => Promise<DivinationDeleteResult | undefined>;
  /** A whole record, as opening it from the archive reads it. */
  getRecord: (id: number, locale: string) => Promise<R | undefined>;
  /** A record with its report, as following and opening the report read it. */
  getReport: (id: number, locale: string) => Promise<R | undefined>;
  generateReport: (id: number, locale: string) => Promise<RecordReportGenerationData | undefined>;
}

export const RECORD_PAGE_SIZE = 20;

export interface UseRecordToolOptions<R extends DivinationRecordBase> {
  commands: RecordToolCommands<R>;
  locale: string;
  onNotify: (text: string) => void;
  toolName: string;
  /** The tool's own wording of its cloud lines; the generic lines by default. */
  texts?: CloudTextKeys;
  /** A cast is on screen and the form names its category, so there is something to save. */
  readyToSave: () => boolean;
  /** Saves the cast on screen; nothing when its casting time cannot be placed. */
  saveCurrent: () => Promise<R | undefined> | null;
  /**
   * Puts an opened record on screen: its form values and its cast. Throws,
   * with the line to show, when the record holds no cast the tool can draw.
   */
  showRecord: (record: R) => void;
  /**
   * A save or open answered after the tool is left then neither reports
   * success nor its failure (which would also end an expired session).
   */
  quietOnceLeft?: boolean;
}

export interface RecordList<R extends DivinationRecordBase> {
  busyId: number | null;
  /** The failure line of the tool's record actions (save, open, report). */
  error: string;
  /** The last load of the archive failed; what it listed stays. */
  failed: boolean;
  /** Why, and which load: the first page or a further one. */
  failure: unknown;
  failedStep: 'first' | 'more' | null;
  /** The tool's sentence for a failed load. */
  failedSentence: string;
  /** The load that failed, again. */
  retry: () => Promise<void>;
  /** What the last deletion could not do, and the records it was for: shown at their rows. */
  deleteLine: { ids: readonly number[]; text: string } | null;
  hasMore: boolean;
  /** The first page again, or (`append`) the next one. */
  load: (append?: boolean) => Promise<void>;
  loaded: boolean;
  loading: boolean;
  records: R[];
  remove: (record: R) => Promise<void>;
  setError: (text: string) => void;
  total: number;
  upsert: (record: R) => void;
}

export interface ReportGeneration<R extends DivinationRecordBase> {
  busy: ReportBusy;
  openReport: (record: R) => Promise<void>;
  prepareGeneration: () => Promise<void>;
  printReport: () => void;
}

type PanelProps<R extends DivinationRecordBase> = Pick<
  CloudPanelProps<R>,
  'list' | 'onOpenHistory' | 'onOpenRecord' | 'onSave' | 'record' | 'report' | 'setView' | 'toolName' | 'view'
>;

export interface RecordTool<R extends DivinationRecordBase> {
  record: R | null;
  setRecord: (record: R | null) => void;
  view: DivinationView;
  setView: (view: DivinationView) => void;
  /** '' when idle, 'save', or 'open-' followed by the id of the record being opened. */
  busy: string;
  list: RecordList<R>;
  report: ReportGeneration<R>;
  save: () => Promise<void>;
  /** Opens a saved record into the form and the chart, or into its report when that is written. */
  openRecord: (target: R, wanted?: 'chart' | 'report') => Promise<void>;
  /** The props of the archive button at the foot of the form. */
  historyEntry: HistoryEntryButtonProps;
  /** The props of the result card that come from here. */
  panel: PanelProps<R>;
}

const idAfter = (marker: string, prefix: string): number | null =>
  marker.startsWith(prefix) ? Number(marker.slice(prefix.length)) : null;

export function useRecordTool<R extends DivinationRecordBase>(options: UseRecordToolOptions<R>): RecordTool<R> {
  const { t } = useTranslation('desktop');
  const { commands, locale, onNotify, toolName } = options;
  const { hasSession, requireSignIn } = useSession();
  const texts = textsOf(options);
  const line = (key: string, values: Record<string, unknown> = {}) => t(key, { tool: toolName, ...values });
  const lines: Record<RecordLine, string | null> = {
    listFailed: line(texts.historyFailed),
    openFailed: line(texts.openFailed),
    prepareFailed: t('workshop.cloud.prepareFailed'),
    generateFailed: line(texts.generateFailed),
    refreshFailed: t('workshop.cloud.refreshFailed'),
    reportQueued: line(texts.reportQueued),
    orderReady: line(texts.reportReady),
    followReady: line(texts.reportReady),
    deleted: line(texts.deleted),
    deleteFailed: line(texts.deleteFailed),
    deleteKept: t('workshop.cloud.deleteGenerating'),
  };

  const core = useRecordToolCore<R, Marker>({
    locale,
    commands: {
      list: (cursor, at) => commands.listRecords({ lastId: cursor ?? undefined, limit: RECORD_PAGE_SIZE, locale: at }),
      read: commands.getReport,
      generate: commands.generateReport,
      remove: async ([id], at) => need(await commands.deleteRecord(id!, at)).skipped,
    },
    onNotify,
    say: (name) => lines[name],
    follow: { firstMs: REPORT_POLL_INTERVAL_MS, intervalMs: REPORT_POLL_INTERVAL_MS, retryMs: REPORT_POLL_INTERVAL_MS },
    isDone: (status) => status === 2,
    listOnDemand: true,
    touchedFirst: true,
  });
  const { list, busy, mounted } = core;
  const [view, setView] = useState<DivinationView>('chart');
  // An answer after the tool is left is still told, unless the tool asks for quiet.
  const heard = () => mounted.current || !options.quietOnceLeft;

  const persistCurrent = async (): Promise<R | null> => {
    if (!options.readyToSave()) {
      onNotify(t('workshop.cloud.castBeforeSave'));
      return null;
    }
    if (!hasSession) {
      requireSignIn();
      return null;
    }
    const saving = options.saveCurrent();
    if (!saving) return null;
    const answer = need(await saving);
    if (!heard()) return null;
    core.show(answer);
    return answer;
  };

  const save = async () => {
    await busy.run(
      async () => {
        core.setError('');
        const saved = await persistCurrent();
        if (saved) onNotify(line(texts.saved));
      },
      (failure) => {
        if (heard()) core.showFailure(failure, line(texts.saveFailed));
      },
      'save',
    );
  };

  const openRecord = async (target: R, wanted: 'chart' | 'report' = 'chart') => {
    await busy.run(
      async () => {
        core.setError('');
        const answer = need(await commands.getRecord(target.id, locale));
        if (!mounted.current) return;
        options.showRecord(answer);
        core.show(answer);
        setView(wanted === 'report' && answer.status === 2 ? 'report' : 'chart');
      },
      (failure) => {
        if (heard()) core.showFailure(failure, line(texts.openFailed));
      },
      `open-${target.id}`,
    );
  };

  const openReport = async (target: R) => {
    const live = core.era();
    await busy.run(
      async () => {
        core.setError('');
        const answer = need(await commands.getReport(target.id, locale));
        if (!live()) return;
        core.show(answer);
        if (answer.status === 2) setView('report');
        else core.setError(line(texts.reportNotReady));
      },
      (failure) => {
        if (live()) core.showFailure(failure, line(texts.openFailed));
      },
      `report-${target.id}`,
    );
  };

  const prepareGeneration = async () => {
    if (busy.running()) return;
    if (!hasSession) {
      requireSignIn();
      return;
    }
    await core.order('prepare', {
      target: async () => core.openNow() ?? (await persistCurrent()),
      ordered: (target, answer) => ({ ...target, status: answer.status, estimatedEndTime: answer.estimatedEndTime }),
      finished: () => setView('report'),
    });
  };

  const printReport = usePrintShortcut(DIVINATION_REPORT_PRINT_VIEW, view === 'report', (failure) =>
    onNotify(printFailureMessage(failure, t)),
  );

  const marker = busy.marker;
  const recordList: RecordList<R> = {
    busyId: idAfter(marker, 'delete-'),
    error: core.error,
    failed: list.failed,
    failure: list.failure,
    failedStep: list.failedStep,
    failedSentence: core.listSentence,
    retry: list.retry,
    deleteLine: core.deleteLine,
    hasMore: list.hasMore,
    load: async (append = false) => {
      if (!hasSession) {
        requireSignIn();
        return;
      }
      core.setError('');
      await (append ? list.loadMore() : list.reload());
    },
    loaded: list.loaded,
    loading: list.loading || list.loadingMore,
    records: list.items,
    remove: async (record) => {
      // A record whose report is being written stays.
      if (record.status === 1) return;
      await core.remove([record.id], line(texts.deleteConfirm, { matter: record.matter }), `delete-${record.id}`);
    },
    setError: core.setError,
    total: list.total ?? 0,
    upsert: core.put,
  };
  const report: ReportGeneration<R> = {
    busy: marker === 'prepare' || marker === 'generate' || marker.startsWith('report-') ? (marker as ReportBusy) : '',
    openReport,
    prepareGeneration,
    printReport,
  };
  const record = core.open;
  const openArchive = () => openHistory(hasSession, requireSignIn, setView, recordList.load);

  return {
    record,
    setRecord: core.setOpen,
    view,
    setView,
    busy: marker === 'save' || marker.startsWith('open-') ? marker : '',
    list: recordList,
    report,
    save,
    openRecord,
    historyEntry: {
      loaded: list.loaded,
      loading: recordList.loading,
      onClick: openArchive,
      toolName,
      total: Math.max(recordList.total, list.items.length),
    },
    panel: {
      list: recordList,
      onOpenHistory: openArchive,
      onOpenRecord: (target) => void openRecord(target),
      onSave: () => void save(),
      record,
      report,
      setView,
      toolName,
      view,
    },
  };
}
