// The structured result of a lucky-number report: the ranking of the compared
// numbers and, for each number, its score, a seven-dimension radar, the
// dimension bars, the five elements, five fortune scores and the text lists.
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { LineIcon } from '../../base';
import {
  HAOMA_ACCENT,
  HAOMA_DIMENSIONS,
  HAOMA_ELEMENT_COLORS,
  RADAR_RINGS,
  RADAR_SIZE,
  elementBarPercent,
  elementValueText,
  parseHaomaAnalysis,
  radarLabel,
  radarPoint,
  radarRing,
  radarValues,
  type HaomaComparison,
  type HaomaPhoneAnalysis,
} from './analysis';
import './haoma.css';

export interface HaomaAnalysisViewProps {
  /** The record's `analysisResult`: a JSON object or its JSON text. */
  analysisResult: unknown;
}

export function HaomaAnalysisView({ analysisResult }: HaomaAnalysisViewProps) {
  const analysis = useMemo(() => parseHaomaAnalysis(analysisResult), [analysisResult]);
  if (analysis.phones.length === 0) return null;
  const { comparison } = analysis;
  return (
    <div className="haoma-analysis">
      {comparison !== null && comparison.rankings.length > 1 && (
        <HaomaComparisonSection comparison={comparison} hasBaziInfo={analysis.hasBaziInfo} />
      )}
      {analysis.phones.map((phone, i) => (
        <HaomaPhoneCard key={i} phone={phone} />
      ))}
    </div>
  );
}

function HaomaComparisonSection({ comparison, hasBaziInfo }: { comparison: HaomaComparison; hasBaziInfo: boolean }) {
  const { t } = useTranslation('desktop');
  const best = (
    [
      ['lingji.number.bestWealth', comparison.bestForWealth],
      ['lingji.number.bestBusiness', comparison.bestForBusiness],
      ['lingji.number.bestPersonal', comparison.bestForPersonal],
    ] as const
  ).filter(([, value]) => value !== '');
  return (
    <section className="haoma-card haoma-comparison">
      <header className="haoma-comparison-header">
        <div>
          <small className="haoma-eyebrow">{t('lingji.number.comparisonEyebrow')}</small>
          <h3>{t('lingji.number.comparison')}</h3>
        </div>
        {hasBaziInfo && (
          <span className="haoma-applied">
            <LineIcon name="check" size={13} />
            {t('lingji.number.profileApplied')}
          </span>
        )}
      </header>
      <ol className="haoma-rankings">
        {comparison.rankings.map((r, i) => (
          <li key={i}>
            <span className="haoma-rank">#{r.rank}</span>
            <span className="haoma-ranked-number">{r.phoneNumber}</span>
            <strong>{r.totalScore}</strong>
          </li>
        ))}
      </ol>
      {best.length > 0 && (
        <footer className="haoma-best">
          {best.map(([key, value]) => (
            <div key={key}>
              <small>{t(key)}</small>
              <strong>{value}</strong>
            </div>
          ))}
        </footer>
      )}
    </section>
  );
}

export function HaomaPhoneCard({ phone }: { phone: HaomaPhoneAnalysis }) {
  const { t } = useTranslation(['desktop', 'haoma']);
  const lists: { key: string; title: string; tone: InsightTone; items: string[] }[] = [
    { key: 'positive', title: t('haoma:positiveEffects'), tone: 'positive', items: phone.energyPositive },
    { key: 'negative', title: t('haoma:negativeEffects'), tone: 'warning', items: phone.energyNegative },
    { key: 'advantages', title: t('haoma:advantages'), tone: 'positive', items: phone.advantages },
    { key: 'disadvantages', title: t('lingji.number.risks'), tone: 'warning', items: phone.disadvantages },
    { key: 'suggestions', title: t('haoma:suggestions'), tone: 'advice', items: phone.suggestions },
    { key: 'suitable', title: t('lingji.number.suitable'), tone: 'neutral', items: phone.suitableScenarios },
    { key: 'unsuitable', title: t('lingji.number.unsuitable'), tone: 'warning', items: phone.unsuitableScenarios },
  ];
  const sweep = `${phone.totalScore * 3.6}deg`;
  const ring = `conic-gradient(${HAOMA_ACCENT} 0deg ${sweep}, rgba(137, 75, 51, .1) ${sweep} 360deg)`;

  return (
    <article className="haoma-card haoma-phone">
      <header className="haoma-phone-header">
        <div className="haoma-score-ring" style={{ background: ring }}>
          <span>
            <strong>{phone.totalScore}</strong>
            <small>/ 100</small>
          </span>
        </div>
        <div className="haoma-phone-title">
          <small>{t('haoma:phoneNumber')}</small>
          <h3>{phone.phoneNumber}</h3>
          {phone.overallRating !== '' && <p>{phone.overallRating}</p>}
        </div>
      </header>

      <div className="haoma-overview">
        <HaomaRadarChart phone={phone} />
        <ul className="haoma-dimensions">
          {phone.dimensions.map((d) => (
            <li key={d.key}>
              <div className="haoma-dimension-head">
                <span>{t(`lingji.number.dimension.${d.key}`)}</span>
                <strong>{d.score}</strong>
              </div>
              <div className="haoma-bar">
                <span style={{ width: `${d.score}%` }} />
              </div>
              {d.summary !== '' && <p>{d.summary}</p>}
            </li>
          ))}
        </ul>
      </div>

      {phone.wuxingDistribution.length > 0 && (
        <section className="haoma-elements">
          <h4>{t('haoma:wuxingDistribution')}</h4>
          {phone.dominantElement !== '' && (
            <p className="haoma-dominant">{t('lingji.number.dominant', { element: phone.dominantElement })}</p>
          )}
          <ul>
            {phone.wuxingDistribution.map((e) => (
              <li key={e.key} data-element={e.key}>
                <span>{t(`lingji.number.element.${e.key}`)}</span>
                <div className="haoma-bar">
                  <span
                    style={{ width: `${elementBarPercent(e.value, phone.wuxingDistribution)}%`, background: HAOMA_ELEMENT_COLORS[e.key] }}
                  />
                </div>
                <strong>{elementValueText(e.value)}</strong>
              </li>
            ))}
          </ul>
        </section>
      )}

      {phone.fortuneScores.length > 0 && (
        <section className="haoma-fortunes">
          <h4>{t('haoma:fortuneAnalysis')}</h4>
          <ul>
            {phone.fortuneScores.map((f) => (
              <li key={f.key}>
                <span>{t(`lingji.number.fortune.${f.key}`)}</span>
                <strong>{f.score}</strong>
              </li>
            ))}
          </ul>
        </section>
      )}

      <div className="haoma-insights">
        {lists
          .filter((list) => list.items.length > 0)
          .map((list) => (
            <HaomaInsightList key={list.key} title={list.title} tone={list.tone} items={list.items} />
          ))}
      </div>
    </article>
  );
}

export function HaomaRadarChart({ phone }: { phone: HaomaPhoneAnalysis }) {
  const { t } = useTranslation(['desktop', 'haoma']);
  return (
    <svg
      className="haoma-radar"
      viewBox={`0 0 ${RADAR_SIZE} ${RADAR_SIZE}`}
      role="img"
      aria-label={t('haoma:sevenDimensions')}
      overflow="visible"
    >
      {RADAR_RINGS.map((f) => (
        <polygon key={f} className="haoma-radar-ring" points={radarRing(f)} fill="#9e3b2403" stroke="#79534226" strokeWidth={1} />
      ))}
      {HAOMA_DIMENSIONS.map((d, i) => {
        const end = radarPoint(i, 1);
        return <line key={d.key} className="haoma-radar-axis" x1={125} y1={125} x2={end.x} y2={end.y} stroke="#7953421f" strokeWidth={1} />;
      })}
      <polygon
        className="haoma-radar-value"
        points={radarValues(phone.dimensions)}
        fill="#9e3b2426"
        stroke={HAOMA_ACCENT}
        strokeWidth={1.7}
        strokeLinejoin="round"
      />
      {HAOMA_DIMENSIONS.map((d, i) => {
        const label = radarLabel(i);
        return (
          <text key={d.key} className="haoma-radar-label" x={label.x} y={label.y} textAnchor={label.anchor} fontSize={10}>
            {t(`lingji.number.dimension.${d.key}`)}
          </text>
        );
      })}
    </svg>
  );
}

export type InsightTone = 'positive' | 'warning' | 'advice' | 'neutral';

export function HaomaInsightList({ title, tone, items }: { title: string; tone: InsightTone; items: string[] }) {
  return (
    <section className="haoma-insight" data-tone={tone}>
      <h4>{title}</h4>
      <ul>
        {items.map((item, i) => (
          <li key={i}>{item}</li>
        ))}
      </ul>
    </section>
  );
}
