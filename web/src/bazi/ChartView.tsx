// The centre of the bazi workspace: the record's header and actions, the basic
// and professional tabs, the time explorer and Tai Ji pivot, the chart sheet
// with the luck-cycle navigator, PNG export and printing.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { localizeGanZhi, type Language } from '../engine/bazi';
import {
  buildFortuneModel,
  lunarDayLabel,
  rechartAtWallClock,
  type BaziChartRecord,
  type FortuneModel,
} from '../engine/calendar';
import { STEMS, isStem } from '../engine/ganzhi';
import { failureMessage, loadImageExport, onTabListKeyDown, printFailureMessage, tabIndexOf, usePrintShortcut } from '../base';
import { PRODUCT_NAME } from '../base/i18n';
import { useLunarDateLabel } from '../base/hooks/useLunarDateLabel';
import type { BaziChartSettings } from '../base/chartSettings';
import { displayBirthDate, type RecordSource } from '../base/records/chartRecord';
import { ChartSheet } from './ChartSheet';
import {
  HOUR_SLOTS,
  chartColumns,
  exploredDate,
  exploredRecord,
  initialHourSlot,
  shownRecord,
  type Inspection,
} from './chartModel';
import { ActionFailure } from '../base/failures/ActionFailure';
import { FortuneNavigator } from './FortuneNavigator';
import {
  chooseLevel,
  deriveLevels,
  fortuneContextOf,
  luckColumnsOf,
  presentIndices,
  timeframeOf,
  type FortuneContext,
  type FortuneSelection,
  type NavigatorLevel,
} from './navigatorModel';

export type ChartTab = 'basic' | 'professional';
type Mode = 'normal' | 'explore' | 'taiJi';

export const PRINT_VIEW = 'bazi-chart';

export interface ChartViewProps {
  record: BaziChartRecord;
  source: RecordSource | string;
  pending: boolean;
  tab: ChartTab;
  onTab: (tab: ChartTab) => void;
  settings: BaziChartSettings;
  language: Language;
  inspection: Inspection | null;
  onInspection: (inspection: Inspection | null) => void;
  onToast: (text: string) => void;
  onEdit: () => void;
  onDelete: () => void;
  /** Why the record's last delete failed, told under the chart's buttons; '' when it did not. */
  deleteError: string;
  onOpenParameters: () => void;
  onFortuneContext: (context: FortuneContext | null) => void;
  /** Called once the chart of a record has been drawn (for timing). */
  onPainted?: (recordId: string) => void;
}

function birthLine(record: BaziChartRecord, lunar: string): string {
  return [displayBirthDate(record), record.birthPlace, lunar].join(' · ');
}

export function ChartView(props: ChartViewProps) {
  const { t, i18n } = useTranslation('desktop');
  const { record: base, settings, language: lang, tab, onInspection, onToast } = props;

  const natal = useMemo(() => shownRecord(base, settings), [base, settings]);
  const [mode, setMode] = useState<Mode>('normal');
  const [offset, setOffset] = useState(0);
  const [slot, setSlot] = useState(() => initialHourSlot(natal.birthDate));
  const [pivot, setPivot] = useState(natal.pillars[2]?.stem ?? '');
  const [exporting, setExporting] = useState(false);
  const [printing, setPrinting] = useState(false);
  // A failed export is told under the buttons that started it, until the
  // next export or another record.
  const [exportError, setExportError] = useState('');
  const [selection, setSelection] = useState<FortuneSelection | null>(null);
  const [expanded, setExpanded] = useState(false);
  const surface = useRef<HTMLDivElement>(null);

  // A new record, another birth date or other pillars end both modes.
  const identity = `${natal.id}|${natal.bazi}|${natal.birthDate}`;
  const lastIdentity = useRef(identity);
  useEffect(() => {
    if (lastIdentity.current === identity) return;
    lastIdentity.current = identity;
    setMode('normal');
    setOffset(0);
    setSlot(initialHourSlot(natal.birthDate));
    setPivot(natal.pillars[2]?.stem ?? '');
    setExportError('');
  }, [identity, natal]);

  const clearInspection = useCallback(() => onInspection(null), [onInspection]);

  const record = useMemo(
    () => (mode === 'explore' ? exploredRecord(natal, offset, slot, settings) : natal),
    [mode, natal, offset, slot, settings],
  );
  const taiJi = mode === 'taiJi';
  const dayStem = record.pillars[2]?.stem ?? '';
  const referenceStem = taiJi && isStem(pivot) ? pivot : dayStem;
  const lunar = useLunarDateLabel({ ...record, lunarDate: mode === 'explore' ? '—' : record.lunarDate });

  // Luck cycles ------------------------------------------------------------
  const model: FortuneModel | null = useMemo(
    () =>
      tab === 'professional'
        ? buildFortuneModel(record, new Date().getFullYear(), { isMangPai: settings.isMangPai, lateZiSect: settings.lateZiSect })
        : null,
    [tab, record, settings.isMangPai, settings.lateZiSect],
  );
  const todaySelection = useCallback(
    (): FortuneSelection => ({ recordId: record.id, ...(model ? presentIndices(model) : { decade: 0, year: 0, month: 0, day: 0, hour: 0 }) }),
    [model, record.id],
  );
  // Without a choice of its own for this record the navigator starts at the present moment.
  const today = useMemo(() => todaySelection(), [todaySelection]);
  const effective = selection && selection.recordId === record.id ? selection : today;
  const levels = useMemo(() => deriveLevels(model, effective, referenceStem), [model, effective, referenceStem]);
  const luck = luckColumnsOf(levels, settings.showLiuShi);

  const context = useMemo(
    () => (tab === 'professional' ? fortuneContextOf(record.id, levels) : null),
    [tab, record.id, levels],
  );
  const contextKey = JSON.stringify(context);
  const onFortuneContext = props.onFortuneContext;
  useEffect(() => {
    onFortuneContext(context);
    // The key stands for the context's content.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [contextKey, onFortuneContext]);

  const choose = (level: NavigatorLevel, index: number) => {
    setSelection(chooseLevel(effective, level, index));
    clearInspection();
    if (level === 'decade') {
      const d = levels.decades[index];
      if (d) onToast(t('fortune.decadeSelected', { pillar: localizeGanZhi(d.ganZhi, lang) }));
    } else if (level === 'year') {
      const y = levels.years[index];
      if (y) onToast(t('fortune.annualSelected', { pillar: localizeGanZhi(y.ganZhi, lang), year: y.year }));
    }
  };

  const columns = useMemo(
    () =>
      chartColumns({
        record,
        referenceStem,
        detailed: tab === 'professional',
        showTmsZhu: settings.showTmsZhu,
        reverseZhuOrder: settings.reverseZhuOrder,
        lateZiSect: settings.lateZiSect,
        taiJi,
        moving: luck.map((p) => ({ stem: p.stem, branch: p.branch, label: p.pillarLabel, tenGod: p.tenGod })),
        movingTimeframes: luck.map(timeframeOf),
      }),
    // luck is derived from levels
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [record, referenceStem, tab, settings, taiJi, levels],
  );

  const onPainted = props.onPainted;
  useEffect(() => {
    onPainted?.(record.id);
  }, [onPainted, record.id, columns]);

  // Modes --------------------------------------------------------------------
  const toggleExplore = () => {
    if (mode === 'taiJi') return onToast(t('canvas.timeExploreExclusive'));
    if (mode === 'explore') setMode('normal');
    else {
      setOffset(0);
      setSlot(initialHourSlot(natal.birthDate));
      setMode('explore');
    }
    clearInspection();
  };
  const toggleTaiJi = () => {
    if (mode === 'explore') return onToast(t('canvas.taiJiExclusive'));
    if (mode === 'taiJi') setMode('normal');
    else {
      setPivot(natal.pillars[2]?.stem ?? '');
      setMode('taiJi');
    }
    clearInspection();
  };
  const changeTab = (next: ChartTab) => {
    if (next === tab) return;
    props.onTab(next);
    clearInspection();
  };

  // Export and print -------------------------------------------------------
  const exportPng = async () => {
    if (exporting || !surface.current) return;
    setExporting(true);
    setExportError('');
    try {
      const { exportElementToPng } = await loadImageExport();
      const answer = await exportElementToPng(surface.current, `${PRODUCT_NAME}-${natal.name}-${tab}.png`, {
        captureFullContent: true,
      });
      if (!answer.cancelled) onToast(t('canvas.exportSaved', { file: answer.fileName ?? t('canvas.export') }));
    } catch (failure) {
      setExportError(failureMessage(failure, t('canvas.exportFailed'), { local: true }));
    } finally {
      setExporting(false);
    }
  };
  const print = usePrintShortcut(
    PRINT_VIEW,
    true,
    (failure) => onToast(printFailureMessage(failure, t)),
    setPrinting,
  );

  // Drawing ------------------------------------------------------------------
  const fromServer = props.source === 'server';
  const sourceTag = fromServer ? 'canvas.serverData' : props.source === 'loading' ? 'canvas.syncing' : 'canvas.demoData';
  const basis = record.isSolarTime ? 'canvas.trueSolarTime' : record.isDST ? 'canvas.dstAdjusted' : 'canvas.standardTime';
  const line = birthLine(record, lunar);
  const tabTitle = t(tab === 'basic' ? 'chart.tabs.basic' : 'chart.tabs.professional');
  const hourPillar = record.isUnknownTime ? '' : `${record.pillars[3]?.stem ?? ''}${record.pillars[3]?.branch ?? ''}`;

  return (
    <section className="bazi-chart-view" aria-label={t('chart.viewAria')} data-record-id={record.id}>
      <header className="bazi-chart-header">
        <nav className="bazi-breadcrumb">
          {t('canvas.recordArchive')} / {natal.name}
        </nav>
        <h1 className="bazi-record-name">
          {natal.name} <span className="bazi-gender">{t(natal.gender === '女' ? 'gender.female' : 'gender.male')}</span>{' '}
          <span className="bazi-source-tag">{t(sourceTag)}</span>
        </h1>
        <p className="bazi-birth-line">{line}</p>
        <div className="bazi-actions">
          <button type="button" className="bazi-explore-toggle" aria-pressed={mode === 'explore'} disabled={exporting} onClick={toggleExplore}>
            {t(mode === 'explore' ? 'canvas.timeExploreExit' : 'canvas.timeExplore')}
          </button>
          <button type="button" className="bazi-taiji-toggle" aria-pressed={taiJi} disabled={exporting} onClick={toggleTaiJi}>
            {t(taiJi ? 'canvas.taiJiExit' : 'canvas.taiJi')}
          </button>
          <button type="button" className="bazi-export" title={t('canvas.exportHint')} disabled={exporting} onClick={() => void exportPng()}>
            {t(exporting ? 'canvas.exporting' : 'canvas.export')}
          </button>
          <button type="button" className="bazi-print" title={t('canvas.printHint')} disabled={exporting} onClick={print}>
            {t('canvas.print')}
          </button>
          <button
            type="button"
            className="bazi-edit"
            disabled={props.pending}
            onClick={() => (fromServer ? props.onEdit() : onToast(t('canvas.demoEditUnavailable')))}
          >
            {t(natal.isDefault ? 'canvas.editProfile' : 'canvas.edit')}
          </button>
          {fromServer && !natal.isDefault ? (
            <button type="button" className="bazi-delete" disabled={props.pending} onClick={props.onDelete}>
              {t('canvas.delete')}
            </button>
          ) : null}
        </div>
      </header>
      <ActionFailure className="bazi-action-error bazi-delete-error" text={props.deleteError} />
      <ActionFailure className="bazi-action-error bazi-export-error" text={exportError} />
      <div className="bazi-tabs" role="tablist" onKeyDown={onTabListKeyDown}>
        {(['basic', 'professional'] as const).map((id) => (
          <button key={id} type="button" role="tab" className="bazi-tab" data-tab={id} aria-selected={tab === id} tabIndex={tabIndexOf(tab === id)} onClick={() => changeTab(id)}>
            {t(`chart.tabs.${id}`)}
          </button>
        ))}
        <span className="bazi-badge">
          {t(basis)} · {t(settings.lateZiSect ? 'canvas.dayChangeLateZi' : 'canvas.dayChangeMidnight')}
        </span>
      </div>
      <div className="bazi-export-surface" ref={surface} data-exporting={exporting || printing ? 'true' : undefined}>
        {exporting || printing ? (
          <div className="bazi-export-heading">
            <span className="bazi-export-glyph">命</span>
            <div>
              <p>
                {PRODUCT_NAME} · {t('canvas.exportChart')}
              </p>
              <h2>
                {natal.name} · {tabTitle}
              </h2>
              <p>{line}</p>
            </div>
          </div>
        ) : null}
        <dl className="bazi-basis" aria-label={t('canvas.basisAria')}>
          <div>
            <dt>{t('canvas.solar')}</dt>
            <dd>{displayBirthDate(record)}</dd>
          </div>
          <div>
            <dt>{t('canvas.lunar')}</dt>
            <dd>{lunar}</dd>
          </div>
          <div>
            <dt>{t('canvas.birthPlace')}</dt>
            <dd>{record.birthPlace}</dd>
          </div>
          <button type="button" className="bazi-check-parameters" data-export-exclude="true" onClick={props.onOpenParameters}>
            {t('canvas.checkParameters')}
          </button>
        </dl>
        {mode === 'explore' ? (
          <div className="bazi-explorer">
            <p className="bazi-explorer-status">
              {t('canvas.timeExploreStatus')} —{' '}
              <strong className="bazi-explored-day">{localizeGanZhi(`${record.pillars[2]?.stem ?? ''}${record.pillars[2]?.branch ?? ''}`, lang)}</strong>
              {hourPillar ? <strong className="bazi-explored-hour"> {localizeGanZhi(hourPillar, lang)}</strong> : null}
            </p>
            <p className="bazi-hint" data-export-exclude="true">
              {t('canvas.timeExploreHint')}
            </p>
            <div className="bazi-day-strip" data-export-exclude="true">
              {Array.from({ length: 21 }, (_, i) => i - 10).map((o) => {
                const date = exploredDate(natal.birthDate, o);
                const noon = exploredRecordDay(natal, date, settings);
                const [, mm, dd] = date.split('-').map(Number) as [number, number, number];
                return (
                  <button
                    key={o}
                    type="button"
                    className="bazi-day"
                    data-offset={o}
                    aria-pressed={o === offset}
                    onClick={() => {
                      setOffset(o);
                      setSelection(null);
                      clearInspection();
                    }}
                  >
                    <span>{new Intl.DateTimeFormat(i18n.language, { month: 'numeric', day: 'numeric', timeZone: 'UTC' }).format(new Date(Date.UTC(2000, mm - 1, dd)))}</span>
                    <small>{lunarDayLabel(date)}</small>
                    <strong>{localizeGanZhi(noon, lang)}</strong>
                    {o === 0 ? <small className="bazi-origin">{t('canvas.timeExploreOrigin')}</small> : null}
                  </button>
                );
              })}
            </div>
            <div className="bazi-hour-strip" data-export-exclude="true">
              {HOUR_SLOTS.map((s, i) => {
                const at = exploredRecord(natal, offset, i, settings);
                return (
                  <button
                    key={i}
                    type="button"
                    className="bazi-hour"
                    data-slot={i}
                    aria-pressed={i === slot}
                    onClick={() => {
                      setSlot(i);
                      setSelection(null);
                      clearInspection();
                    }}
                  >
                    <span>{i === 12 ? t('fortune.lateZi') : t('canvas.timeExploreHour', { branch: localizeGanZhi(s.branch, lang) })}</span>
                    <small>{s.range}</small>
                    <strong>{localizeGanZhi(`${at.pillars[3]?.stem ?? ''}${at.pillars[3]?.branch ?? ''}`, lang)}</strong>
                  </button>
                );
              })}
            </div>
          </div>
        ) : null}
        {taiJi ? (
          <div className="bazi-taiji">
            <p className="bazi-taiji-status">{t('canvas.taiJiStatus', { pivot: localizeGanZhi(pivot, lang) })}</p>
            <p className="bazi-hint" data-export-exclude="true">
              {t('canvas.taiJiHint')}
            </p>
            <div className="bazi-taiji-stems" data-export-exclude="true">
              {STEMS.map((s) => (
                <button key={s} type="button" className="bazi-pivot" aria-pressed={s === pivot} onClick={() => setPivot(s)}>
                  {localizeGanZhi(s, lang)}
                </button>
              ))}
            </div>
          </div>
        ) : null}
        {tab === 'professional' ? (
          <FortuneNavigator
            model={model}
            levels={levels}
            referenceStem={referenceStem}
            showLiuShi={settings.showLiuShi}
            expanded={expanded}
            language={lang}
            onChoose={choose}
            onExpanded={setExpanded}
            onToday={() => {
              setSelection(todaySelection());
              clearInspection();
              onToast(t('fortune.todayToast'));
            }}
          />
        ) : null}
        <ChartSheet
          record={record}
          columns={columns}
          detailed={tab === 'professional'}
          showShenSha={settings.showShenSha}
          taiJi={taiJi}
          pivot={referenceStem}
          language={lang}
          inspection={props.inspection && props.inspection.recordId === record.id ? props.inspection : null}
          onInspect={onInspection}
          onToast={onToast}
          onPivot={setPivot}
        />
      </div>
    </section>
  );
}

/** The day pillar of a date at noon, under the current settings. */
function exploredRecordDay(record: BaziChartRecord, date: string, settings: BaziChartSettings): string {
  const at = rechartAtWallClock(record, `${date} 12:00`, settings);
  return `${at.pillars[2]?.stem ?? ''}${at.pillars[2]?.branch ?? ''}`;
}
