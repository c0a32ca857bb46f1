// The liuyao tool: cast by coins, numbers or by hand, reveal the cast after a
// short ceremony, show its najia chart, and keep it in the cloud archive with
// its AI report. The state lives in `useLiuyaoTool` and ends when the tool is
// left; this picks what the result card shows.
import { useMemo, type ReactElement } from 'react';
import { EmptyState, parseCastDateTime } from '../shared';
import { CastCeremony } from './CastCeremony';
import { LiuyaoFormCard } from './LiuyaoFormCard';
import { LiuyaoHistory } from './LiuyaoHistory';
import { LiuyaoReportView } from './LiuyaoReportView';
import { LiuyaoResult } from './LiuyaoResult';
import { useLiuyaoTool, type LiuyaoToolProps } from './useLiuyaoTool';
import { ActionFailure } from '../../base/failures/ActionFailure';
import './liuyao.css';

export type { LiuyaoToolProps } from './useLiuyaoTool';

export function LiuyaoTool(props: LiuyaoToolProps) {
  const tool = useLiuyaoTool(props);
  const { cast, cloud, reveal, form } = tool;
  const { record, view } = cloud;
  const chartInstant = useMemo(() => parseCastDateTime(form.values.dateTime), [form.values.dateTime]);

  let result: ReactElement;
  if (view === 'history') {
    result = <LiuyaoHistory tool={tool} />;
  } else if (view === 'report' && record?.status === 2 && cast !== null) {
    result = <LiuyaoReportView tool={tool} record={record} cast={cast} />;
  } else if (reveal.revealing) {
    result = (
      <CastCeremony
        variant={form.values.method === 'coin' ? 'liuyao-coin' : 'liuyao-lines'}
        onSkip={reveal.finish}
        coin={tool.coin.appearance}
      />
    );
  } else if (cast && chartInstant) {
    result = (
      <LiuyaoResult tool={tool} cast={cast} instant={chartInstant} />
    );
  } else {
    result = (
      <section className="liuyao-result">
        <EmptyState />
        <ActionFailure className="liuyao-error" text={cloud.list.error} />
      </section>
    );
  }

  return (
    <div className="liuyao-tool">
      <LiuyaoFormCard tool={tool} />
      <div className="liuyao-result-card" data-view={view}>
        {result}
      </div>
    </div>
  );
}

export default LiuyaoTool;
