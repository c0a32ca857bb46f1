// The ziwei chart of the selected record: header, control bar, the board with
// its overlay and the inspector. The chart is computed here on every change of
// record, analysis date or day divide; the screen itself only sends the
// day-divide preference and the palace reading.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { useBusyAction } from '../../base/hooks/useBusyAction';
import { useSession } from '../../base/session/session';
import { ActionFailure } from '../../base/failures/ActionFailure';
import { chartWallClock } from '../../engine/calendar';
import type { Language } from '../../engine/bazi';
import {
  DateField,
  LineIcon,
  failureMessage,
  loadImageExport,
  printFailureMessage,
  usePrintShortcut,
  type ZiweiWorkspaceProps,
} from '../../base';
import {
  commandErrorText,
  getDesktopPreferences,
  getZiweiPalaceReading,
  isSignedOutError,
  matchesErrorCode,
  setDesktopZiweiDayDivide,
} from '../../base/commands';
import { currentUiLocale, type I18nStore } from '../../base/i18n';
import { displayBirthDate } from '../../base/records/chartRecord';
import type { DayDivide } from '../../engine/ziwei';
import { registerZiweiNamespace } from '../resources';
import {
  DEFAULT_LINE_MODE,
  LINE_MODES,
  relationshipBranches,
  relationshipLines,
  type LineMode,
} from '../board/geometry';
import { LAYER_COLOURS, LAYER_LABEL_KEYS, ZiweiBoard } from '../board/ZiweiBoard';
import {
  LAYERS,
  activePeriod,
  activeStem,
  buildZiweiChart,
  layerPalaceName,
  localDateText,
  palaceReadingKey,
  pngFileName,
  selectedPalace,
  type Layer,
} from './chartModel';
import { PalaceInspector } from './PalaceInspector';
import { ziweiReportBaziId, ziweiReportBirthInfo } from '../reports/model';
import { ReportsSlot } from './ReportsSlot';
import { chartTexts } from './texts';
import {
  forgetZiweiSession,
  isReadingPending,
  savedView,
  saveView,
  setReadingPending,
  storedReading,
  storeReading,
  subscribeZiweiSession,
  ziweiSessionVersion,
  type SideTab,
} from './sessionState';
import './ziwei-workspace.css';

export const PRINT_VIEW = 'ziwei-chart';
// The years the calendar under the chart reaches.
const ANALYSIS_DATE_MIN = '1800-01-01';
const ANALYSIS_DATE_MAX = '2200-12-31';

const SIDE_TABS: readonly SideTab[] = ['palace', 'reports', 'history'];

function isDayDivide(value: unknown): value is DayDivide {
  return value === 'forward' || value === 'current';
}

const UNAVAILABLE_KEYS = {
  unknownHour: 'ziweiDesktop.unknownHour',
  invalid: 'ziweiDesktop.invalidBirth',
  dateOutOfRange: 'ziweiDesktop.dateOutOfRange',
} as const;

function UnavailableView({ reason, name, birthText, analysisDate, onToday }: {
  reason: keyof typeof UNAVAILABLE_KEYS;
  name: string;
  birthText: string;
  analysisDate: string;
  onToday: (() => void) | null;
}) {
  const { t } = useTranslation('desktop');
  return (
    <section className="ziwei-workspace ziwei-unavailable" data-reason={reason}>
      <span className="ziwei-seal" aria-hidden="true">
        紫微
      </span>
      <p className="ziwei-eyebrow">{t('ziweiDesktop.eyebrow')}</p>
      <h2>{t('ziweiDesktop.title')}</h2>
      <p className="ziwei-unavailable-reason" role="status">
        {t(UNAVAILABLE_KEYS[reason], { date: analysisDate })}
      </p>
      <p className="ziwei-unavailable-record">
        {name} · {birthText}
      </p>
      {onToday ? (
        <button type="button" onClick={onToday}>
          {t('ziwei:controls.today')}
        </button>
      ) : null}
    </section>
  );
}

export function ZiweiWorkspace(props: ZiweiWorkspaceProps) {
  const { t, i18n } = useTranslation('desktop');
  // The ziwei texts travel with this chunk; the first screen to draw adds them
  // to the store (later calls do nothing).
  registerZiweiNamespace(i18n as unknown as I18nStore);
  const language = currentUiLocale(i18n as never) as Language;
  const texts = useMemo(() => chartTexts(t, language), [t, language]);
  const { record, onNotify } = props;
  const { hasSession, requireSignIn, expireSession } = useSession();
  const wallClock = chartWallClock(record);

  // The view this record had when the user last left it, this session.
  const [initial] = useState(() => savedView(record.id, wallClock));
  const [dayDivide, setDayDivide] = useState<DayDivide>('forward');
  // One run at a time for the setting's write and for the export: the guards
  // hold before the page draws again, so a double click sends once.
  const divideAction = useBusyAction();
  const savingDivide = divideAction.busy;
  const exportAction = useBusyAction();
  const exporting = exportAction.busy;
  // A failed export is told under the buttons that started it, until the next.
  const [exportError, setExportError] = useState('');
  const [layer, setLayer] = useState<Layer>(initial?.layer ?? 'natal');
  const [lineMode, setLineMode] = useState<LineMode>(initial?.lineMode ?? DEFAULT_LINE_MODE);
  const [focus, setFocus] = useState(initial?.focus ?? false);
  const [selectedBranch, setSelectedBranch] = useState(initial?.selectedBranch ?? '');
  const [sideTab, setSideTab] = useState<SideTab>(initial?.sideTab ?? 'palace');
  const [analysisDate, setAnalysisDate] = useState(() => initial?.analysisDate ?? localDateText());
  useSyncExternalStore(subscribeZiweiSession, ziweiSessionVersion);
  const [readingError, setReadingError] = useState('');
  const boardRef = useRef<HTMLDivElement>(null);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    getDesktopPreferences()
      .then((prefs) => {
        if (mounted.current && isDayDivide(prefs.ziweiDayDivide)) setDayDivide(prefs.ziweiDayDivide);
      })
      .catch(() => undefined);
    return () => {
      mounted.current = false;
    };
  }, []);

  // Another birth or record starts from its own saved view, or afresh. The day
  // divide does not: the stored one arrives a moment after the board first
  // shows, and a tab the user opened meanwhile stays open.
  const shown = useRef(`${record.id}|${wallClock}`);
  useEffect(() => {
    const identity = `${record.id}|${wallClock}`;
    if (shown.current === identity) return;
    shown.current = identity;
    const view = savedView(record.id, wallClock);
    setLayer(view?.layer ?? 'natal');
    setLineMode(view?.lineMode ?? DEFAULT_LINE_MODE);
    setSelectedBranch(view?.selectedBranch ?? '');
    setFocus(view?.focus ?? false);
    setSideTab(view?.sideTab ?? 'palace');
    setAnalysisDate(view?.analysisDate ?? localDateText());
    setReadingError('');
  }, [wallClock, record.id]);
  useEffect(() => {
    saveView(record.id, { wallClock, layer, lineMode, focus, selectedBranch, sideTab, analysisDate });
  }, [record.id, wallClock, layer, lineMode, focus, selectedBranch, sideTab, analysisDate]);
  // Readings and views are the signed-in user's: signing out forgets them.
  useEffect(() => {
    if (!hasSession) forgetZiweiSession();
  }, [hasSession]);

  const outcome = useMemo(
    () =>
      buildZiweiChart({
        birthWallTime: wallClock,
        gender: record.gender,
        isUnknownTime: record.isUnknownTime,
        dayDivide,
        analysisDate,
      }),
    [wallClock, record.gender, record.isUnknownTime, dayDivide, analysisDate],
  );
  const chart = outcome.chart;
  const period = chart ? activePeriod(chart, layer) : null;
  const palace = chart ? selectedPalace(chart, layer, selectedBranch) : null;
  const stem = chart ? activeStem(chart, layer) : '';
  const branch = palace?.earthlyBranch ?? '';
  const lines = chart ? relationshipLines(chart, lineMode, branch, stem) : [];
  const bright = chart ? relationshipBranches(chart, lineMode, branch, stem) : [];

  const changeLayer = (next: Layer) => {
    setLayer(next);
    setSelectedBranch('');
  };
  const changeLineMode = (next: LineMode) => {
    setLineMode(next);
    setFocus(true);
  };
  const selectBranch = useCallback((next: string) => {
    setSelectedBranch(next);
    setSideTab('palace');
    setReadingError('');
  }, []);

  const toggleDayDivide = async () => {
    if (divideAction.running()) return;
    const previous = dayDivide;
    const next: DayDivide = previous === 'forward' ? 'current' : 'forward';
    setDayDivide(next);
    await divideAction.run(
      async () => {
        const prefs = await setDesktopZiweiDayDivide(next);
        if (!mounted.current) return;
        if (isDayDivide(prefs.ziweiDayDivide)) setDayDivide(prefs.ziweiDayDivide);
        onNotify(t('ziweiDesktop.settingSaved'));
      },
      (failure) => {
        if (!mounted.current) return;
        setDayDivide(previous);
        onNotify(failureMessage(failure, t('account.preferences.saveFailed'), { local: true }));
      },
    );
  };

  const readingKey = palace ? `${wallClock}|${palaceReadingKey(record.id, language, dayDivide, palace.name)}` : '';
  const readingBusy = readingKey !== '' && isReadingPending(readingKey);

  const readPalace = async () => {
    if (!palace || readingBusy) return;
    if (!hasSession) {
      requireSignIn();
      onNotify(t('ziweiDesktop.signInForPalaceReading'));
      return;
    }
    const baziId = ziweiReportBaziId(record);
    const birthInfo = ziweiReportBirthInfo(record, dayDivide);
    if (baziId === null || (baziId === 0 && birthInfo === null)) {
      onNotify(t('ziweiDesktop.saveForPalaceReading'));
      return;
    }
    const key = readingKey;
    const layerName = layerPalaceName(palace, period);
    const majors = palace.majorStars.map((s) => s.name);
    setReadingPending(key, true);
    setReadingError('');
    try {
      const answer = await getZiweiPalaceReading({ baziId, birthInfo, palace: palace.name }, language);
      // Kept even when the user has moved on: it is shown on return.
      if (answer) storeReading(key, { content: answer.content, source: 'server' });
      else if (mounted.current) setReadingError(t('ziweiDesktop.desktopHostRequired'));
    } catch (failure) {
      if (!mounted.current) return;
      if (isSignedOutError(failure)) {
        expireSession();
        return;
      }
      let local = '';
      if (language === 'zh-Hans') {
        const { localPalaceReference } = await import('../readings/starReadings');
        local = localPalaceReference(layerName, majors);
      }
      if (local !== '') storeReading(key, { content: local, source: 'local' });
      else if (!mounted.current) return;
      else if (matchesErrorCode(failure, 'AUTH_SESSION_CHANGED')) setReadingError(t('record.sessionChanged'));
      else setReadingError(commandErrorText(failure, t('ziweiDesktop.palaceReadingFailed')));
    } finally {
      setReadingPending(key, false);
    }
  };

  const exportPng = async () => {
    if (exportAction.running() || !boardRef.current) return;
    setExportError('');
    await exportAction.run(
      async () => {
        const { exportElementToPng } = await loadImageExport();
        const element = boardRef.current;
        if (!element) throw new Error('PNG_EXPORT_RENDER_FAILED');
        const answer = await exportElementToPng(element, pngFileName(t('app.brand'), record.name, layer, analysisDate));
        if (!answer.cancelled) onNotify(t('ziweiDesktop.exportPngSaved', { file: answer.fileName ?? t('ziweiDesktop.exportPng') }));
      },
      (failure) => setExportError(failureMessage(failure, t('ziweiDesktop.exportPngFailed'), { local: true })),
    );
  };

  const print = usePrintShortcut(PRINT_VIEW, true, (failure) => onNotify(printFailureMessage(failure, t)));

  if (!chart || !palace) {
    const today = localDateText();
    return (
      <UnavailableView
        reason={outcome.reason ?? 'invalid'}
        name={record.name}
        birthText={displayBirthDate(record)}
        analysisDate={analysisDate}
        onToday={analysisDate !== today ? () => setAnalysisDate(today) : null}
      />
    );
  }

  const layerColour = LAYER_COLOURS[layer];
  return (
    <section className="ziwei-workspace" data-day-divide={dayDivide} style={{ ['--ziwei-layer-colour' as string]: layerColour }}>
      <header className="ziwei-header">
        <div className="ziwei-heading">
          <p className="ziwei-eyebrow">{t('ziweiDesktop.eyebrow')}</p>
          <h2>
            {t('ziweiDesktop.title')} <span className="ziwei-record-name">{record.name}</span>
          </h2>
          <div className="ziwei-heading-notes">
            <p className="ziwei-muted" title={t('ziweiDesktop.description')}>
              {t('ziweiDesktop.description')}
            </p>
            <p className="ziwei-scope-note" title={`${t('ziweiDesktop.scopeTitle')} ${t('ziweiDesktop.scopeDescription')}`}>
              <LineIcon name="check" size={14} />
              <strong>{t('ziweiDesktop.scopeTitle')}</strong> {t('ziweiDesktop.scopeDescription')}
            </p>
          </div>
        </div>
        <div className="ziwei-header-actions">
          <button type="button" className="ziwei-print" title={t('ziweiDesktop.printChartHint')} onClick={print}>
            {t('ziweiDesktop.printChart')}
          </button>
          <button
            type="button"
            className="ziwei-export"
            title={t('ziweiDesktop.exportPngHint')}
            disabled={exporting}
            onClick={() => void exportPng()}
          >
            {t(exporting ? 'ziweiDesktop.exportingPng' : 'ziweiDesktop.exportPng')}
          </button>
        </div>
      </header>
      <ActionFailure className="ziwei-export-error" text={exportError} />
      <div className="ziwei-controls">
        <div className="ziwei-switch" role="group" aria-label={t('ziweiDesktop.layerAria')}>
          {LAYERS.map((name) => (
            <button key={name} type="button" data-layer={name} aria-pressed={layer === name} onClick={() => changeLayer(name)}>
              {texts.term('controls', LAYER_LABEL_KEYS[name])}
            </button>
          ))}
        </div>
        <div className="ziwei-switch" role="group" aria-label={t('ziweiDesktop.lineModeAria')}>
          {LINE_MODES.map((mode) => (
            <button key={mode} type="button" data-mode={mode} aria-pressed={lineMode === mode} onClick={() => changeLineMode(mode)}>
              {texts.term('controls', mode)}
            </button>
          ))}
        </div>
        <label className="ziwei-date">
          <span>{t('ziweiDesktop.analysisDate')}</span>
          <DateField
            min={ANALYSIS_DATE_MIN}
            max={ANALYSIS_DATE_MAX}
            value={analysisDate}
            disabled={layer === 'natal'}
            onChange={(next) => {
              // A cleared date keeps the last whole one.
              if (next) setAnalysisDate(next);
            }}
          />
        </label>
        <button type="button" className="ziwei-today" onClick={() => setAnalysisDate(localDateText())}>
          {texts.term('controls', 'today')}
        </button>
        <label className="ziwei-late-zi">
          <input
            type="checkbox"
            checked={dayDivide === 'current'}
            disabled={savingDivide}
            onChange={() => void toggleDayDivide()}
          />
          <span>{texts.term('lateZi', 'toggleLabel')}</span>
        </label>
      </div>
      <div className="ziwei-body">
        <div className="ziwei-board-wrap">
          <ZiweiBoard
            ref={boardRef}
            chart={chart}
            layer={layer}
            period={period}
            selectedBranch={branch}
            focus={focus}
            brightBranches={bright}
            lines={lines}
            recordName={record.name}
            analysisDate={analysisDate}
            exporting={exporting}
            texts={texts}
            onSelect={selectBranch}
          />
        </div>
        <aside className="ziwei-inspector">
          <nav className="ziwei-side-tabs" aria-label={t('ziweiDesktop.sidePanelAria')}>
            {SIDE_TABS.map((tab) => (
              <button key={tab} type="button" data-tab={tab} aria-pressed={sideTab === tab} onClick={() => setSideTab(tab)}>
                {tab === 'palace'
                  ? t('ziweiDesktop.palaceDetail')
                  : tab === 'reports'
                    ? texts.term('tabs', 'aiAnalysis')
                    : texts.term('history', 'title')}
              </button>
            ))}
          </nav>
          {sideTab === 'palace' ? (
            <PalaceInspector
              chart={chart}
              palace={palace}
              period={period}
              texts={texts}
              lineMode={lineMode}
              focus={focus}
              brightBranches={bright}
              reading={storedReading(readingKey)}
              readingBusy={readingBusy}
              readingError={readingError}
              onRead={() => void readPalace()}
              onToggleFocus={() => setFocus((on) => !on)}
            />
          ) : (
            <ReportsSlot
              chart={chart}
              dayDivide={dayDivide}
              mode={sideTab}
              onNotify={onNotify}
              record={record}
              targetDate={analysisDate}
            />
          )}
        </aside>
      </div>
    </section>
  );
}

export default ZiweiWorkspace;
