// The bazi workspace of the selected record: the chart view in the middle and
// the inspector on the right. The inspection and the luck-cycle context belong
// to the record they were made for and are ignored for any other.
import { useCallback, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { Language } from '../engine/bazi';
import type { BaziChartSettings } from '../base/chartSettings';
import { currentUiLocale } from '../base/i18n';
import type { ChartRecord, RecordSource } from '../base/records/chartRecord';
import type { Inspection } from './chartModel';
import { ChartView, type ChartTab } from './ChartView';
import { Inspector, type InspectorTab } from './inspector/Inspector';
import type { FortuneContext } from './navigatorModel';
import './bazi.css';

export interface BaziWorkspaceProps {
  record: ChartRecord;
  source: RecordSource | string;
  pending: boolean;
  settings: BaziChartSettings;
  onSettings: (change: Partial<BaziChartSettings>) => void;
  collapsed: boolean;
  onCollapsed: (collapsed: boolean) => void;
  width: number;
  onWidth: (width: number, final: boolean) => void;
  initialTab?: ChartTab;
  initialInspectorTab?: InspectorTab;
  initialReportType?: string | null;
  onToast: (text: string) => void;
  onEdit: () => void;
  onDelete: () => void;
  /** Why the record's last delete failed; '' when it did not. */
  deleteError?: string;
  onPainted?: (recordId: string) => void;
}

export function BaziWorkspace(props: BaziWorkspaceProps) {
  const { i18n } = useTranslation('desktop');
  const language = currentUiLocale(i18n as never) as Language;
  const record = props.record;
  const [tab, setTab] = useState<ChartTab>(props.initialTab ?? 'basic');
  const [inspection, setInspection] = useState<Inspection | null>(null);
  const [context, setContext] = useState<FortuneContext | null>(null);
  const [parameterRequest, setParameterRequest] = useState(0);
  const { onCollapsed, collapsed } = props;

  const openParameters = useCallback(() => {
    setParameterRequest((n) => n + 1);
    if (collapsed) onCollapsed(false);
  }, [collapsed, onCollapsed]);

  return (
    <>
      <div className="bazi-chart-pane">
        <ChartView
          record={record}
          source={props.source}
          pending={props.pending}
          tab={tab}
          onTab={setTab}
          settings={props.settings}
          language={language}
          inspection={inspection}
          onInspection={setInspection}
          onToast={props.onToast}
          onEdit={props.onEdit}
          onDelete={props.onDelete}
          deleteError={props.deleteError ?? ''}
          onOpenParameters={openParameters}
          onFortuneContext={setContext}
          onPainted={props.onPainted}
        />
      </div>
      <Inspector
        key={record.id}
        record={record}
        settings={props.settings}
        onSettings={props.onSettings}
        collapsed={props.collapsed}
        onCollapsed={props.onCollapsed}
        width={props.width}
        onWidth={props.onWidth}
        context={context}
        inspection={inspection}
        initialTab={props.initialInspectorTab}
        initialReportType={props.initialReportType}
        parameterRequest={parameterRequest}
        language={language}
        onEdit={props.onEdit}
        recordSource={props.source}
        onNotify={props.onToast}
      />
    </>
  );
}

export default BaziWorkspace;
