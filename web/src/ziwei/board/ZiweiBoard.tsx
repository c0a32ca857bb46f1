// The square board: twelve palace cells around the rim, the centre panel and
// the relationship overlay over all of it.
import { forwardRef, type CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';
import {
  isPeriodSoul,
  layerPalaceName,
  starBadge,
  type Layer,
  type ZiweiChart,
  type ZiweiPalace,
  type ZiweiPeriod,
  type ZiweiStar,
} from '../workspace/chartModel';
import type { ChartTexts } from '../workspace/texts';
import { ZIWEI_BRANCH_CELLS, type RelationshipLine } from './geometry';

export const LAYER_COLOURS: Readonly<Record<Layer, string>> = {
  natal: '#7654a0',
  decadal: '#a87928',
  yearly: '#4d815e',
  monthly: '#4f6f9d',
};

export const LAYER_LABEL_KEYS: Readonly<Record<Layer, string>> = {
  natal: 'natal',
  decadal: 'decadal',
  yearly: 'annual',
  monthly: 'monthly',
};

const MAJOR_COLOURS: Readonly<Record<string, string>> = {
  紫微: '#7654a0',
  天机: '#347866',
  贪狼: '#347866',
  太阳: '#bb4a3b',
  廉贞: '#bb4a3b',
  武曲: '#9b681d',
  天府: '#9b681d',
  天梁: '#9b681d',
  七杀: '#9b681d',
  天同: '#39709e',
  太阴: '#39709e',
  巨门: '#39709e',
  天相: '#39709e',
  破军: '#39709e',
};

export const HUA_COLOURS: Readonly<Record<string, string>> = {
  禄: '#4f885f',
  权: '#c06c2a',
  科: '#4876a4',
  忌: '#b84949',
};

const NO_HUA_COLOUR = '#7654a0';

/** 80% of the layer colour with 20% of the natal violet, for lines without a transformation. */
function mixedLineColour(layerColour: string): string {
  const channels = (hex: string) => [1, 3, 5].map((i) => Number.parseInt(hex.slice(i, i + 2), 16));
  const a = channels(layerColour);
  const b = channels(NO_HUA_COLOUR);
  return `rgb(${a.map((v, i) => Math.round(v * 0.8 + b[i]! * 0.2)).join(', ')})`;
}

export function MajorStarLine({ star, period, texts }: { star: ZiweiStar; period: ZiweiPeriod | null; texts: ChartTexts }) {
  const badge = starBadge(star, period);
  return (
    <span className="ziwei-major-star" style={{ color: MAJOR_COLOURS[star.name] }} data-star={star.name}>
      <span className="ziwei-star-name">{texts.star(star.name)}</span>
      {star.brightness ? <span className="ziwei-brightness">{texts.star(star.brightness)}</span> : null}
      {badge ? (
        <span className="ziwei-hua-badge" data-hua={badge} style={{ background: HUA_COLOURS[badge] }}>
          {texts.hua(badge)}
        </span>
      ) : null}
    </span>
  );
}

interface CellProps {
  chart: ZiweiChart;
  palace: ZiweiPalace;
  layer: Layer;
  period: ZiweiPeriod | null;
  selected: boolean;
  focus: boolean;
  bright: boolean;
  texts: ChartTexts;
  onSelect: (branch: string) => void;
}

function PalaceCell({ palace, layer, period, selected, focus, bright, texts, onSelect }: CellProps) {
  const { t } = useTranslation('desktop');
  const cell = ZIWEI_BRANCH_CELLS[palace.earthlyBranch];
  const name = layerPalaceName(palace, period);
  const periodSoul = isPeriodSoul(palace, period);
  const moving = period ? (period.stars[palace.index] ?? []).slice(0, 3) : [];
  const others = [...palace.minorStars, ...palace.adjectiveStars].slice(0, 4);
  const classes = ['ziwei-palace'];
  if (selected) classes.push('selected');
  if (periodSoul) classes.push('period-focus');
  if (focus) classes.push(bright ? 'bright' : 'dimmed');
  const style = { gridColumn: cell?.column, gridRow: cell?.row } as CSSProperties;
  return (
    <button
      type="button"
      className={classes.join(' ')}
      style={style}
      data-branch={palace.earthlyBranch}
      aria-pressed={selected}
      onClick={() => onSelect(palace.earthlyBranch)}
    >
      <span className="ziwei-palace-top">
        <span className="ziwei-stem-branch">{texts.stemBranch(palace.heavenlyStem + palace.earthlyBranch)}</span>
        <span className="ziwei-decadal-range">
          {palace.decadal.min}–{palace.decadal.max}
        </span>
      </span>
      <span className="ziwei-palace-name">
        <strong>{texts.boardPalace(name)}</strong>
        {period ? <small className="ziwei-natal-name">{texts.boardPalace(palace.name)}</small> : null}
      </span>
      <span className="ziwei-major-stars">
        {palace.majorStars.length === 0 ? (
          <span className="ziwei-borrow">{t('ziweiDesktop.borrowOpposite')}</span>
        ) : (
          palace.majorStars.map((star) => <MajorStarLine key={star.name} star={star} period={period} texts={texts} />)
        )}
      </span>
      {moving.length > 0 ? (
        <span className="ziwei-moving-stars" style={{ color: LAYER_COLOURS[layer] }}>
          {moving.map((star) => (
            <span key={star.name}>{texts.star(star.name)}</span>
          ))}
        </span>
      ) : null}
      <span className="ziwei-minor-stars">
        {others.map((star) => (
          <span key={star.name}>{texts.star(star.name)}</span>
        ))}
      </span>
      <span className="ziwei-badges">
        {palace.isBodyPalace ? <span className="ziwei-badge">{texts.term('sheet', 'bodyPalace')}</span> : null}
        {palace.isOriginalPalace ? <span className="ziwei-badge">{t('ziweiDesktop.originPalace')}</span> : null}
        {periodSoul ? (
          <span className="ziwei-badge layer" data-layer-badge={layer}>
            {texts.term('controls', LAYER_LABEL_KEYS[layer])}
          </span>
        ) : null}
      </span>
    </button>
  );
}

function CentrePanel({ chart, layer, period, name, analysisDate, texts }: {
  chart: ZiweiChart;
  layer: Layer;
  period: ZiweiPeriod | null;
  name: string;
  analysisDate: string;
  texts: ChartTexts;
}) {
  const { t } = useTranslation('desktop');
  const pillars = chart.chineseDate.trim().split(/\s+/).map(texts.stemBranch);
  return (
    <div className="ziwei-centre">
      <span className="ziwei-seal" aria-hidden="true">
        紫微
      </span>
      <strong className="ziwei-centre-title">{t('ziweiDesktop.canonicalChart')}</strong>
      <span className="ziwei-centre-name">
        {name} · {chart.gender}
      </span>
      <span>{chart.solarDate}</span>
      <span>
        {chart.time} {chart.timeRange}
      </span>
      <span>{chart.lunarDate}</span>
      <span className="ziwei-pillars">{pillars.join(' ')}</span>
      <dl className="ziwei-centre-facts">
        <div>
          <dt>{texts.term('result', 'soulLabel')}</dt>
          <dd>{texts.star(chart.soul)}</dd>
        </div>
        <div>
          <dt>{texts.term('result', 'bodyLabel')}</dt>
          <dd>{texts.star(chart.body)}</dd>
        </div>
        <div>
          <dt>{texts.term('result', 'fiveElementsLabel')}</dt>
          <dd data-bureau={chart.fiveElementsClass}>{texts.bureau(chart.fiveElementsClass)}</dd>
        </div>
        <div>
          <dt>{t('ziweiDesktop.zodiacSign')}</dt>
          <dd>
            {chart.zodiac} · {chart.sign}
          </dd>
        </div>
      </dl>
      {period ? (
        <div className="ziwei-period-box" data-period={layer} style={{ borderColor: LAYER_COLOURS[layer] }}>
          <span>
            {texts.term('controls', LAYER_LABEL_KEYS[layer])} · {analysisDate}
          </span>
          <strong>{period.available ? texts.stemBranch(period.heavenlyStem + period.earthlyBranch) : period.name}</strong>
        </div>
      ) : null}
    </div>
  );
}

function Overlay({ lines, focus, layer, exporting }: { lines: RelationshipLine[]; focus: boolean; layer: Layer; exporting: boolean }) {
  // The exported picture draws plain lines in the chart's violet, whatever the layer.
  const plain = exporting ? NO_HUA_COLOUR : mixedLineColour(LAYER_COLOURS[layer]);
  return (
    <svg
      className={`ziwei-relationship-lines${focus ? ' active' : ''}`}
      viewBox="0 0 100 100"
      preserveAspectRatio="none"
      aria-hidden="true"
    >
      {lines.map((line, i) => {
        const colour = line.hua ? HUA_COLOURS[line.hua] : plain;
        return (
          <g key={`${line.kind}-${line.from}-${line.to}-${line.hua ?? ''}-${i}`} data-hua={line.hua ?? ''} style={{ color: colour }}>
            {line.kind === 'self-transformation' ? (
              <circle className={line.kind} cx={line.x1} cy={line.y1} r={4.2} />
            ) : (
              <line className={line.kind} x1={line.x1} y1={line.y1} x2={line.x2} y2={line.y2} data-from={line.from} data-to={line.to} />
            )}
            {line.hua && line.labelX !== undefined && line.labelY !== undefined ? (
              <text x={line.labelX} y={line.labelY} dominantBaseline="central">
                {line.hua}
              </text>
            ) : null}
          </g>
        );
      })}
    </svg>
  );
}

export interface ZiweiBoardProps {
  chart: ZiweiChart;
  layer: Layer;
  period: ZiweiPeriod | null;
  selectedBranch: string;
  focus: boolean;
  brightBranches: readonly string[];
  lines: RelationshipLine[];
  recordName: string;
  analysisDate: string;
  exporting: boolean;
  texts: ChartTexts;
  onSelect: (branch: string) => void;
}

export const ZiweiBoard = forwardRef<HTMLDivElement, ZiweiBoardProps>(function ZiweiBoard(props, ref) {
  const { t } = useTranslation('desktop');
  const { chart, layer, period, texts } = props;
  const style = { '--ziwei-layer-colour': LAYER_COLOURS[layer] } as CSSProperties;
  return (
    <div
      ref={ref}
      className="ziwei-board"
      role="group"
      aria-label={t('ziweiDesktop.chartAria', { name: props.recordName })}
      data-layer={layer}
      data-exporting={props.exporting ? 'true' : undefined}
      style={style}
    >
      {chart.palaces.map((palace) => (
        <PalaceCell
          key={palace.earthlyBranch}
          chart={chart}
          palace={palace}
          layer={layer}
          period={period}
          selected={palace.earthlyBranch === props.selectedBranch}
          focus={props.focus}
          bright={props.brightBranches.includes(palace.earthlyBranch)}
          texts={texts}
          onSelect={props.onSelect}
        />
      ))}
      <CentrePanel
        chart={chart}
        layer={layer}
        period={period}
        name={props.recordName}
        analysisDate={props.analysisDate}
        texts={texts}
      />
      {props.lines.length > 0 ? <Overlay lines={props.lines} focus={props.focus} layer={layer} exporting={props.exporting} /> : null}
    </div>
  );
});
