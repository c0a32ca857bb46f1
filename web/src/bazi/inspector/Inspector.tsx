// The panel beside the chart: the reading of the inspected cell from the local
// reference dictionary, the record's reports, the calculation parameters with
// the live display settings, and the prediction notes. Its width follows the
// resize handle and, like its fold, is kept in the preferences. The state and
// commands live in `useInspector`; this draws them.
import { lazy, Suspense, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import type { Language } from '../../engine/bazi';
import type { BaziChartRecord } from '../../engine/calendar';
import { onTabListKeyDown, tabIndexOf } from '../../base';
import { INSPECTOR_DEFAULT_WIDTH, type BaziChartSettings } from '../../base/chartSettings';
import { shownRecord, type Inspection } from '../chartModel';
import type { FortuneContext } from '../navigatorModel';
import { AnalysisTab } from './AnalysisTab';
import { ParametersTab } from './ParametersTab';
import { useInspector, type InspectorTab } from './useInspector';

const BaziPredictionNotes = lazy(() => import('../notes'));
const BaziReportsPanel = lazy(() => import('../reports'));

export type { InspectorTab } from './useInspector';
const TABS: readonly InspectorTab[] = ['analysis', 'reports', 'parameters', 'history'];

export interface InspectorProps {
  record: BaziChartRecord;
  settings: BaziChartSettings;
  onSettings: (change: Partial<BaziChartSettings>) => void;
  collapsed: boolean;
  onCollapsed: (collapsed: boolean) => void;
  width: number;
  onWidth: (width: number, final: boolean) => void;
  context: FortuneContext | null;
  inspection: Inspection | null;
  initialTab?: InspectorTab;
  /** The report type whose panel opens first (asked for from another area). */
  initialReportType?: string | null;
  parameterRequest: number;
  language: Language;
  onEdit: () => void;
  recordSource: string;
  onNotify: (text: string) => void;
}

export function Inspector(props: InspectorProps) {
  const { t, i18n } = useTranslation('desktop');
  const { tab, setTab, dictionary, resize } = useInspector(props);

  const fromInspection = props.inspection && props.inspection.recordId === props.record.id ? props.inspection : null;
  // The reading, the reports and the notes are about the chart on the sheet: the
  // stored pillars recomputed under the settings (or computed when none were stored).
  const shown = useMemo(() => shownRecord(props.record, props.settings), [props.record, props.settings]);
  const context = props.context && props.context.recordId === props.record.id ? props.context : null;
  const statusKey = tab === 'reports' || tab === 'history' ? 'notesDesktop.cloud' : 'inspector.local';

  return (
    <aside className={`bazi-inspector${props.collapsed ? ' collapsed' : ''}`} aria-label={t('inspector.title')}>
      <button
        type="button"
        className="bazi-inspector-fold"
        aria-expanded={!props.collapsed}
        onClick={() => props.onCollapsed(!props.collapsed)}
        title={t(props.collapsed ? 'inspector.expand' : 'inspector.collapse')}
        aria-label={t(props.collapsed ? 'inspector.expand' : 'inspector.collapse')}
      >
        {props.collapsed ? '‹' : '›'}
      </button>
      {props.collapsed ? null : (
        <>
          <div
            className="bazi-inspector-resize"
            role="separator"
            aria-orientation="vertical"
            aria-label={t('inspector.resize')}
            aria-valuemin={260}
            aria-valuemax={520}
            aria-valuenow={props.width}
            onPointerDown={resize.onPointerDown}
            onPointerMove={resize.onPointerMove}
            onPointerUp={resize.onPointerUp}
            onPointerCancel={resize.onPointerUp}
            onDoubleClick={() => props.onWidth(INSPECTOR_DEFAULT_WIDTH, true)}
          />
          <header className="bazi-inspector-head">
            <p className="bazi-eyebrow">{t('inspector.eyebrow').toLocaleUpperCase(i18n.language)}</p>
            <h2>{t('inspector.title')}</h2>
            <span className="bazi-inspector-status">{t(statusKey)}</span>
          </header>
          <div className="bazi-inspector-tabs" role="tablist" aria-label={t('inspector.viewAria')} onKeyDown={onTabListKeyDown}>
            {TABS.map((id) => (
              <button key={id} type="button" role="tab" data-tab={id} aria-selected={tab === id} tabIndex={tabIndexOf(tab === id)} onClick={() => setTab(id)}>
                {t(`inspector.tab.${id}`)}
              </button>
            ))}
          </div>
          <div className="bazi-inspector-body">
            {tab === 'analysis' ? (
              <AnalysisTab record={shown} inspection={fromInspection} language={props.language} dictionary={dictionary} />
            ) : tab === 'parameters' ? (
              <ParametersTab record={props.record} settings={props.settings} onSettings={props.onSettings} onEdit={props.onEdit} />
            ) : tab === 'history' ? (
              <Suspense fallback={<p className="bazi-dictionary-state" role="status">{t('notesDesktop.loading')}</p>}>
                <BaziPredictionNotes record={shown} recordSource={props.recordSource} fortuneContext={context} />
              </Suspense>
            ) : (
              <Suspense fallback={<p className="ziwei-panel-loading">{t('ziweiDesktop.loading')}</p>}>
                <BaziReportsPanel
                  record={shown}
                  recordSource={props.recordSource}
                  initialReportType={props.initialReportType}
                  fortuneContext={context}
                  onNotify={props.onNotify}
                />
              </Suspense>
            )}
          </div>
        </>
      )}
    </aside>
  );
}
