// A finished liuyao report: its heading with the way back and printing, the
// document, and the follow-up chat below it.
import { LineIcon } from '../../base';
import { ReportChatPanel, ReportDocument } from '../../reports';
import type { LiuyaoCast } from '../../engine/divination';
import { formatDateTime, type LiuyaoRecordData } from '../shared';
import type { LiuyaoToolState } from './useLiuyaoTool';

export interface LiuyaoReportViewProps {
  tool: LiuyaoToolState;
  record: LiuyaoRecordData;
  cast: LiuyaoCast;
}

export function LiuyaoReportView({ tool, record, cast }: LiuyaoReportViewProps) {
  const { tx, language, cloud } = tool;
  const title = cast.base.name || tx('workshop.cloud.reportTitle');
  return (
    <section className="liuyao-report-view">
      <header className="liuyao-result-head liuyao-report-view-head">
        <button
          type="button"
          className="liuyao-icon-button"
          data-action="back"
          aria-label={tx('workshop.cloud.backToChart')}
          title={tx('workshop.cloud.backToChart')}
          onClick={() => cloud.setView('chart')}
        >
          <LineIcon name="back" size={16} />
        </button>
        <div>
          <p className="liuyao-eyebrow">{tx('workshop.cloud.reportEyebrow')}</p>
          <h2>{title}</h2>
          <p className="liuyao-report-view-matter">
            {record.matter} · {formatDateTime(record.qikeTime, language)}
          </p>
        </div>
        <button type="button" className="liuyao-print" onClick={cloud.report.printReport}>
          <LineIcon name="download" size={16} />
          {tx('ziweiDesktop.printReport')}
        </button>
      </header>
      <div className="liuyao-report-scroll">
        <ReportDocument
          content={record.answerContent}
          reportType="najia_liuyao"
          heading={{ symbol: '易', eyebrow: tx('workshop.cloud.reportEyebrow'), title: tx('workshop.cloud.reportTitle') }}
        />
        <div className="liuyao-report-chat">
          <ReportChatPanel refId={record.id} refType="najia_liuyao" title={`${title} · ${record.matter}`} />
        </div>
      </div>
    </section>
  );
}
