// The luck-cycle navigator of the professional tab: the path of chosen
// periods, one selector per level and, when expanded, a track of cards per
// level. Choosing a level resets the ones below it.
import { useTranslation } from 'react-i18next';
import { localizeGanZhi, localizeTenGod, type Language } from '../engine/bazi';
import type { FortuneModel, FortunePeriod } from '../engine/calendar';
import { elementOf, tenGodOf } from '../engine/ganzhi';
import { textColourOf } from './ChartSheet';
import type { NavigatorLevel, NavigatorLevels } from './navigatorModel';

export interface FortuneNavigatorProps {
  model: FortuneModel | null;
  levels: NavigatorLevels;
  referenceStem: string;
  showLiuShi: boolean;
  expanded: boolean;
  language: Language;
  onChoose: (level: NavigatorLevel, index: number) => void;
  onExpanded: (expanded: boolean) => void;
  onToday: () => void;
}

const LEVEL_WORDS: Record<NavigatorLevel, string> = {
  decade: 'fortune.decade',
  year: 'fortune.annual',
  month: 'fortune.month',
  day: 'fortune.day',
  hour: 'fortune.hour',
};

export function FortuneNavigator(props: FortuneNavigatorProps) {
  const { t, i18n } = useTranslation('desktop');
  const { model, levels, language: lang } = props;
  if (model === null) {
    return <p className="bazi-fortune-unavailable">{t('fortune.calculationUnavailable')}</p>;
  }
  const shownLevels: NavigatorLevel[] = props.showLiuShi ? ['decade', 'year', 'month', 'day', 'hour'] : ['decade', 'year', 'month', 'day'];
  const lists: Record<NavigatorLevel, FortunePeriod[]> = {
    decade: levels.decades,
    year: levels.years,
    month: levels.months,
    day: levels.days,
    hour: levels.hours,
  };
  const chosen: Record<NavigatorLevel, FortunePeriod | undefined> = {
    decade: levels.decade,
    year: levels.year,
    month: levels.month,
    day: levels.day,
    hour: levels.hour,
  };
  const pillar = (p: FortunePeriod | undefined) => (p ? localizeGanZhi(p.ganZhi, lang) : '—');
  const hints: Record<NavigatorLevel, string> = {
    decade: t('fortune.decadeTrackHint'),
    year: t('fortune.starting', { year: levels.decade?.startYear ?? '—' }),
    month: t('fortune.monthTrackHint'),
    day: t('fortune.dayTrackHint'),
    hour: t('fortune.hourTrackHint'),
  };
  const caption = (level: NavigatorLevel, p: FortunePeriod) => {
    if (level === 'decade') return t('chart.age', { age: p.startAge ?? '' });
    if (level === 'year') return t('fortune.minorLuck', { pillar: localizeGanZhi(p.detail ?? '', lang) });
    if (level === 'hour' && p.detail === '晚子时') return t('fortune.lateZi');
    return p.detail ?? '';
  };

  return (
    <section className="bazi-fortune" aria-label={t('fortune.navigator')}>
      <header className="bazi-fortune-head">
        <div>
          <p className="bazi-eyebrow">{t('fortune.eyebrow').toLocaleUpperCase(i18n.language)}</p>
          <h3>{t('fortune.title')}</h3>
          <p className="bazi-qiyun">
            {t('fortune.qiYun', { year: model.qiYun.year, month: model.qiYun.month, day: model.qiYun.day })}
          </p>
        </div>
        <div className="bazi-fortune-actions" data-export-exclude="true">
          <button type="button" className="bazi-fortune-today" onClick={props.onToday}>
            {t('fortune.today')}
          </button>
          <button type="button" className="bazi-fortune-expand" onClick={() => props.onExpanded(!props.expanded)}>
            {t(props.expanded ? 'fortune.collapse' : 'fortune.expand')}
          </button>
        </div>
      </header>
      <ol className="bazi-fortune-path" aria-label={t('fortune.pathAria')}>
        <li>{t('fortune.natal')}</li>
        {shownLevels.map((level) => (
          <li key={level} data-level={level}>
            {t(LEVEL_WORDS[level])} <strong>{pillar(chosen[level])}</strong>
          </li>
        ))}
      </ol>
      <div className="bazi-fortune-selectors" data-export-exclude="true">
        {shownLevels.map((level) => {
          const list = lists[level];
          return (
            <label key={level} className="bazi-fortune-select">
              <span>{t(LEVEL_WORDS[level])}</span>
              <select
                data-level={level}
                disabled={list.length === 0}
                value={list.length === 0 ? '' : String(levels.index[level])}
                onChange={(event) => props.onChoose(level, Number(event.target.value))}
              >
                {list.length === 0 ? <option value="">—</option> : null}
                {list.map((p, i) => (
                  <option key={p.id} value={i}>
                    {p.label} · {localizeGanZhi(p.ganZhi, lang)}
                  </option>
                ))}
              </select>
            </label>
          );
        })}
      </div>
      {props.expanded ? (
        <div className="bazi-fortune-tracks">
          {shownLevels.map((level) => (
            <div key={level} className="bazi-track" data-level={level}>
              <p className="bazi-track-hint">{hints[level]}</p>
              <div className="bazi-track-cards">
                {lists[level].map((p, i) => (
                  <button
                    key={p.id}
                    type="button"
                    className="bazi-track-card"
                    aria-pressed={i === levels.index[level] && chosen[level] !== undefined}
                    onClick={() => props.onChoose(level, i)}
                  >
                    <span className="bazi-track-label">{p.label}</span>
                    <small>{caption(level, p)}</small>
                    <span className="bazi-track-pillar">
                      <span style={{ color: textColourOf(elementOf(p.stem)) }}>{localizeGanZhi(p.stem, lang)}</span>
                      <span style={{ color: textColourOf(elementOf(p.branch)) }}>{localizeGanZhi(p.branch, lang)}</span>
                    </span>
                    <small>{localizeTenGod(tenGodOf(props.referenceStem, p.stem), lang)}</small>
                  </button>
                ))}
              </div>
            </div>
          ))}
        </div>
      ) : null}
    </section>
  );
}
