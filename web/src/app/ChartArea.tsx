// The chart area of the working grid: the record list beside the chart of the
// selected record (bazi, with its inspector, or ziwei), or the empty panel
// while no record is selected.
import { Suspense, useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import type { useChartSettings } from '../base/chartSettings';
import { EmptyRecordPanel, RecordSidebar, type ChartSystem } from '../base/records/RecordSidebar';
import type { RecordList } from '../base/records/useRecordList';
import { ErrorBoundary, WorkspaceFailure } from './ErrorBoundary';
import { BaziWorkspace, ZiweiWorkspace } from './workspaces';

/** A report panel the bazi workspace opens on once (asked for from another area). */
export interface BaziReportRequest {
  reportType: string;
  nonce: number;
}

export interface ChartAreaProps {
  list: RecordList;
  chart: ReturnType<typeof useChartSettings>;
  chartSystem: ChartSystem;
  onChartSystemChange: (system: ChartSystem) => void;
  baziReportRequest: BaziReportRequest | null;
  onNotify: (text: string) => void;
}

export function ChartArea({ list, chart, chartSystem, onChartSystemChange, baziReportRequest, onNotify }: ChartAreaProps) {
  const { t } = useTranslation('desktop');
  const selected = list.selectedRecord;
  // The chart keeps the same props while the frame draws itself for other
  // reasons (a toast, a poll), so those do not draw it again.
  const { deleteRecord } = list;
  const deleteSelected = useCallback(() => void deleteRecord(), [deleteRecord]);
  const loading = (key: string) => <div className="module-loading chart-span">{t(key)}</div>;
  const failure = (retry: () => void) => <WorkspaceFailure className="module-failure chart-span" onRetry={retry} />;
  return (
    <>
      <RecordSidebar list={list} chartSystem={chartSystem} onChartSystemChange={onChartSystemChange} />
      {!selected ? (
        <EmptyRecordPanel
          source={list.source}
          onCreate={list.addRecord} loadFailed={list.loadFailed}
          loadFailure={list.loadFailure}
          onRetry={list.retry}
        />
      ) : chartSystem === 'ziwei' ? (
        <ErrorBoundary key={selected.id} fallback={failure}>
          <Suspense fallback={loading('ziweiDesktop.title')}>
            <div className="chart-span">
              <ZiweiWorkspace key={selected.id} onNotify={onNotify} record={selected} />
            </div>
          </Suspense>
        </ErrorBoundary>
      ) : (
        <ErrorBoundary key={selected.id} fallback={failure}>
          <Suspense fallback={loading('nav.workspace')}>
            <BaziWorkspace
              key={`${selected.id}:${baziReportRequest?.nonce ?? 0}`}
              record={selected}
              source={list.source}
              pending={list.mutationPending}
              settings={chart.settings}
              onSettings={chart.changeSettings}
              collapsed={chart.collapsed}
              onCollapsed={chart.changeCollapsed}
              width={chart.width}
              onWidth={chart.changeWidth}
              onToast={onNotify}
              onEdit={list.editRecord}
              onDelete={deleteSelected}
              deleteError={list.deleteError}
              initialTab={baziReportRequest === null ? undefined : 'professional'}
              initialInspectorTab={baziReportRequest === null ? undefined : 'reports'}
              initialReportType={baziReportRequest?.reportType ?? null}
            />
          </Suspense>
        </ErrorBoundary>
      )}
    </>
  );
}
