// The "reports" and "history" tabs of the inspector host the ziwei reports
// panel, a chunk of its own (with the report renderer) fetched the first time
// either tab opens.
import { Suspense, lazy } from 'react';
import { useTranslation } from 'react-i18next';
import type { ZiweiReportsPanelProps } from '../reports';

const ZiweiReportsPanel = lazy(() => import('../reports/ZiweiReportsPanel'));

export function ReportsSlot(props: ZiweiReportsPanelProps) {
  const { t } = useTranslation('desktop');
  return (
    <Suspense fallback={<p className="ziwei-muted">{t('ziweiDesktop.loading')}</p>}>
      <ZiweiReportsPanel {...props} />
    </Suspense>
  );
}
