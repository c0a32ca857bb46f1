// The chart table: one column per pillar, one row per analysed property, the
// relation notes and the seasonal chips. A click on a cell hands an inspection
// to the inspector (or, in Tai Ji mode, a stem click moves the pivot).
import { useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import {
  branchRelations,
  localizeElement,
  localizeGanZhi,
  localizeGrowthStage,
  localizeNayin,
  localizeRelation,
  localizeSeasonState,
  localizeShenSha,
  localizeTenGod,
  seasonalStrength,
  stemRelations,
  type Language,
} from '../engine/bazi';
import type { BaziChartRecord } from '../engine/calendar';
import { DAY_MASTER, PLACEHOLDER, elementOf, isStem } from '../engine/ganzhi';
import {
  COLUMN_LABEL_KEYS,
  ELEMENT_COLOURS,
  ELEMENT_TEXT_COLOURS,
  LEGEND_ORDER,
  NATAL_TIME_KEYS,
  pillarIndexOf,
  tenGodCell,
  type ChartColumn,
  type Inspection,
  type InspectionKind,
} from './chartModel';

export interface ChartSheetProps {
  record: BaziChartRecord;
  columns: ChartColumn[];
  detailed: boolean;
  showShenSha: boolean;
  taiJi: boolean;
  pivot: string;
  language: Language;
  inspection: Inspection | null;
  onInspect: (inspection: Inspection) => void;
  onToast: (text: string) => void;
  onPivot: (stem: string) => void;
}

export function colourOf(element: string): string {
  return ELEMENT_COLOURS[element] ?? '#4b5563';
}

/** The element's ink for text under 18 px. */
export function textColourOf(element: string): string {
  return ELEMENT_TEXT_COLOURS[element] ?? '#4b5563';
}

/**
 * The table is one Tab stop, as the month grid is: the arrow keys move between
 * its cells (Home and End to the ends of a row), Tab leaves it. Up and down
 * skip rows without a cell in that column.
 */
function moveInTable(event: KeyboardEvent<HTMLTableElement>, onMoved: (key: string) => void): void {
  const from = (event.target as HTMLElement).closest<HTMLButtonElement>('.bazi-cell-button');
  if (!from) return;
  const rows = [...event.currentTarget.querySelectorAll('tbody tr')]
    .map((tr) => [...tr.querySelectorAll<HTMLButtonElement>('.bazi-cell-button')])
    .filter((cells) => cells.length > 0);
  const rowAt = rows.findIndex((cells) => cells.includes(from));
  if (rowAt < 0) return;
  const row = rows[rowAt] ?? [];
  const colOf = (cell: HTMLElement) => Number(cell.dataset.col);
  const col = colOf(from);
  const inColumn = (r: number) => rows[r]?.find((cell) => colOf(cell) === col);
  let to: HTMLButtonElement | undefined;
  switch (event.key) {
    case 'ArrowLeft':
      to = row[row.indexOf(from) - 1];
      break;
    case 'ArrowRight':
      to = row[row.indexOf(from) + 1];
      break;
    case 'Home':
      to = row[0];
      break;
    case 'End':
      to = row[row.length - 1];
      break;
    case 'ArrowUp':
      for (let r = rowAt - 1; r >= 0 && !to; r -= 1) to = inColumn(r);
      break;
    case 'ArrowDown':
      for (let r = rowAt + 1; r < rows.length && !to; r += 1) to = inColumn(r);
      break;
    default:
      return;
  }
  event.preventDefault();
  if (!to) return;
  to.focus();
  if (to.dataset.key) onMoved(to.dataset.key);
}

export function ChartSheet(props: ChartSheetProps) {
  const { t } = useTranslation('desktop');
  const { record, columns, language: lang, inspection, taiJi, pivot } = props;
  // The one cell of the table that takes Tab: the last one moved to, else the inspected one, else the first.
  const [focusKey, setFocusKey] = useState<string | null>(null);
  const drawnCell = (key: string | null | undefined): key is string => {
    const match = key ? /^(god|stem|branch|hidden|growth|seat|nayin|stars)-(\d+)$/.exec(key) : null;
    if (!match || Number(match[2]) >= columns.length) return false;
    if (match[1] === 'hidden') return !taiJi;
    if (match[1] === 'stars') return props.showShenSha;
    return true;
  };
  const inspectedKey = inspection?.recordId === record.id ? inspection.key : null;
  const tabStop = drawnCell(focusKey) ? focusKey : drawnCell(inspectedKey) ? inspectedKey : 'god-0';
  const columnLabel = (c: ChartColumn) => {
    const key = COLUMN_LABEL_KEYS[c.label];
    return key ? t(key) : c.label;
  };

  const inspect = (kind: InspectionKind, prefix: string, rowKey: string, column: ChartColumn, index: number, value?: string, shown?: string) => {
    const rowLabel = t(rowKey);
    const label =
      kind === 'tenGod'
        ? `${columnLabel(column)} · ${shown ?? ''}`
        : `${columnLabel(column)} · ${rowLabel}${shown ? ` ${shown}` : ''}`;
    const next: Inspection = {
      key: `${prefix}${index}`,
      kind,
      label,
      recordId: record.id,
      pillar: column,
      pillarIndex: pillarIndexOf(column),
      ...(value === undefined ? {} : { value }),
    };
    props.onInspect(next);
    props.onToast(t('chart.selected', { label }));
  };

  const cellButton = (
    kind: InspectionKind,
    prefix: string,
    rowKey: string,
    column: ChartColumn,
    index: number,
    content: React.ReactNode,
    value?: string,
    shown?: string,
  ) => {
    const key = `${prefix}${index}`;
    const pressed = inspection?.key === key && inspection.recordId === record.id;
    const labelText = kind === 'tenGod' ? `${columnLabel(column)} · ${shown ?? ''}` : `${columnLabel(column)} · ${t(rowKey)}${shown ? ` ${shown}` : ''}`;
    return (
      <button
        type="button"
        className="bazi-cell-button"
        data-key={key}
        data-col={index}
        tabIndex={key === tabStop ? 0 : -1}
        aria-pressed={pressed}
        aria-label={t('chart.inspect', { label: labelText })}
        onClick={() => {
          setFocusKey(key);
          if (taiJi) {
            if (kind === 'stem' && isStem(column.stem)) props.onPivot(column.stem);
            return;
          }
          inspect(kind, prefix, rowKey, column, index, value, shown);
        }}
      >
        {content}
      </button>
    );
  };

  const isNatal = (i: number) => columns[i]!.displayGroup === 'natal';
  const boundary = (i: number) => i > 0 && isNatal(i - 1) !== isNatal(i);
  const cellClass = (c: ChartColumn, i: number) =>
    ['bazi-cell', c.displayGroup !== 'natal' ? 'extra' : '', boundary(i) ? 'divider' : ''].filter(Boolean).join(' ');

  const row = (rowKey: string, render: (c: ChartColumn, i: number) => React.ReactNode, name: string) => (
    <tr data-row={name}>
      <th scope="row" className="bazi-row-label">
        {t(rowKey)}
      </th>
      {columns.map((c, i) => (
        <td key={i} className={cellClass(c, i)}>
          {render(c, i)}
        </td>
      ))}
    </tr>
  );

  const stems = columns.map((c) => c.stem);
  const branches = columns.map((c) => c.branch);
  const stemList = stemRelations(stems);
  const branchList = branchRelations(branches);
  const relationLine = (kind: 'stemRelations' | 'branchRelations', titleKey: string, list: string[], key: string) => {
    const title = t(titleKey);
    const shown = list.length ? list.map((r) => localizeRelation(r, lang)).join(' · ') : t('chart.relation.none');
    return (
      <p className="bazi-relation" data-relation={kind}>
        <strong>{title}</strong> <span className="bazi-relation-list">{shown}</span>{' '}
        <button
          type="button"
          className="bazi-relation-view"
          data-export-exclude="true"
          aria-pressed={inspection?.key === key && inspection.recordId === record.id}
          onClick={() => {
            props.onInspect({ key, kind, label: title, recordId: record.id, relations: list });
            props.onToast(t('chart.selected', { label: title }));
          }}
        >
          {t('chart.relation.view')}
        </button>
      </p>
    );
  };

  return (
    <section className="bazi-sheet" aria-label={t(props.detailed ? 'chart.detailAria' : 'chart.basicAria')}>
      <h2 className="bazi-sheet-title">{t(props.detailed ? 'chart.detailTitle' : 'chart.basicTitle')}</h2>
      <p className="bazi-guidance">{t('chart.guidance')}</p>
      <ul className="bazi-legend" aria-label={t('chart.legend')}>
        {LEGEND_ORDER.map((e) => (
          <li key={e} style={{ color: textColourOf(e) }}>
            <span className="bazi-legend-dot" style={{ background: colourOf(e) }} /> {localizeElement(e, lang)}
          </li>
        ))}
      </ul>
      <div className="bazi-table-wrap" data-export-full-width="true">
        <table className="bazi-table" onKeyDown={(event) => moveInTable(event, setFocusKey)}>
          <thead>
            <tr data-row="pillars">
              <th scope="col" className="bazi-row-label">
                {t('chart.row.pillars')}
              </th>
              {columns.map((c, i) => (
                <th key={i} scope="col" className={cellClass(c, i)} data-group={c.displayGroup}>
                  <span className="bazi-column-label">{columnLabel(c)}</span>
                  <small className="bazi-timeframe">
                    {c.timeframe ?? (c.displayGroup === 'natal' ? t(NATAL_TIME_KEYS[c.sourceIndex] ?? '') : '')}
                  </small>
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {row(
              'chart.row.tenGod',
              (c, i) => {
                const god = tenGodCell(c, record, taiJi, pivot);
                const shown = god === DAY_MASTER && !taiJi ? t('chart.dayMaster') : localizeTenGod(god, lang);
                return cellButton('tenGod', 'god-', 'chart.row.tenGod', c, i, shown, god, shown);
              },
              'tenGod',
            )}
            {row(
              'chart.row.stem',
              (c, i) => {
                const e = elementOf(c.stem);
                const shown = localizeGanZhi(c.stem, lang);
                return cellButton(
                  'stem',
                  'stem-',
                  'chart.row.stem',
                  c,
                  i,
                  <>
                    <span className="bazi-glyph" style={{ color: colourOf(e) }}>
                      {shown}
                    </span>
                    <small>{c.stem === PLACEHOLDER ? '' : localizeElement(e, lang)}</small>
                  </>,
                  c.stem,
                  shown,
                );
              },
              'stem',
            )}
            {row(
              'chart.row.branch',
              (c, i) => {
                const shown = localizeGanZhi(c.branch, lang);
                return cellButton(
                  'branch',
                  'branch-',
                  'chart.row.branch',
                  c,
                  i,
                  <>
                    <span className="bazi-glyph" style={{ color: colourOf(c.branchElement) }}>
                      {shown}
                    </span>
                    <small>{c.branch === PLACEHOLDER ? '' : localizeElement(c.branchElement, lang)}</small>
                  </>,
                  c.branch,
                  shown,
                );
              },
              'branch',
            )}
            {row(
              'chart.row.hidden',
              (c, i) =>
                c.hiddenStems.length === 0 ? (
                  PLACEHOLDER
                ) : taiJi ? (
                  <span className="bazi-hidden-list">
                    {c.hiddenStems.map((h) => (
                      <button key={h.stem} type="button" className="bazi-hidden-stem" onClick={() => props.onPivot(h.stem)}>
                        <span style={{ color: textColourOf(h.element) }}>{localizeGanZhi(h.stem, lang)}</span>{' '}
                        <small>{localizeTenGod(h.tenGod, lang)}</small>
                      </button>
                    ))}
                  </span>
                ) : (
                  cellButton(
                    'hidden',
                    'hidden-',
                    'chart.row.hidden',
                    c,
                    i,
                    <span className="bazi-hidden-list">
                      {c.hiddenStems.map((h) => (
                        <span key={h.stem} className="bazi-hidden-stem">
                          <span style={{ color: textColourOf(h.element) }}>{localizeGanZhi(h.stem, lang)}</span>{' '}
                          <small>{localizeTenGod(h.tenGod, lang)}</small>
                        </span>
                      ))}
                    </span>,
                  )
                ),
              'hidden',
            )}
            {row(
              'chart.row.growth',
              (c, i) => {
                const shown = localizeGrowthStage(c.growth, lang);
                return cellButton('growth', 'growth-', 'chart.row.growth', c, i, shown, c.growth, shown);
              },
              'growth',
            )}
            {row(
              'chart.row.selfSeat',
              (c, i) => {
                const shown = localizeGrowthStage(c.selfSeat, lang);
                return cellButton('selfSeat', 'seat-', 'chart.row.selfSeat', c, i, shown, c.selfSeat, shown);
              },
              'selfSeat',
            )}
            {row(
              'chart.row.nayin',
              (c, i) => {
                const shown = localizeNayin(c.nayin, lang);
                return cellButton('nayin', 'nayin-', 'chart.row.nayin', c, i, shown, c.nayin, shown);
              },
              'nayin',
            )}
            {row('chart.row.void', (c) => localizeGanZhi(c.voidBranches, lang), 'void')}
            {props.showShenSha
              ? row(
                  'chart.row.shensha',
                  (c, i) =>
                    cellButton(
                      'shenSha',
                      'stars-',
                      'chart.row.shensha',
                      c,
                      i,
                      <span className="bazi-stars">
                        {c.shenSha.length === 0
                          ? PLACEHOLDER
                          : c.shenSha.map((s) => <span key={s}>{localizeShenSha(s, lang)}</span>)}
                      </span>,
                    ),
                  'shensha',
                )
              : null}
          </tbody>
        </table>
      </div>
      {props.showShenSha ? (
        <div className="bazi-relations">
          {relationLine('stemRelations', 'chart.relation.stem', stemList, 'relations-stem')}
          {relationLine('branchRelations', 'chart.relation.branch', branchList, 'relations-branch')}
        </div>
      ) : null}
      <div className="bazi-rhythm" aria-label={t('chart.rhythm')}>
        <span className="bazi-rhythm-title">{t('chart.rhythm')}</span>
        {seasonalStrength(record).map((entry) => (
          <span key={entry.element} className="bazi-chip" style={{ color: textColourOf(entry.element), borderColor: colourOf(entry.element) }}>
            {localizeElement(entry.element, lang)} {localizeSeasonState(entry.label, lang)}
          </span>
        ))}
      </div>
    </section>
  );
}
