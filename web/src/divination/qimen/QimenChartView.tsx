// One computed qimen chart: the pillars with the duty star and door, the
// chart facts, the nine palaces, the selected palace's reading and the
// overview. It computes nothing about the chart; it picks and words what the
// engine produced.
import { Fragment, memo, useMemo, type CSSProperties, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { PalaceAnalysis } from '../../engine/divination/qimen/analysis';
import type { QimenPan } from '../../engine/divination/qimen/engine';
import type { PalaceId } from '../../engine/divination/qimen/tables';
import { formatPanDate } from '../shared/dates';
import {
  LO_SHU_ROWS,
  MARKER_COLOURS,
  TONE_COLOURS,
  chartText,
  lookedUpTexts,
  doorFeature,
  formationExplanation,
  formationTitle,
  ganZhiColour,
  palaceNarrative,
  spiritFeature,
  starFeature,
  suggestionList,
  toneOfJiXiong,
  yongShenName,
  yongShenTip,
  type QimenChartText,
  type QimenTranslate,
  type Tone,
} from './chartText';
import './qimen.css';

export interface QimenChartViewProps {
  locale: string;
  pan: QimenPan;
  selectedGong: string | null | undefined;
  showAnGan: boolean;
  onSelectGong: (gong: string) => void;
}

function ColouredGanZhi({ text, value }: { text: QimenChartText; value: string }) {
  return (
    <>
      {[...value].map((character, index) => (
        <span key={index} style={{ color: ganZhiColour(character) }}>
          {text.ganZhi(character)}
        </span>
      ))}
    </>
  );
}

function ToneBadge({ tone, children }: { tone: Tone; children: ReactNode }) {
  return (
    <span className="qimen-tone-badge" data-tone={tone} style={{ '--tone': TONE_COLOURS[tone] } as CSSProperties}>
      {children}
    </span>
  );
}

function palaceWithNumber(text: QimenChartText, gong: string): string {
  return `${text.palaceLabel(gong)}${gong}`;
}

function SummaryStrip({ text, pan }: { text: QimenChartText; pan: QimenPan }) {
  const pillars = [
    ['year', pan.siZhu.year, '年'],
    ['month', pan.siZhu.month, '月'],
    ['day', pan.siZhu.day, '日'],
    ['time', pan.siZhu.time, '时'],
  ] as const;
  return (
    <div className="qimen-summary">
      {pillars.map(([key, value, fallback]) => (
        <div key={key} className="qimen-summary-cell" data-pillar={key}>
          <span className="qimen-summary-label">{text.qimen(`pan.${key}`, fallback)}</span>
          <strong className="qimen-summary-value">
            <ColouredGanZhi text={text} value={value} />
          </strong>
        </div>
      ))}
      <div className="qimen-summary-cell" data-duty="star">
        <span className="qimen-summary-label">{text.qimen('pan.zhiFu', '值符')}</span>
        <strong className="qimen-summary-value">
          {text.glossary(pan.zhiFuXing)} → {palaceWithNumber(text, pan.zhiFuGong)}
        </strong>
      </div>
      <div className="qimen-summary-cell" data-duty="door">
        <span className="qimen-summary-label">{text.qimen('pan.zhiShi', '值使')}</span>
        <strong className="qimen-summary-value">
          {text.glossary(pan.zhiShiMen)} → {palaceWithNumber(text, pan.zhiShiGong)}
        </strong>
      </div>
    </div>
  );
}

function MetaPill({ label, value, highlight }: { label: string; value?: string; highlight?: boolean }) {
  return (
    <span className={highlight ? 'qimen-meta-pill highlight' : 'qimen-meta-pill'}>
      <span className="qimen-meta-label">{label}</span>
      {value !== undefined ? <span className="qimen-meta-value">{value}</span> : null}
    </span>
  );
}

function MetaStrip({ text, pan, desktop }: { text: QimenChartText; pan: QimenPan; desktop: (key: string) => string }) {
  const voidBranches = pan.kongWangZhi.length > 0 ? pan.kongWangZhi.map((b) => text.ganZhi(b)).join(' · ') : '—';
  const horse = pan.maStar?.zhi
    ? `${text.ganZhi(pan.maStar.zhi)} → ${pan.maStar.gong ? palaceWithNumber(text, pan.maStar.gong) : '—'}`
    : '—';
  const method = pan.basicInfo.dingJuMethod === 'zhirun' ? desktop('workshop.qimen.zhirun') : desktop('workshop.qimen.chaibu');
  const trueSolar = pan.basicInfo.trueSolar;
  return (
    <div className="qimen-meta">
      <MetaPill
        label={text.qimen('pan.xunShou', '旬首')}
        value={text.ganZhi(`${text.decadeHead(pan.siZhu.time)}${pan.xunShou}`)}
      />
      <MetaPill label={text.qimen('pan.kongWang', '空亡')} value={voidBranches} />
      <MetaPill label={text.qimen('pan.yiMa', '驿马')} value={horse} />
      <MetaPill label={desktop('workshop.qimen.method')} value={method} />
      <MetaPill label={text.solarTerm(pan.juShu.jieQiName)} value={formatPanDate(pan.basicInfo.date, text.language)} />
      {trueSolar ? (
        <MetaPill
          label={text.qimen('settings.trueSolarTitle', '按真太阳时起局')}
          value={trueSolar.cityName || pan.basicInfo.location}
        />
      ) : null}
      {pan.basicInfo.lateZiApplied ? (
        <MetaPill label={text.qimen('pan.lateZiApplied', '晚子时 · 日柱按次日起')} highlight />
      ) : null}
    </div>
  );
}

// Selecting a palace redraws only the two cells whose pressed state changes
// and the details; the other cells and the overview stay as drawn.
const PalaceCell = memo(function PalaceCell({
  text,
  pan,
  gong,
  selected,
  showAnGan,
  onSelectGong,
}: {
  text: QimenChartText;
  pan: QimenPan;
  gong: PalaceId;
  selected: boolean;
  showAnGan: boolean;
  onSelectGong: (gong: string) => void;
}) {
  const isVoid = pan.kongWangGong.includes(gong);
  const isHorse = pan.maStar?.gong === gong;
  const dutyStar = pan.zhiFuGong === gong;
  const dutyDoor = pan.zhiShiGong === gong;
  const heaven = pan.tianPan[gong] ?? '';
  const earth = pan.diPan[gong] ?? '';
  const hidden = pan.anGan[gong] ?? '';
  const classes = ['qimen-cell'];
  if (gong === '5') classes.push('centre');
  if (selected) classes.push('selected');
  const label = palaceWithNumber(text, gong);
  return (
    <button
      type="button"
      className={classes.join(' ')}
      aria-label={label}
      aria-pressed={selected}
      data-gong={gong}
      data-centre={gong === '5' || undefined}
      data-duty-star={dutyStar || undefined}
      data-duty-door={dutyDoor || undefined}
      onClick={() => onSelectGong(gong)}
    >
      <span className="qimen-cell-top">
        <span className={dutyStar ? 'qimen-cell-spirit duty' : 'qimen-cell-spirit'} style={dutyStar ? { color: MARKER_COLOURS.duty } : undefined}>
          {text.gridTerm(pan.baShen[gong] ?? '')}
        </span>
        <span className="qimen-cell-markers">
          {isVoid ? (
            <span className="qimen-marker" data-marker="void" style={{ color: MARKER_COLOURS.void }}>
              {text.gridTerm('空')}
            </span>
          ) : null}
          {isHorse ? (
            <span className="qimen-marker" data-marker="horse" style={{ color: MARKER_COLOURS.horse }}>
              {text.gridTerm('马')}
            </span>
          ) : null}
        </span>
      </span>
      <span className="qimen-cell-core">
        <span className="qimen-cell-heaven" style={{ color: ganZhiColour(heaven, 'large') }}>
          {text.ganZhi(heaven)}
        </span>
        <span className="qimen-cell-star">{text.gridTerm(pan.jiuXing[gong] ?? '')}</span>
        <span className="qimen-cell-earth" style={{ color: ganZhiColour(earth) }}>
          {text.ganZhi(earth)}
        </span>
        <span className={dutyDoor ? 'qimen-cell-door duty' : 'qimen-cell-door'} style={dutyDoor ? { color: MARKER_COLOURS.duty } : undefined}>
          {text.gridTerm(pan.baMen[gong] ?? '')}
        </span>
      </span>
      <span className="qimen-cell-foot">
        <span>{label}</span>
        {showAnGan && hidden ? <span className="qimen-cell-hidden">{text.ganZhi(hidden)}</span> : null}
      </span>
    </button>
  );
});

function relationText(text: QimenChartText, relation: string): string {
  return relation ? text.qimen(`relation.${relation}`, relation) : '—';
}

function PalaceDetails({ text, reading }: { text: QimenChartText; reading: PalaceAnalysis }) {
  const sub = [text.direction(reading.direction), text.element(reading.element)].filter((part) => part !== '').join(' · ');
  const tone = toneOfJiXiong(reading.jiXiong);
  const boxes = [
    ['xing', '九星', reading.xing, starFeature(text, reading), reading.xingAlias],
    ['men', '八门', reading.men, doorFeature(text, reading), ''],
    ['shen', '八神', reading.shen, spiritFeature(text, reading), ''],
  ] as const;
  const facts = [
    ['tianPan', '天盘干', text.ganZhi(reading.tianGan) || '—'],
    ['diPan', '地盘干', text.ganZhi(reading.diGan) || '—'],
    ['anGan', '暗干', text.ganZhi(reading.anGan) || '—'],
    ['xingGongRel', '星宫', relationText(text, reading.xingGongRel)],
    ['menGongRel', '门宫', relationText(text, reading.menGongRel)],
  ] as const;
  const narrative = palaceNarrative(text, reading);
  return (
    <section className="qimen-details" data-gong={reading.gongNumber}>
      <header className="qimen-details-head">
        <div>
          <h4>
            {text.palaceName(reading.gongName)}
            {reading.gongNumber}
          </h4>
          {sub ? <p className="qimen-details-sub">{sub}</p> : null}
        </div>
        <ToneBadge tone={tone}>{text.judgement(reading.jiXiong, reading.jiXiongText)}</ToneBadge>
      </header>
      <div className="qimen-detail-boxes">
        {boxes.map(([key, fallback, term, feature, alias]) => (
          <div key={key} className="qimen-detail-box" data-box={key}>
            <span className="qimen-detail-label">{text.qimen(`detail.${key}`, fallback)}</span>
            <strong>{term ? text.glossary(term) : '—'}</strong>
            {alias ? <span className="qimen-detail-alias">{text.glossary(alias)}</span> : null}
            {term && feature ? <p>{feature}</p> : null}
          </div>
        ))}
      </div>
      <dl className="qimen-detail-facts">
        {facts.map(([key, fallback, value]) => (
          <Fragment key={key}>
            <dt>{text.qimen(`detail.${key}`, fallback)}</dt>
            <dd data-fact={key}>{value}</dd>
          </Fragment>
        ))}
      </dl>
      {reading.menPo || reading.kongWang || reading.yiMa ? (
        <div className="qimen-detail-tags">
          {reading.menPo ? <ToneBadge tone="xiong">{text.qimen('detail.menPo', '门迫')}</ToneBadge> : null}
          {reading.kongWang ? <span className="qimen-detail-tag">{text.qimen('detail.kongWang', '空亡')}</span> : null}
          {reading.yiMa ? <span className="qimen-detail-tag">{text.qimen('detail.yiMa', '驿马')}</span> : null}
        </div>
      ) : null}
      {reading.keYing ? (
        <div className="qimen-detail-keying">
          <strong>
            {text.ganZhi(`${reading.keYing.tianGan}${reading.keYing.diGan}`)} ·{' '}
            {text.keyingName(reading.keYing.tianGan, reading.keYing.diGan, reading.keYing.name)}
          </strong>
          <p>{text.keyingExplain(reading.keYing.tianGan, reading.keYing.diGan, reading.keYing.explain)}</p>
        </div>
      ) : null}
      <p className="qimen-detail-narrative">{narrative || reading.explain}</p>
    </section>
  );
}

const Overview = memo(function Overview({ text, pan }: { text: QimenChartText; pan: QimenPan }) {
  const { analysis } = pan;
  const suggestions = suggestionList(text, pan);
  const dutyStar = pan.jiuGongAnalysis[pan.zhiFuGong as PalaceId];
  const dutyDoor = pan.jiuGongAnalysis[pan.zhiShiGong as PalaceId];
  const god = analysis.yongShen;
  return (
    <section className="qimen-overview">
      <header className="qimen-overview-head">
        <h4>{text.qimen('overview.title', '全盘概览')}</h4>
        {dutyStar ? (
          <ToneBadge tone={toneOfJiXiong(dutyStar.jiXiong)}>
            {text.qimen('pan.zhiFu', '值符')} · {text.judgement(dutyStar.jiXiong, dutyStar.jiXiongText)}
          </ToneBadge>
        ) : null}
        {dutyDoor ? (
          <ToneBadge tone={toneOfJiXiong(dutyDoor.jiXiong)}>
            {text.qimen('pan.zhiShi', '值使')} · {text.judgement(dutyDoor.jiXiong, dutyDoor.jiXiongText)}
          </ToneBadge>
        ) : null}
      </header>
      {suggestions.length > 0 ? (
        <ul className="qimen-suggestions">
          {suggestions.map((line, index) => (
            <li key={index}>{line}</li>
          ))}
        </ul>
      ) : null}
      {god ? (
        <div className="qimen-yongshen">
          <h5>{text.qimen('overview.yongShen', '用神取用')}</h5>
          <p>
            {yongShenName(text, god.name)} · {text.palaceName(god.gongName)}
            {god.gong} · {text.direction(god.direction)}
          </p>
          <p className="qimen-yongshen-tip">{yongShenTip(text, pan)}</p>
        </div>
      ) : null}
      {pan.geju.length > 0 ? (
        <div className="qimen-geju">
          <h5>{text.qimen('overview.geju', '格局')}</h5>
          <ul>
            {pan.geju.map((formation, index) => {
              const tone: Tone = formation.jiXiong === 'ji' || formation.jiXiong === 'xiong' ? formation.jiXiong : 'ping';
              return (
                <li key={index} data-tone={tone}>
                  <span className="qimen-geju-dot" style={{ background: TONE_COLOURS[tone] }} aria-hidden="true" />
                  <strong>{formationTitle(text, formation)}</strong>
                  <p>{formationExplanation(text, formation)}</p>
                </li>
              );
            })}
          </ul>
        </div>
      ) : null}
    </section>
  );
});

export function QimenChartView({ locale, pan, selectedGong, showAnGan, onSelectGong }: QimenChartViewProps) {
  const { t, i18n } = useTranslation(['qimen', 'qimenText', 'desktop']);
  const language = i18n.language;
  const text = useMemo(
    () => chartText(t as unknown as QimenTranslate, locale, lookedUpTexts(i18n, language)),
    [t, locale, i18n, language],
  );
  const desktop = (key: string) => (t as unknown as (k: string) => string)(`desktop:${key}`);
  const reading =
    selectedGong && Object.hasOwn(pan.jiuGongAnalysis, selectedGong)
      ? pan.jiuGongAnalysis[selectedGong as PalaceId]
      : undefined;
  return (
    <div className="qimen-chart">
      <SummaryStrip text={text} pan={pan} />
      <MetaStrip text={text} pan={pan} desktop={desktop} />
      <div className="qimen-work">
        <div className="qimen-grid" role="group" aria-label={text.qimen('result.title', '奇门盘')}>
          {LO_SHU_ROWS.flat().map((gong) => (
            <PalaceCell
              key={gong}
              text={text}
              pan={pan}
              gong={gong}
              selected={selectedGong === gong}
              showAnGan={showAnGan}
              onSelectGong={onSelectGong}
            />
          ))}
        </div>
        <div className="qimen-side">{reading ? <PalaceDetails text={text} reading={reading} /> : null}</div>
        {pan.analysis ? <Overview text={text} pan={pan} /> : null}
      </div>
    </div>
  );
}

export default QimenChartView;
