// The qimen dunjia tool: a category, the matter, a moment and the charting
// settings give a chart computed here by the qimen engine (a chunk of its own,
// loaded on the first cast); a signed-in user keeps charts in the cloud
// archive and orders their AI reports. The settings are desktop preferences;
// everything else lives in this component and ends when the tool is left.
import { Suspense, lazy, useCallback, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { LineIcon, failureMessage, useMounted, type WorkspaceProps } from '../../base';
import { useBusyAction } from '../../base/hooks/useBusyAction';
import { currentUiLocale } from '../../base/i18n';
import type { RegionSelection } from '../../base/regions/RegionPickerDialog';
import type { QimenPan } from '../../engine/divination/qimen/engine';
import {
  CastButton,
  CloudPanel,
  DateTimeField,
  EmptyState,
  HistoryEntryButton,
  MatterField,
  SettingToggle,
  deleteQimenRecord,
  formatDateTime,
  generateQimenReport,
  getQimenRecord,
  getQimenReport,
  listQimenRecords,
  parseCastDateTime,
  castTimeRange,
  parseDateTime,
  saveQimenRecord,
  toDateTimeInputValue,
  useRecordTool,
  type QimenRecordData,
} from '../shared';
import {
  QIMEN_CATEGORY_IDS,
  buildQimenSaveInput,
  panOfRecord,
  qimenFormError,
  qimenInput,
  qimenPurpose,
  settingsOfPan,
  type DingJuMethod,
} from './form';
import { QimenChartView } from './QimenChartView';
import { useQimenSettings } from './useQimenSettings';
import './qimen.css';

const RegionPickerDialog = lazy(() => import('../../base/regions/RegionPickerDialog'));

type QimenEngineModule = typeof import('./qimenEngine');
let enginePromise: Promise<QimenEngineModule> | null = null;

/** The engine chunk, fetched once; a failed fetch is tried again on the next cast. */
export function loadQimenEngine(): Promise<QimenEngineModule> {
  enginePromise ??= import('./qimenEngine').catch((failure: unknown) => {
    enginePromise = null;
    throw failure;
  });
  return enginePromise;
}

export const QIMEN_SYMBOL = '奇';
export const QIMEN_REPORT_TYPE = 'qimen';

type TextFn = (key: string, values?: Record<string, unknown>) => string;

/** "阳遁3局 · 上元" / "Yang Cycle · Ju 3 · Upper Yuan" for a chart. */
export function juTitle(tx: TextFn, pan: Pick<QimenPan, 'juShu'>): string {
  return tx('qimen:pan.juTitle', {
    dun: tx(`qimen:dun.${pan.juShu.type}`),
    num: pan.juShu.number,
    yuan: tx(`qimen:yuan.${pan.juShu.yuan}`),
  });
}

export function QimenTool({ onNotify }: WorkspaceProps) {
  const { t, i18n } = useTranslation(['desktop', 'qimen', 'liuyao']);
  const translate = t as unknown as TextFn;
  const tx = useCallback<TextFn>(
    (key, values) => translate(key.includes(':') ? key : `desktop:${key}`, values),
    [translate],
  );
  const locale = currentUiLocale(i18n);
  const toolName = tx('workshop.tool.qimen.title');

  const mounted = useMounted();

  const notifyRef = useRef({ onNotify, tx });
  notifyRef.current = { onNotify, tx };
  const preferenceFailed = useCallback(
    (failure: unknown) =>
      notifyRef.current.onNotify(failureMessage(failure, notifyRef.current.tx('workshop.qimen.preferenceFailed'), { local: true })),
    [],
  );
  const { settings, change: changeSettings, restore: restoreSettings } = useQimenSettings(preferenceFailed);

  // Form.
  const [category, setCategory] = useState('');
  const [matter, setMatter] = useState('');
  const [dateTime, setDateTime] = useState(() => toDateTimeInputValue());
  const [pickerOpen, setPickerOpen] = useState(false);

  // Chart and cloud state.
  const [pan, setPan] = useState<QimenPan | null>(null);
  const [selectedGong, setSelectedGong] = useState<string | null>(null);
  // One cast at a time; no save while a cast is still being worked out.
  const castAction = useBusyAction();
  const casting = castAction.busy;
  // Bumped whenever the chart's inputs change or another chart is opened: a
  // cast still loading the engine for the old inputs is then dropped.
  const chartGeneration = useRef(0);

  const cloud = useRecordTool<QimenRecordData>({
    commands: {
      deleteRecord: deleteQimenRecord,
      generateReport: generateQimenReport,
      getRecord: getQimenRecord,
      getReport: getQimenReport,
      listRecords: listQimenRecords,
    },
    locale,
    onNotify,
    toolName,
    readyToSave: () => pan !== null && category !== '',
    saveCurrent: () => {
      const moment = parseCastDateTime(dateTime);
      return pan && moment ? saveQimenRecord(buildQimenSaveInput(pan, category, matter, moment), locale) : null;
    },
    showRecord: (answer) => {
      // A record without a drawable chart fails like any other open, with the generic line.
      const opened = panOfRecord(answer);
      if (!opened) throw new Error('');
      chartGeneration.current += 1;
      setCategory(answer.categoryKey || 'other');
      const instant = parseDateTime(answer.divineAt);
      if (instant) setDateTime(toDateTimeInputValue(instant));
      setMatter(answer.matter);
      restoreSettings(settingsOfPan(opened, settings.showAnGan));
      setPan(opened);
      setSelectedGong(opened.zhiFuGong);
    },
    quietOnceLeft: true,
  });
  const { setRecord, setView } = cloud;

  const clearChart = () => {
    chartGeneration.current += 1;
    setPan(null);
    setRecord(null);
    setSelectedGong(null);
  };

  const onCast = async () => {
    if (castAction.running()) return;
    const failure = qimenFormError({
      category,
      matter,
      dateTime,
      trueSolarEnabled: settings.trueSolarEnabled,
      trueSolarLongitude: settings.trueSolarLongitude,
    });
    if (failure) {
      onNotify(tx(failure, castTimeRange()));
      if (failure === 'workshop.qimen.locationRequired') setPickerOpen(true);
      return;
    }
    const moment = parseCastDateTime(dateTime);
    if (!moment) return;
    const generation = chartGeneration.current;
    await castAction.run(
      async () => {
        const { calculateQimen } = await loadQimenEngine();
        if (!mounted.current || generation !== chartGeneration.current) return;
        const next = calculateQimen(qimenInput(moment, category, settings));
        chartGeneration.current += 1;
        setPan(next);
        setRecord(null);
        setSelectedGong(next.zhiFuGong);
        setView('chart');
        onNotify(tx('workshop.calculated'));
      },
      () => {
        if (mounted.current) onNotify(tx('qimen:result.calcFailed'));
      },
    );
  };

  // No save while a cast is still being worked out.
  const onSave = () => {
    if (!castAction.running()) void cloud.save();
  };

  // Settings.
  const changeMethod = (method: DingJuMethod) => {
    clearChart();
    changeSettings({ dingJuMethod: method }, true);
  };
  const changeTrueSolar = (enabled: boolean) => {
    clearChart();
    if (enabled && settings.trueSolarLongitude === null) {
      changeSettings({ trueSolarEnabled: true }, false);
      setPickerOpen(true);
      return;
    }
    changeSettings({ trueSolarEnabled: enabled }, true);
  };
  const confirmPlace = (place: RegionSelection) => {
    clearChart();
    setPickerOpen(false);
    changeSettings({ trueSolarCity: place.label, trueSolarLongitude: place.longitude, trueSolarEnabled: true }, true);
  };
  const closePicker = () => {
    setPickerOpen(false);
    if (settings.trueSolarLongitude === null) changeSettings({ trueSolarEnabled: false }, false);
  };

  const form = (
    <section className="workshop-form-card qimen-form" aria-labelledby="qimen-form-title">
      <header>
        <p className="workshop-eyebrow">{tx('workshop.mobileEngine')}</p>
        <h2 id="qimen-form-title">{tx('qimen:shortTitle')}</h2>
      </header>
      <label className="workshop-field">
        <span className="workshop-field-label">{tx('qimen:form.category')}</span>
        <select
          value={category}
          onChange={(event) => {
            setCategory(event.target.value);
            clearChart();
          }}
        >
          <option value="">{tx('qimen:form.categoryEmpty')}</option>
          {QIMEN_CATEGORY_IDS.map((id) => (
            <option key={id} value={id}>
              {tx(`liuyao:category.${id}`)}
            </option>
          ))}
        </select>
      </label>
      <MatterField
        matter={matter}
        onChange={(text) => {
          setMatter(text);
          clearChart();
        }}
      />
      <DateTimeField
        value={dateTime}
        onChange={(text) => {
          setDateTime(text);
          clearChart();
        }}
      />
      <label className="workshop-field">
        <span className="workshop-field-label">{tx('workshop.qimen.method')}</span>
        <select value={settings.dingJuMethod} onChange={(event) => changeMethod(event.target.value as DingJuMethod)}>
          <option value="chaibu">{tx('workshop.qimen.chaibu')}</option>
          <option value="zhirun">{tx('workshop.qimen.zhirun')}</option>
        </select>
      </label>
      <SettingToggle
        checked={settings.showAnGan}
        label={tx('qimen:settings.showAnGanTitle')}
        description={tx('qimen:settings.showAnGanDesc')}
        onChange={(checked) => changeSettings({ showAnGan: checked }, true)}
      />
      <SettingToggle
        checked={settings.trueSolarEnabled}
        label={tx('qimen:settings.trueSolarTitle')}
        description={
          settings.trueSolarEnabled && settings.trueSolarCity !== ''
            ? tx('qimen:settings.trueSolarDescOn', { city: settings.trueSolarCity })
            : tx('qimen:settings.trueSolarDesc')
        }
        onChange={changeTrueSolar}
      />
      {settings.trueSolarEnabled ? (
        <button type="button" className="qimen-place-button" onClick={() => setPickerOpen(true)}>
          <LineIcon name="map" size={16} />
          <span>
            <strong>{tx('qimen:settings.trueSolarCity')}</strong>
            <small>{settings.trueSolarCity || tx('qimen:settings.trueSolarNoCity')}</small>
          </span>
        </button>
      ) : null}
      <p className="qimen-form-note">
        {settings.dingJuMethod === 'zhirun' ? tx('qimen:settings.zhiRunDesc') : tx('qimen:settings.schoolNote')}
      </p>
      <CastButton busy={casting} label={tx('qimen:form.start')} onClick={() => void onCast()} />
      <HistoryEntryButton {...cloud.historyEntry} />
    </section>
  );

  return (
    <div className="workshop-tool-layout qimen-tool">
      {form}
      <div className="qimen-result-card">
        {pan === null && cloud.view === 'chart' ? (
          <section className="workshop-result-card">
            <EmptyState icon="workspace" />
          </section>
        ) : (
        <CloudPanel<QimenRecordData>
          {...cloud.panel}
          icon="workspace"
          hasCast={pan !== null}
          toolBusy={casting ? 'cast' : cloud.busy}
          onSave={onSave}
          getSubtitle={(entry) =>
            `${formatDateTime(entry.divineAt, locale)} · ${entry.purpose || qimenPurpose(entry.categoryKey)}`
          }
          getSymbol={() => QIMEN_SYMBOL}
          getTitle={(entry) => {
            const entryPan = panOfRecord(entry);
            return entryPan ? juTitle(tx, entryPan) : tx('qimen:shortTitle');
          }}
          reportType={QIMEN_REPORT_TYPE}
          symbol={QIMEN_SYMBOL}
          castingTime={cloud.record ? formatDateTime(cloud.record.divineAt, locale) : ''}
          heading={
            pan ? (
              <>
                <p className="workshop-eyebrow">{tx('qimen:result.title')}</p>
                <h3 className="qimen-result-title">{juTitle(tx, pan)}</h3>
              </>
            ) : null
          }
        >
          {pan ? (
            <QimenChartView
              locale={locale}
              pan={pan}
              selectedGong={selectedGong}
              showAnGan={settings.showAnGan}
              onSelectGong={setSelectedGong}
            />
          ) : null}
        </CloudPanel>
        )}
      </div>
      {pickerOpen ? (
        <Suspense fallback={null}>
          <RegionPickerDialog currentLabel={settings.trueSolarCity} onClose={closePicker} onConfirm={confirmPlace} />
        </Suspense>
      ) : null}
    </div>
  );
}

export default QimenTool;
