// Pieces the chart report panels share: a layer's colour on a card or row,
// the progress bar of a report being written, and the history list.
import type { CSSProperties } from 'react';
import type { ReportSummaryData } from '../shell/commands';
import { LineIcon } from '../shell/icons/LineIcon';
import { STATUS_COMPLETED } from './entries';

export type TintStyle = CSSProperties & { '--report-tint': string };

export const reportTintStyle = (color: string): TintStyle => ({ '--report-tint': color });

/** Before the first answer the bar shows a sliver, so that it reads as started, and 0 %. */
export function ReportProgressBar({ percent }: { percent: number | undefined }) {
  return (
    <div className="ziwei-report-progress">
      <div className="ziwei-report-progress-track">
        <span style={{ width: `${percent ?? 8}%` }} />
      </div>
      <small>{`${percent ?? 0}%`}</small>
    </div>
  );
}

/** The known percentage of a report, if any. */
export function knownProgress(progress: Readonly<Record<number, number>>, report: ReportSummaryData | null): number | undefined {
  return report !== null && Object.hasOwn(progress, report.id) ? progress[report.id] : undefined;
}

export interface ReportHistoryRow {
  entry: ReportSummaryData;
  icon: string;
  tint: string;
  title: string;
  detail: string;
}

export interface ReportHistoryListProps {
  rows: readonly ReportHistoryRow[];
  emptyText: string;
  onOpen: (entry: ReportSummaryData) => void;
}

/** The rows in the order given; only completed reports can be opened. */
export function ReportHistoryList({ rows, emptyText, onOpen }: ReportHistoryListProps) {
  if (rows.length === 0) {
    return (
      <div className="ziwei-history-empty">
        <LineIcon name="history" size={24} aria-hidden="true" />
        <p>{emptyText}</p>
      </div>
    );
  }
  return (
    <div className="ziwei-report-history-list">
      {rows.map(({ entry, icon, tint, title, detail }) => (
        <button
          key={entry.id}
          type="button"
          data-report-id={entry.id}
          data-status={entry.status}
          disabled={entry.status !== STATUS_COMPLETED}
          style={reportTintStyle(tint)}
          onClick={() => onOpen(entry)}
        >
          <LineIcon name={icon} size={16} aria-hidden="true" />
          <span>
            <strong>{title}</strong>
            <small>{detail}</small>
          </span>
          <LineIcon name="chevron" size={14} aria-hidden="true" />
        </button>
      ))}
    </div>
  );
}
