// A finished life k-line report: the life index, the candle chart of the luck
// periods or of one period's years, the chosen candle's values and the
// report's text sections. Content that is no k-line report shows as Markdown.
import { useMemo, useState, type CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';
import { SafeRichText } from '../../base';
import { normalizeUiLocale } from '../../base/i18n';
import { withTextSymbols } from '../../base/icons/textSymbols';
import { elementStyle } from '../../base/styles/elementColours';
import { ganzhiElement, isRising, klineColors } from './chart';
import { KlineCandleChart, type KlineCandle } from './KlineCandleChart';
import { parseKlineReport, type KlineHighlight, type KlinePeriod, type KlineYear } from './report';
import './kline.css';

export interface KlineReportViewProps {
  /** The report: JSON text, Markdown text, or an already decoded JSON value. */
  content: unknown;
}

type Mode = 'dayun' | 'liunian';

const ARROWS = { up: '↗', down: '↘', flat: '—' } as const;

function formatTime(text: string, locale: string): string {
  if (text === '') return '';
  const ms = Date.parse(text);
  if (!Number.isFinite(ms)) return '';
  try {
    return new Intl.DateTimeFormat(locale, { dateStyle: 'medium', timeStyle: 'short' }).format(ms);
  } catch {
    return '';
  }
}

export function KlineReportView({ content }: KlineReportViewProps) {
  const { t, i18n } = useTranslation(['desktop', 'kline']);
  const locale = normalizeUiLocale(i18n.language);
  const colors = klineColors(locale);
  const model = useMemo(() => parseKlineReport(content), [content]);

  const [shownContent, setShownContent] = useState<unknown>(content);
  const [mode, setMode] = useState<Mode>('dayun');
  const [periodIndex, setPeriodIndex] = useState(0);
  const [yearIndex, setYearIndex] = useState(0);
  // Another report starts again at the periods with the first candle chosen.
  if (shownContent !== content) {
    setShownContent(content);
    setMode('dayun');
    setPeriodIndex(0);
    setYearIndex(0);
  }

  if (model === null) {
    return (
      <div className="kline-report kline-report-text">
        {typeof content === 'string' ? <SafeRichText content={content} /> : <p>{t('lingji.kline.reportLoadFailed')}</p>}
      </div>
    );
  }

  const periods = model.dayunList;
  const period = periods[Math.min(periodIndex, periods.length - 1)]!;
  const years = period.liunianList;
  const year: KlineYear | null = years.length === 0 ? null : years[Math.min(yearIndex, years.length - 1)]!;
  const shown: KlinePeriod | KlineYear | null = mode === 'dayun' ? period : year;

  const candles: KlineCandle[] =
    mode === 'dayun'
      ? periods.map((p) => ({ ...ohlc(p), label: p.ganZhi, subLabel: t('kline:ageRange', { start: p.startAge, end: p.endAge }) }))
      : years.map((y) => ({ ...ohlc(y), label: y.ganZhi, subLabel: String(y.year) }));
  const selectedIndex = mode === 'dayun' ? Math.min(periodIndex, periods.length - 1) : Math.min(yearIndex, years.length - 1);
  const select = (i: number) => (mode === 'dayun' ? setPeriodIndex(i) : setYearIndex(i));

  const { lifeIndex } = model;
  const indexTone = lifeIndex.changeDirection === 'down' ? colors.fall : colors.rise;
  const generated = formatTime(model.generatedAt, locale);
  const phases = model.lifePhaseSummary ?? [];
  const insights = model.keyInsights;
  const insightGroups = insights
    ? ([
        ['strengths', '💪', insights.strengths],
        ['challenges', '⚡', insights.challenges],
        ['advice', '💡', insights.advice],
      ] as const).filter(([, , items]) => items.length > 0)
    : [];
  const chartTitle = t(mode === 'dayun' ? 'kline:dayunChart' : 'kline:liunianDetail');

  return (
    <div className="kline-report" data-report-type="kline">
      <section className="kline-card kline-index">
        <div className="kline-index-text">
          <small className="kline-code">{lifeIndex.code}</small>
          <h2>{t('kline:lifeIndex')}</h2>
          {model.overallSummary !== '' && <p className="kline-summary">{model.overallSummary}</p>}
        </div>
        <div className="kline-index-value">
          <strong>{lifeIndex.value.toFixed(1)}</strong>
          <span className="kline-index-change" style={{ color: indexTone }}>
            {ARROWS[lifeIndex.changeDirection]} {lifeIndex.change.toFixed(1)}%
          </span>
        </div>
      </section>

      <section className="kline-card kline-chart-card">
        <header className="kline-chart-header">
          <div>
            <small className="kline-eyebrow">{t('lingji.kline.analysisEyebrow')}</small>
            <h3>{chartTitle}</h3>
          </div>
          <div className="kline-switch" role="group" aria-label={t('lingji.kline.chartHint')}>
            <button type="button" aria-pressed={mode === 'dayun'} onClick={() => setMode('dayun')}>
              {t('kline:dayunChart')}
            </button>
            <button type="button" aria-pressed={mode === 'liunian'} disabled={years.length === 0} onClick={() => setMode('liunian')}>
              {t('kline:liunianDetail')}
            </button>
          </div>
        </header>
        {mode === 'liunian' && (
          <select
            className="kline-period-select"
            aria-label={t('kline:dayunChart')}
            value={Math.min(periodIndex, periods.length - 1)}
            onChange={(e) => {
              setPeriodIndex(Number(e.target.value));
              setYearIndex(0);
            }}
          >
            {periods.map((p, i) => (
              <option key={i} value={i}>
                {p.ganZhi} · {p.startYear}—{p.endYear}
              </option>
            ))}
          </select>
        )}
        <KlineCandleChart
          candles={candles}
          riseColor={colors.rise}
          fallColor={colors.fall}
          selectedIndex={selectedIndex}
          onSelect={select}
        />
        <p className="kline-hint">{t('lingji.kline.chartHint')}</p>
      </section>

      {shown !== null && (
        <section className="kline-card kline-selected">
          <header className="kline-selected-header">
            <span className="kline-tiles">
              {[...shown.ganZhi].map((ch, i) => {
                const element = ganzhiElement(ch);
                return (
                  <span key={i} className="kline-tile" data-element={element ?? undefined} style={element ? (elementStyle(element) as CSSProperties) : undefined}>
                    {ch}
                  </span>
                );
              })}
            </span>
            <span className="kline-selected-span">{'year' in shown ? shown.year : `${shown.startYear}—${shown.endYear}`}</span>
            <span className="kline-selected-trend" style={{ color: isRising(shown) ? colors.rise : colors.fall }}>
              {isRising(shown) ? '↗' : '↘'}
            </span>
          </header>
          <dl className="kline-ohlc">
            {(['open', 'high', 'low', 'close'] as const).map((key) => (
              <div key={key}>
                <dt>{t(`kline:ohlc.${key}`)}</dt>
                <dd>{String(shown[key])}</dd>
              </div>
            ))}
          </dl>
          {shown.summary !== '' && <p className="kline-selected-summary">{shown.summary}</p>}
          {'year' in shown && shown.xiaoYun !== '' && (
            <p className="kline-xiaoyun">
              {t('kline:yearLabel', { year: shown.year })} · {shown.xiaoYun}
            </p>
          )}
        </section>
      )}

      {(model.peakPeriod || model.troughPeriod) && (
        <section className="kline-highlights">
          {model.peakPeriod && <Highlight kind="peak" icon="📈" label={t('kline:peakPeriod')} highlight={model.peakPeriod} />}
          {model.troughPeriod && <Highlight kind="trough" icon="📉" label={t('kline:troughPeriod')} highlight={model.troughPeriod} />}
        </section>
      )}

      {phases.length > 0 && (
        <section className="kline-card kline-phases">
          <h3>{t('lingji.kline.phaseSummary')}</h3>
          <ol>
            {phases.map((phase) => (
              <li key={phase.name}>
                <div className="kline-phase-head">
                  <strong>{phase.name}</strong>
                  <span className="kline-score">{phase.score}</span>
                </div>
                {phase.period !== '' && <small>{phase.period}</small>}
                {phase.description !== '' && <p>{phase.description}</p>}
              </li>
            ))}
          </ol>
        </section>
      )}

      {insightGroups.length > 0 && (
        <section className="kline-card kline-insights">
          <h3>{t('kline:keyInsights')}</h3>
          {insightGroups.map(([key, icon, items]) => (
            <div key={key} className="kline-insight-group" data-kind={key}>
              <h4>
                <span aria-hidden="true">{withTextSymbols(icon)}</span> {t(`kline:${key}`)}
              </h4>
              <ul>
                {items.map((item, i) => (
                  <li key={i}>{item}</li>
                ))}
              </ul>
            </div>
          ))}
        </section>
      )}

      {generated !== '' && <p className="kline-generated">{t('kline:generatedTime', { time: generated })}</p>}
      <p className="kline-disclaimer">{t('kline:disclaimer')}</p>
    </div>
  );
}

function ohlc(entry: KlinePeriod | KlineYear) {
  return { open: entry.open, high: entry.high, low: entry.low, close: entry.close };
}

function Highlight({ kind, icon, label, highlight }: { kind: 'peak' | 'trough'; icon: string; label: string; highlight: KlineHighlight }) {
  return (
    <article className="kline-card kline-highlight" data-kind={kind}>
      <span className="kline-highlight-icon" aria-hidden="true">
        {withTextSymbols(icon)}
      </span>
      <small>{label}</small>
      <h3>{highlight.dayun}</h3>
      <span className="kline-score">{highlight.score}</span>
      <p>
        <strong>{highlight.period}</strong>
      </p>
      {highlight.description !== '' && <p>{highlight.description}</p>}
    </article>
  );
}
