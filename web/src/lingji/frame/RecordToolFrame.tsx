// The page every Lingji record tool is drawn in: its header, the history of
// saved records with search, filters, selection and paging, and the main pane,
// which is either the tool's compose form or the open record followed from
// saved to the finished report.
import { memo, useMemo, useRef, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { DateField } from '../../base/dates/DateField';
import { ActionFailure } from '../../base/failures/ActionFailure';
import { ListFailure } from '../../base/failures/ListFailure';
import { LineIcon } from '../../base/icons/LineIcon';
import { ItemRuns } from '../../base/lists/ItemRuns';
import { printFailureMessage, usePrintShortcut } from '../../base/print/printView';
import { useSession } from '../../base/session/session';
import {
  recordStage,
  statusFilters,
  statusLabel,
  timeText,
  toolStatusLabel,
  type LingjiRecord,
  type LingjiTool,
  type StatusFilter,
} from './model';
import type { RecordTool } from './useRecordTool';
import './lingjiFrame.css';

export interface RecordToolFrameProps<R extends LingjiRecord> {
  state: RecordTool<R>;
  onBack: () => void;
  onNotify: (text: string) => void;
  /** The tool's mark: a character, or an icon. */
  glyph: ReactNode;
  description: string;
  /** Filters of the tool's own before the shared ones (the naming type). */
  extraFilters?: ReactNode;
  /** A row's main texts. */
  row: (record: R) => ReactNode;
  /** The compose form's fields. */
  compose: ReactNode;
  /** Lines under the form, above the error (a check's failure). */
  composeNotice?: ReactNode;
  /** Whether Save and Generate may run (the tools with profile pickers). */
  composeReady: boolean;
  /** Resets the compose form to its first values. */
  onNewReading: () => void;
  sourceCard: (record: R) => ReactNode;
  analysisEyebrow: string;
  analysisTitle: (record: R) => string;
  /** The finished report, or null when the record has nothing to show. */
  report: (record: R) => ReactNode | null;
  /** Beside the heading, signed in (the photo guide's button). */
  headerAction?: ReactNode;
  /** After the history's filters (the apply button of the filters the server applies). */
  filterActions?: ReactNode;
  /** The compose pane's own buttons in place of Save and Generate (the photo tools upload first). */
  composeActions?: ReactNode;
  /** Under the analysis title: the record's number and status, say. */
  analysisMeta?: (record: R) => ReactNode;
  /** What a report being written shows, in place of the spinner and the estimate. */
  generatingBody?: (record: R) => ReactNode;
  /** The pane's mark beside the analysis heading. */
  analysisGlyph?: ReactNode;
  /** Dialogs of the tool drawn over the whole page. */
  overlays?: ReactNode;
}

export function StatusBadge({ status, text, tool }: { status: number; text: (label: string) => string; tool?: LingjiTool }) {
  const label = tool === undefined ? statusLabel(status) : toolStatusLabel(tool, status);
  return (
    <span className="lingji-status" data-status={label}>
      {text(label)}
    </span>
  );
}

export function RecordToolFrame<R extends LingjiRecord>(props: RecordToolFrameProps<R>) {
  const { state } = props;
  const { hasSession, requireSignIn } = useSession();
  const { keys } = state;
  const { t } = useTranslation('desktop');
  const open = state.openRecord;
  const tool = keys.ns;
  const completed = open !== null && recordStage(tool, open.status) === 'finished';
  const print = usePrintShortcut(keys.printView, completed, (failure) => props.onNotify(printFailureMessage(failure, t)));
  const statusText = (label: string) => t(keys.status(label));

  const header = (
    <header className="lingji-tool-header">
      <button type="button" className="lingji-back" onClick={props.onBack}>
        <LineIcon name="back" size={15} />
        <span>{t('lingji.backToCatalog')}</span>
      </button>
      <div className="lingji-tool-heading">
        <span className="lingji-tool-glyph" aria-hidden="true">
          {props.glyph}
        </span>
        <div>
          <p className="lingji-eyebrow">{t(keys.eyebrow)}</p>
          <h1>{t(keys.title)}</h1>
          <p className="lingji-tool-description">{props.description}</p>
        </div>
        {hasSession && props.headerAction}
      </div>
    </header>
  );

  if (!hasSession) {
    return (
      <section className={`lingji-tool lingji-tool-${keys.ns}`} data-tool={keys.ns}>
        {header}
        <div className="lingji-signin-panel">
          <span className="lingji-tool-glyph" aria-hidden="true">
            {props.glyph}
          </span>
          <h2>{t(keys.signInTitle)}</h2>
          <p>{t(keys.signInDescription)}</p>
          <button type="button" className="primary" onClick={requireSignIn}>
            {t('lingji.signIn')}
          </button>
        </div>
      </section>
    );
  }

  const busy = state.busy;
  const newReading = () => {
    state.newReading();
    props.onNewReading();
  };
  const newButton = (
    <button type="button" className="lingji-icon-button" title={t(keys.newReading)} aria-label={t(keys.newReading)} onClick={newReading}>
      <LineIcon name="plus" size={15} />
    </button>
  );

  return (
    <section className={`lingji-tool lingji-tool-${keys.ns}`} data-tool={keys.ns}>
      {header}
      <div className="lingji-tool-body">
        <aside className="lingji-history" aria-label={t(keys.history)}>
          <header className="lingji-history-header">
            <div>
              <small>{t(keys.cloudArchive)}</small>
              <h2>{t(keys.history)}</h2>
            </div>
            {newButton}
          </header>
          <input
            type="search"
            className="lingji-history-search"
            placeholder={t(keys.search)}
            aria-label={t(keys.search)}
            value={state.filters.search}
            onChange={(e) => state.setFilters({ search: e.target.value })}
          />
          <div className="lingji-history-filters">
            {props.extraFilters}
            <label>
              <span>{t(keys.statusFilter)}</span>
              <select
                value={String(state.filters.status)}
                onChange={(e) =>
                  state.setFilters({ status: (e.target.value === 'all' ? 'all' : Number(e.target.value)) as StatusFilter })
                }
              >
                {statusFilters(tool).map((s) => (
                  <option key={String(s)} value={String(s)}>
                    {s === 'all' ? t(keys.allStatuses) : statusText(toolStatusLabel(tool, s))}
                  </option>
                ))}
              </select>
            </label>
            <label>
              <span>{t(keys.startDate)}</span>
              <DateField
                value={state.filters.startDate}
                max={state.filters.endDate || undefined}
                onChange={(startDate) => state.setFilters({ startDate })}
              />
            </label>
            <label>
              <span>{t(keys.endDate)}</span>
              <DateField
                value={state.filters.endDate}
                min={state.filters.startDate || undefined}
                onChange={(endDate) => state.setFilters({ endDate })}
              />
            </label>
          </div>
          {props.filterActions}
          {state.selection.size > 0 && (
            <div className="lingji-selection-bar">
              <span>{t(keys.selectedCount, { count: state.selection.size })}</span>
              <button type="button" className="danger" disabled={busy === 'delete'} onClick={state.deleteSelected}>
                <LineIcon name="trash" size={14} />
                <span>{t(keys.delete)}</span>
              </button>
            </div>
          )}
          <ActionFailure className="lingji-error lingji-delete-error" text={state.deleteError} />
          {state.listFailed && state.records.length > 0 && state.listFailedStep === 'first' ? <HistoryFailure state={state} /> : null}
          <HistoryList {...props} statusText={statusText} />
          {state.listFailed && state.records.length > 0 && state.listFailedStep === 'more' ? <HistoryFailure state={state} /> : null}
          {state.hasMore && !(state.listFailed && state.listFailedStep === 'more') && (
            <button type="button" className="lingji-load-more" disabled={busy !== ''} onClick={state.loadMore}>
              {busy === 'load-more' ? t(keys.loadingMore) : t(keys.loadMore)}
            </button>
          )}
        </aside>
        <div className="lingji-main">
          {open === null ? (
            <div className="lingji-compose">
              {props.compose}
              {props.composeNotice}
              <ActionFailure className="lingji-error" text={state.error} />
              <div className="lingji-compose-actions">
                {props.composeActions ?? (
                  <>
                    <button type="button" disabled={busy !== '' || !props.composeReady} onClick={state.save}>
                      <LineIcon name="save" size={15} />
                      <span>{busy === 'save' ? t(keys.saving) : t(keys.save)}</span>
                    </button>
                    <button type="button" className="primary" disabled={busy !== '' || !props.composeReady} onClick={() => state.generate()}>
                      <LineIcon name="sparkles" size={15} />
                      <span>{busy === 'generate' ? t(keys.generating) : t(keys.generate)}</span>
                    </button>
                  </>
                )}
              </div>
            </div>
          ) : (
            <div className="lingji-result" data-status={toolStatusLabel(tool, open.status)}>
              <div className="lingji-result-toolbar">
                <button type="button" onClick={state.close}>
                  <LineIcon name="back" size={14} />
                  <span>{t(keys.backToCompose)}</span>
                </button>
                <button type="button" onClick={newReading}>
                  <LineIcon name="plus" size={14} />
                  <span>{t(keys.newReading)}</span>
                </button>
                {completed && props.report(open) !== null && (
                  <button type="button" className="lingji-print" onClick={print}>
                    <LineIcon name="download" size={14} />
                    <span>{t('ziweiDesktop.printReport')}</span>
                  </button>
                )}
              </div>
              <div className="lingji-source-card">{props.sourceCard(open)}</div>
              <section className="lingji-analysis">
                <header>
                  {props.analysisGlyph !== undefined && (
                    <span className="lingji-tool-glyph" aria-hidden="true">
                      {props.analysisGlyph}
                    </span>
                  )}
                  <div>
                    <small>{props.analysisEyebrow}</small>
                    <h2>{props.analysisTitle(open)}</h2>
                    {props.analysisMeta?.(open)}
                  </div>
                </header>
                <AnalysisBody {...props} record={open} />
                <ActionFailure className="lingji-error" text={state.error} />
              </section>
            </div>
          )}
        </div>
      </div>
      {props.overlays}
    </section>
  );
}

function HistoryList<R extends LingjiRecord>(props: RecordToolFrameProps<R> & { statusText: (label: string) => string }) {
  const { state } = props;
  const { keys } = state;
  const { t } = useTranslation('desktop');
  const draw = useRef<RowDrawing<R>>(null!);
  draw.current = {
    row: props.row,
    statusText: props.statusText,
    selectLabel: t(keys.selectRecord),
    toggle: state.toggleSelected,
    open: state.open,
  };
  // What every row is drawn with besides its record: a change (the language) draws them all again.
  const rowShared = useMemo(() => [t, state.locale, keys.ns], [t, state.locale, keys.ns]);
  if (state.busy === 'history' && state.records.length === 0) {
    return <p className="lingji-history-empty">{t(keys.loadingHistory)}</p>;
  }
  // A list that failed to load says so where it stands, with a retry; it never reads as empty.
  if (state.listFailed && state.records.length === 0) return <HistoryFailure state={state} />;
  if (state.visible.length === 0) {
    return (
      <div className="lingji-history-empty">
        <LineIcon name="history" size={22} />
        <p>{state.records.length > 0 ? t(keys.noMatch) : t(keys.emptyHistory)}</p>
      </div>
    );
  }
  return (
    <div className="lingji-history-list">
      <ItemRuns
        items={state.visible}
        keyOf={(record) => record.id}
        draw={(record) => (
          <HistoryRow
            record={record}
            tool={keys.ns}
            checked={state.selection.has(record.id)}
            current={state.openRecord?.id === record.id}
            t={t}
            locale={state.locale}
            draw={draw}
          />
        )}
        markOf={(record) => `${state.selection.has(record.id)} ${state.openRecord?.id === record.id}`}
        shared={rowShared}
        as="ul"
        className="lingji-history-run"
        itemHeight={64}
        gap={0}
      />
    </div>
  );
}

interface HistoryRowProps<R extends LingjiRecord> {
  record: R;
  tool: LingjiTool;
  checked: boolean;
  current: boolean;
  /** The language's texts: a row is drawn again in a new language. */
  t: (key: string) => string;
  locale: string;
  /** The tool's row texts, status words and actions, as last drawn (a stable holder). */
  draw: { current: RowDrawing<R> };
}

interface RowDrawing<R extends LingjiRecord> {
  row: (record: R) => ReactNode;
  statusText: (label: string) => string;
  selectLabel: string;
  toggle: (record: R) => void;
  open: (record: R) => void;
}

// A row is drawn again only when its record, its selection, its being open
// or the language changes (what the tool's row texts are made of): with a
// thousand listed, a further page or a click draws the rows it touches, not
// the whole history.
const HistoryRow = memo(function HistoryRow<R extends LingjiRecord>({ record, tool, checked, current, draw }: HistoryRowProps<R>) {
  const { row, statusText, selectLabel } = draw.current;
  return (
    <li data-status={toolStatusLabel(tool, record.status)}>
      <input type="checkbox" aria-label={selectLabel} checked={checked} disabled={record.status === 1} onChange={() => draw.current.toggle(record)} />
      <button type="button" className="lingji-history-row" aria-current={current ? 'true' : undefined} onClick={() => draw.current.open(record)}>
        <span className="lingji-history-texts">{row(record)}</span>
        <StatusBadge status={record.status} text={statusText} tool={tool} />
      </button>
    </li>
  );
}) as <R extends LingjiRecord>(props: HistoryRowProps<R>) => ReactNode;

/** The history's failed load, in the list's place or (with records kept) where the failed page would be. */
function HistoryFailure<R extends LingjiRecord>({ state }: { state: RecordTool<R> }) {
  const { t } = useTranslation('desktop');
  return (
    <ListFailure
      className="lingji-history-failure"
      failure={state.listFailure}
      sentence={t(state.keys.historyLoadFailed)}
      kept={state.records.length > 0}
      retrying={state.busy === 'history' || state.busy === 'load-more'}
      retryLabel={t(state.keys.retry)}
      onRetry={state.retryList}
    />
  );
}

function AnalysisBody<R extends LingjiRecord>(props: RecordToolFrameProps<R> & { record: R }) {
  const { state, record } = props;
  const { keys } = state;
  const { t } = useTranslation('desktop');
  const stage = recordStage(keys.ns, record.status);
  if (state.busy === 'open') {
    return (
      <div className="lingji-block" data-block="loading">
        <p>{t(keys.loadingReport)}</p>
      </div>
    );
  }
  if (stage === 'generating') {
    if (props.generatingBody) {
      return (
        <div className="lingji-block" data-block="generating">
          {props.generatingBody(record)}
        </div>
      );
    }
    return (
      <div className="lingji-block" data-block="generating">
        <span className="lingji-spinner" aria-hidden="true" />
        <h3>{t(keys.generating)}</h3>
        <p>
          {record.estimatedEndTime
            ? t(keys.estimatedAt, { time: timeText(record.estimatedEndTime, state.locale) })
            : t(keys.generatingHint)}
        </p>
      </div>
    );
  }
  if (stage === 'failed') {
    return (
      <div className="lingji-block" data-block="failed">
        <LineIcon name="more" size={20} />
        <h3>{t(keys.failedTitle)}</h3>
        {keys.failedHint !== '' && <p>{t(keys.failedHint)}</p>}
        <button type="button" disabled={state.busy !== ''} onClick={() => state.generate(record)}>
          {t(keys.retry)}
        </button>
      </div>
    );
  }
  if (stage === 'cancelled') {
    return (
      <div className="lingji-block" data-block="cancelled">
        <LineIcon name="more" size={20} />
        <h3>{t('biometric:generate.cancelled')}</h3>
      </div>
    );
  }
  if (stage === 'finished') {
    const report = props.report(record);
    if (report !== null) return <div className="lingji-report">{report}</div>;
    return (
      <div className="lingji-block" data-block="missing">
        <p>{t(keys.loadingReport)}</p>
        <button type="button" onClick={() => state.open(record)}>
          {t(keys.retry)}
        </button>
      </div>
    );
  }
  return (
    <div className="lingji-block" data-block="saved">
      <LineIcon name="save" size={20} />
      <h3>{t(keys.savedTitle)}</h3>
      <button type="button" className="primary" disabled={state.busy !== ''} onClick={() => state.generate(record)}>
        <LineIcon name="sparkles" size={14} />
        <span>{t(keys.generate)}</span>
      </button>
    </div>
  );
}

/** A record's creation time as the history and the source card show it. */
export function useRecordTime(locale: string) {
  return (text: string | null | undefined) => timeText(text, locale);
}
