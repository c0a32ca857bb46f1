// The najia chart of a cast in three views: the cast itself, its changed
// hexagram and the pure hexagram of its palace. Palace, generation and shi/ying
// always come from the base hexagram; only the lines shown change.
import { useMemo, useState } from 'react';
import {
  PALACE_GENERATION_KEYS,
  buildNajiaRows,
  changedStaticCast,
  liuyaoCastTime,
  palaceOfCast,
  palaceStaticCast,
  palaceTrigramKey,
  type LiuyaoCast,
  type LiuyaoLine,
} from '../../engine/divination';
import { ICHING_LOOKUP, localizeTrigram } from '../iching';
import { localizeGanZhi, type Language } from '../../engine/bazi/localize';
import { formatDateTime } from '../shared/dates';
import { useLiuyaoText } from './text';

export type LiuyaoChartMode = 'original' | 'changed' | 'palace';

const MODES: readonly LiuyaoChartMode[] = ['original', 'changed', 'palace'];

const MODE_LABEL_KEYS: Record<LiuyaoChartMode, string> = {
  original: 'liuyao:analysis.labels.benGua',
  changed: 'liuyao:analysis.labels.bianGua',
  palace: 'liuyao:analysis.labels.benGongGua',
};

const YAO_NAME_KEYS = ['chuYao', 'erYao', 'sanYao', 'siYao', 'wuYao', 'shangYao'];

const COLUMN_KEYS = ['yaoPosition', 'liushen', 'ganzhi', 'liuqin', 'fushen', 'yaoline', 'dong', 'shiying'];

export function LiuyaoLineMark({ line }: { line: LiuyaoLine }) {
  const yang = line.value === 1;
  return (
    <span
      className={`liuyao-line-mark ${yang ? 'is-yang' : 'is-yin'}${line.moving ? ' is-moving' : ''}`}
      data-line-kind={line.kind}
      aria-hidden="true"
    >
      {yang ? <i /> : (
        <>
          <i />
          <i />
        </>
      )}
    </span>
  );
}

export interface LiuyaoChartViewProps {
  cast: LiuyaoCast;
  dateTime: Date;
  locale: string;
}

export function LiuyaoChartView({ cast, dateTime, locale }: LiuyaoChartViewProps) {
  const { tx } = useLiuyaoText();
  const hasMoving = cast.movingLines.length > 0;
  // The chosen view belongs to one cast: a new base or new moving lines start over at "original".
  const castKey = `${cast.base.binary}|${cast.movingLines.join(',')}`;
  const [choice, setChoice] = useState<{ castKey: string; mode: LiuyaoChartMode }>({ castKey, mode: 'original' });
  const mode = choice.castKey === castKey ? choice.mode : 'original';
  const setMode = (next: LiuyaoChartMode) => setChoice({ castKey, mode: next });

  const displayed = useMemo(() => {
    if (mode === 'changed') return changedStaticCast(cast, locale, ICHING_LOOKUP) ?? cast;
    if (mode === 'palace') return palaceStaticCast(cast, locale, ICHING_LOOKUP);
    return cast;
  }, [cast, locale, mode]);
  const rows = useMemo(
    () => buildNajiaRows(displayed, dateTime, cast, mode === 'original'),
    [cast, dateTime, displayed, mode],
  );
  const time = useMemo(() => liuyaoCastTime(dateTime), [dateTime]);
  const palace = palaceOfCast(cast);
  const palaceName = localizeTrigram(palaceTrigramKey(palace.palace), locale).name;
  const gz = (text: string) => localizeGanZhi(text, locale as Language);
  const modeLabel = (view: LiuyaoChartMode) => tx(MODE_LABEL_KEYS[view]);

  return (
    <section className="liuyao-chart" aria-label={modeLabel(mode)} data-view={mode}>
      <header className="liuyao-chart-header">
        <div className="liuyao-chart-title">
          <span className="liuyao-chart-view-label">{modeLabel(mode)}</span>
          <span className="liuyao-chart-symbol" aria-hidden="true">
            {displayed.base.symbol}
          </span>
          <strong className="liuyao-chart-name">{displayed.base.name}</strong>
          <span className="liuyao-chart-palace">
            {tx('liuyao:analysis.labels.palace')}: {tx('workshop.liuyao.palaceName', { palace: palaceName })} ·{' '}
            {tx(`workshop.liuyao.palaceType.${PALACE_GENERATION_KEYS[palace.type]}`)}
          </span>
        </div>
        <div className="liuyao-chart-views" role="group" aria-label={tx('liuyao:result.controls.hexagramToggle')}>
          {MODES.map((view) => (
            <button
              key={view}
              type="button"
              aria-pressed={mode === view}
              disabled={view === 'changed' && !hasMoving}
              onClick={() => setMode(view)}
            >
              {modeLabel(view)}
            </button>
          ))}
        </div>
      </header>
      {mode === 'original' && hasMoving && (
        <p className="liuyao-chart-transition">
          <span>{cast.base.name}</span>
          <span aria-hidden="true"> → </span>
          <span>{cast.changed.name}</span>
          <span className="liuyao-chart-moving-count">
            {tx('workshop.liuyao.movingCount', { count: cast.movingLines.length })}
          </span>
        </p>
      )}
      <dl className="liuyao-chart-time">
        <div>
          <dt>{tx('liuyao:result.fields.yearUnit')}</dt>
          <dd>{gz(time.yearGanzhi)}</dd>
        </div>
        <div>
          <dt>{tx('liuyao:result.fields.monthUnit')}</dt>
          <dd>{gz(time.monthGanzhi)}</dd>
        </div>
        <div>
          <dt>{tx('liuyao:result.fields.dayUnit')}</dt>
          <dd>{gz(time.dayGanzhi)}</dd>
        </div>
        <div>
          <dt>{tx('liuyao:result.fields.hourUnit')}</dt>
          <dd>{gz(time.hourGanzhi)}</dd>
        </div>
        <div>
          <dt>{tx('liuyao:result.fields.xunkong')}</dt>
          <dd>{gz(time.dayXunKong)}</dd>
        </div>
      </dl>
      <p className="liuyao-chart-instant">
        {tx('liuyao:result.fields.divinationTime')}: {formatDateTime(dateTime.toISOString(), locale)}
      </p>
      <table className="liuyao-chart-table">
        <thead>
          <tr>
            {COLUMN_KEYS.map((key) => (
              <th key={key} scope="col">
                {tx(`liuyao:analysis.labels.${key}`)}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {[...rows].reverse().map((row) => {
            const changing = mode === 'changed' && cast.movingLines.includes(row.position);
            return (
              <tr
                key={row.position}
                data-position={row.position}
                className={`${changing ? 'is-changing' : ''}${row.shiYing ? ` is-${row.shiYing}` : ''}`.trim() || undefined}
              >
                <th scope="row">{tx(`liuyao:analysis.yaoNames.${YAO_NAME_KEYS[row.position - 1]}`)}</th>
                <td>{tx(`liuyao:analysis.liushen.${row.liushen}`)}</td>
                <td>
                  <strong>{gz(row.ganzhi)}</strong>
                </td>
                <td>{tx(`liuyao:analysis.liuqin.${row.liuqin}`)}</td>
                <td>
                  {row.fushen ? `${tx(`liuyao:analysis.liuqin.${row.fushen.liuqin}`)} ${gz(row.fushen.ganzhi)}` : '—'}
                </td>
                <td className="liuyao-chart-line">
                  <LiuyaoLineMark line={row.line} />
                  {changing && <span className="liuyao-chart-changing">◀</span>}
                </td>
                <td>{mode === 'original' && row.movingSymbol ? row.movingSymbol : '—'}</td>
                <td>
                  {row.shiYing ? (
                    <mark className="liuyao-chart-role">{tx(`liuyao:analysis.shiying.${row.shiYing}`)}</mark>
                  ) : (
                    '—'
                  )}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </section>
  );
}
