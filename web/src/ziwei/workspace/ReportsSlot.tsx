// The "reports" and "history" tabs of the inspector. They host the ziwei
// reports panel, which lives in its own module; until that module is in the
// tree the tabs say what they are for.
import { useTranslation } from 'react-i18next';
import type { ChartRecord } from '../../shell';
import type { DayDivide } from '../engine';
import type { ZiweiChart } from './chartModel';

export interface ReportsSlotProps {
  chart: ZiweiChart;
  dayDivide: DayDivide;
  hasSession: boolean;
  mode: 'reports' | 'history';
  onNotify: (text: string) => void;
  onRequireAuth: () => void;
  onSessionExpired: () => void;
  record: ChartRecord;
  targetDate: string;
}

export function ReportsSlot({ mode }: ReportsSlotProps) {
  const { t } = useTranslation('desktop');
  return (
    <section className="ziwei-reports-slot" data-mode={mode}>
      <p className="ziwei-eyebrow">{t(mode === 'reports' ? 'ziweiDesktop.aiReport' : 'ziwei:history.title')}</p>
      <h3>{t(mode === 'reports' ? 'ziwei:result.aiAnalysis' : 'ziweiDesktop.reportHistory')}</h3>
      <p className="ziwei-muted">{t(mode === 'reports' ? 'ziweiDesktop.reportPanelDesc' : 'ziweiDesktop.historyPanelDesc')}</p>
    </section>
  );
}
