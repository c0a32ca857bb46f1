// The meihua tool: cast by time, by two numbers or by hand, reveal the cast
// after a short ceremony, show its five hexagrams and the body-use relation,
// and keep it in the cloud archive with its AI report. The state lives in
// `useMeihuaTool` and ends when the tool is left; this puts the form card and
// the result card side by side.
import { useTranslation } from 'react-i18next';
import type { WorkspaceProps } from '../../base';
import { castWallClockOf } from '../../engine/divination';
import { CastCeremony } from '../liuyao/CastCeremony';
import { CloudPanel, formatDateTime, type MeihuaRecordData } from '../shared';
import { MeihuaCastView } from './MeihuaCastView';
import { MeihuaFormCard } from './MeihuaFormCard';
import { useMeihuaTool } from './useMeihuaTool';
import './meihua.css';

export function MeihuaTool({ onNotify }: WorkspaceProps) {
  const { t } = useTranslation(['desktop', 'meihua']);
  const tool = useMeihuaTool(onNotify);
  const { cloud, reading, reveal, language } = tool;
  const castingTime = (qikeTime: string) => formatDateTime(castWallClockOf(qikeTime) ?? qikeTime, language);

  return (
    <div className="workshop-tool-layout meihua-tool">
      <MeihuaFormCard tool={tool} />
      <CloudPanel<MeihuaRecordData>
        {...cloud.panel}
        icon="sparkles"
        hasCast={reading !== null || reveal.revealing}
        toolBusy={reveal.revealing ? 'cast' : cloud.busy}
        getSubtitle={(entry) => `${castingTime(entry.qikeTime)} · ${t(`meihua:result.method.${entry.method}`)}`}
        getSymbol={(entry) => tool.historyReading(entry)?.base.symbol || '梅'}
        getTitle={(entry) => tool.historyReading(entry)?.base.name || entry.result}
        reportType="meihua"
        symbol="梅"
        castingTime={cloud.record ? castingTime(cloud.record.qikeTime) : ''}
        heading={
          reading && !reveal.revealing ? (
            <>
              <p className="workshop-eyebrow">{t('meihua:result.title')}</p>
              <h2 className="meihua-title">{reading.base.name}</h2>
            </>
          ) : null
        }
      >
        {reveal.revealing ? (
          <CastCeremony variant="meihua" onSkip={reveal.finish} />
        ) : reading ? (
          <MeihuaCastView reading={reading} form={tool.form} language={language} tab={tool.tab} onTab={tool.setTab} />
        ) : null}
      </CloudPanel>
    </div>
  );
}

export default MeihuaTool;
