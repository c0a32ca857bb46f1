// Ordering the AI report of a tool's current cast, following it while it is
// written, opening it when it is ready, and printing it.
import { useCallback, useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { printFailureMessage, usePrintShortcut } from '../../base';
import { useBusyAction } from '../../base/hooks/useBusyAction';
import { useReportPolling } from '../../reports/useReportPolling';
import type { RecordReportGenerationData } from './commands';
import { requireAnswer } from './commands';
import type { ErrorTextFn } from './errorText';
import type { CloudTextKeys } from './cloudTexts';
import { textsOf, type DivinationRecordBase } from './useRecordList';

/** Every tool's report prints through the same view. */
export const DIVINATION_REPORT_PRINT_VIEW = 'liuyao-report';

export type DivinationView = 'chart' | 'history' | 'report';
/** '' (idle), 'prepare', 'generate' or 'report-' followed by the record id being opened. */
export type ReportBusy = '' | 'prepare' | 'generate' | `report-${number}`;

export interface UseReportGenerationOptions<R extends DivinationRecordBase> {
  errorText: ErrorTextFn;
  fetchReport: (id: number, locale: string) => Promise<R | undefined>;
  generateReport: (id: number, locale: string) => Promise<RecordReportGenerationData | undefined>;
  hasSession: boolean;
  locale: string;
  onNotify: (text: string) => void;
  onRequireAuth: () => void;
  /** Saves the current cast and yields the new record, or nothing (no cast, no session). */
  persistCurrent: () => Promise<R | null | undefined>;
  record: R | null;
  setError: (text: string) => void;
  setRecord: (record: R) => void;
  setView: (view: DivinationView) => void;
  toolName: string;
  /** The tool's own wording of the report's lines; the generic lines by default. */
  texts?: CloudTextKeys;
  upsert: (record: R) => void;
  view: DivinationView;
}

export interface ReportGeneration<R extends DivinationRecordBase> {
  busy: ReportBusy;
  openReport: (record: R) => Promise<void>;
  prepareGeneration: () => Promise<void>;
  printReport: () => void;
}

export function useReportGeneration<R extends DivinationRecordBase>(
  options: UseReportGenerationOptions<R>,
): ReportGeneration<R> {
  const { t } = useTranslation('desktop');
  const action = useBusyAction<Exclude<ReportBusy, ''>>();
  const { run, reset } = action;
  const optionsRef = useRef(options);
  optionsRef.current = options;

  const { hasSession, locale, record, view } = options;
  // Bumped when the account or language changes and when the tool is left:
  // an answer to a request made before is dropped, and a new action may start.
  const epochRef = useRef(0);
  useEffect(() => {
    epochRef.current += 1;
    reset();
    return () => {
      epochRef.current += 1;
    };
  }, [hasSession, locale, reset]);

  // While the record's report is being written, it is read again every few seconds.
  const following = hasSession && record !== null && record.status === 1 ? record.id : null;
  useReportPolling({
    key: following === null ? null : `${following}\u0000${locale}`,
    targets: () => (following === null ? [] : [following]),
    ask: (id: number) => optionsRef.current.fetchReport(id, optionsRef.current.locale),
    immediate: false,
    onPass: ([answer]) => {
      const o = optionsRef.current;
      if (!answer) return;
      if (answer.result.status === 'rejected') {
        o.setError(o.errorText(answer.result.reason, t('workshop.cloud.refreshFailed')));
        return;
      }
      const fresh = answer.result.value;
      if (!fresh) return;
      o.setRecord(fresh);
      o.upsert(fresh);
      if (fresh.status === 2) o.onNotify(t(textsOf(o).reportReady, { tool: o.toolName }));
    },
  });

  const openReport = useCallback(
    async (target: R) => {
      const o = optionsRef.current;
      const epoch = epochRef.current;
      const live = () => epoch === epochRef.current;
      await run(
        async () => {
          o.setError('');
          const answer = requireAnswer(await o.fetchReport(target.id, o.locale), t('ziweiDesktop.desktopHostRequired'));
          if (!live()) return;
          o.setRecord(answer);
          o.upsert(answer);
          if (answer.status === 2) o.setView('report');
          else o.setError(t(textsOf(o).reportNotReady, { tool: o.toolName }));
        },
        (failure) => {
          if (live()) o.setError(o.errorText(failure, t(textsOf(o).openFailed, { tool: o.toolName })));
        },
        `report-${target.id}`,
      );
    },
    [run, t],
  );

  const prepareGeneration = useCallback(async () => {
    const o = optionsRef.current;
    if (action.running()) return;
    if (!o.hasSession) {
      o.onRequireAuth();
      return;
    }
    const epoch = epochRef.current;
    const live = () => epoch === epochRef.current;
    // Which step failed decides the line shown.
    let step: 'prepare' | 'generate' = 'prepare';
    await run(
      async (mark) => {
        o.setError('');
        const target = o.record ?? (await o.persistCurrent());
        if (!live() || !target) return;
        o.setRecord(target);
        step = 'generate';
        mark('generate');
        const answer = requireAnswer(await o.generateReport(target.id, o.locale), t('ziweiDesktop.desktopHostRequired'));
        if (!live()) return;
        const queued: R = { ...target, status: answer.status, estimatedEndTime: answer.estimatedEndTime };
        o.setRecord(queued);
        o.upsert(queued);
        if (answer.status !== 2) {
          o.onNotify(t(textsOf(o).reportQueued, { tool: o.toolName }));
          return;
        }
        o.onNotify(t(textsOf(o).reportReady, { tool: o.toolName }));
        const finished = await o.fetchReport(target.id, o.locale);
        if (!live()) return;
        if (finished) {
          o.setRecord(finished);
          o.upsert(finished);
        }
        o.setView('report');
      },
      (failure) => {
        if (!live()) return;
        const fallback =
          step === 'prepare'
            ? t('workshop.cloud.prepareFailed')
            : t(textsOf(o).generateFailed, { tool: o.toolName });
        o.setError(o.errorText(failure, fallback));
      },
      'prepare',
    );
  }, [action, run, t]);

  const printReport = usePrintShortcut(DIVINATION_REPORT_PRINT_VIEW, view === 'report', (failure) =>
    optionsRef.current.onNotify(printFailureMessage(failure, t)),
  );

  return { busy: action.marker, openReport, prepareGeneration, printReport };
}
