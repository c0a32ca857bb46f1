// The panel beside the chart: the reading of the inspected cell from the local
// reference dictionary, the record's reports, the calculation parameters with
// the live display settings, and the prediction notes. Its width follows the
// resize handle and, like its fold, is kept in the preferences.
import { lazy, Suspense, useEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { useTranslation } from 'react-i18next';
import {
  analyzePillar,
  localizeElement,
  localizeGanZhi,
  localizeGrowthStage,
  localizeNayin,
  localizeRelation,
  localizeShenSha,
  localizeTenGod,
  type Language,
} from '../engine/bazi';
import type { BaziChartRecord } from '../engine/calendar';
import { DAY_MASTER, elementOf, type Element } from '../engine/ganzhi';
import { SafeRichText, onTabListKeyDown, tabIndexOf } from '../base';
import { clampInspectorWidth, INSPECTOR_DEFAULT_WIDTH, type BaziChartSettings } from '../base/chartSettings';
import { useLunarDateLabel } from '../base/hooks/useLunarDateLabel';
import type { I18nStore } from '../base/i18n';
import { displayBirthDate } from '../base/records/chartRecord';
import { ELEMENT_TEXT_COLOURS, shownRecord, type ChartColumn, type Inspection } from './chartModel';
import {
  BRANCH_KEYS,
  CONTEXT_CATEGORIES,
  PLACEMENT_WORDS,
  POSITION_WORDS,
  STEM_KEYS,
  TEN_GOD_KEYS,
  loadBaziDictionary,
  passesScriptCheck,
  referenceText,
  splitContextList,
} from './dictionary';
import type { FortuneContext } from './navigatorModel';

const BaziPredictionNotes = lazy(() => import('./notes'));
const BaziReportsPanel = lazy(() => import('./reports'));

export type InspectorTab = 'analysis' | 'reports' | 'parameters' | 'history';
const TABS: readonly InspectorTab[] = ['analysis', 'reports', 'parameters', 'history'];

// Element names and pillars in the inspector are small text: the element's text ink.
const colour = (e: string) => ELEMENT_TEXT_COLOURS[e] ?? '#4b5563';

export interface InspectorProps {
  record: BaziChartRecord;
  settings: BaziChartSettings;
  onSettings: (change: Partial<BaziChartSettings>) => void;
  collapsed: boolean;
  onCollapsed: (collapsed: boolean) => void;
  width: number;
  onWidth: (width: number, final: boolean) => void;
  context: FortuneContext | null;
  inspection: Inspection | null;
  initialTab?: InspectorTab;
  /** The report type whose panel opens first (asked for from another area). */
  initialReportType?: string | null;
  parameterRequest: number;
  language: Language;
  onEdit: () => void;
  recordSource: string;
  onNotify: (text: string) => void;
}

type DictionaryState = { language: string; state: 'loading' | 'ready' | 'error' };

export function Inspector(props: InspectorProps) {
  const { t, i18n } = useTranslation('desktop');
  const [tab, setTab] = useState<InspectorTab>(props.initialTab ?? 'analysis');
  const lang = props.language;

  // A new inspection opens the reading; a new parameter request the parameters.
  const inspectionKey = props.inspection ? `${props.inspection.recordId}|${props.inspection.key}|${props.inspection.label}` : '';
  const seenInspection = useRef(inspectionKey);
  useEffect(() => {
    if (inspectionKey !== seenInspection.current && inspectionKey !== '') setTab('analysis');
    seenInspection.current = inspectionKey;
  }, [inspectionKey]);
  const seenRequest = useRef(props.parameterRequest);
  useEffect(() => {
    if (props.parameterRequest > 0 && props.parameterRequest !== seenRequest.current) setTab('parameters');
    seenRequest.current = props.parameterRequest;
  }, [props.parameterRequest]);

  // Dictionary -------------------------------------------------------------
  const store = i18n as unknown as I18nStore;
  const [dictionary, setDictionary] = useState<DictionaryState>(() => ({
    language: lang,
    state: i18n.hasResourceBundle(lang, 'bazi') ? 'ready' : 'loading',
  }));
  useEffect(() => {
    if (i18n.hasResourceBundle(lang, 'bazi')) {
      setDictionary({ language: lang, state: 'ready' });
      return undefined;
    }
    let live = true;
    setDictionary({ language: lang, state: 'loading' });
    loadBaziDictionary(store, lang).then(
      () => live && setDictionary({ language: lang, state: 'ready' }),
      () => live && setDictionary({ language: lang, state: 'error' }),
    );
    return () => {
      live = false;
    };
  }, [i18n, lang, store]);

  // Resizing ----------------------------------------------------------------
  const drag = useRef<{ width: number; x: number; last: number } | null>(null);
  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    drag.current = { width: props.width, x: event.clientX, last: props.width };
    event.currentTarget.setPointerCapture?.(event.pointerId);
    document.body.classList.add('bazi-resizing');
  };
  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const d = drag.current;
    if (!d) return;
    d.last = clampInspectorWidth(d.width + d.x - event.clientX);
    props.onWidth(d.last, false);
  };
  const onPointerUp = () => {
    const d = drag.current;
    if (!d) return;
    drag.current = null;
    document.body.classList.remove('bazi-resizing');
    props.onWidth(d.last, true);
  };

  const fromInspection = props.inspection && props.inspection.recordId === props.record.id ? props.inspection : null;
  // The reading, the reports and the notes are about the chart on the sheet: the
  // stored pillars recomputed under the settings (or computed when none were stored).
  const shown = useMemo(() => shownRecord(props.record, props.settings), [props.record, props.settings]);
  const statusKey = tab === 'reports' || tab === 'history' ? 'notesDesktop.cloud' : 'inspector.local';

  return (
    <aside className={`bazi-inspector${props.collapsed ? ' collapsed' : ''}`} aria-label={t('inspector.title')}>
      <button
        type="button"
        className="bazi-inspector-fold"
        aria-expanded={!props.collapsed}
        onClick={() => props.onCollapsed(!props.collapsed)}
        title={t(props.collapsed ? 'inspector.expand' : 'inspector.collapse')}
        aria-label={t(props.collapsed ? 'inspector.expand' : 'inspector.collapse')}
      >
        {props.collapsed ? '‹' : '›'}
      </button>
      {props.collapsed ? null : (
        <>
          <div
            className="bazi-inspector-resize"
            role="separator"
            aria-orientation="vertical"
            aria-label={t('inspector.resize')}
            aria-valuemin={260}
            aria-valuemax={520}
            aria-valuenow={props.width}
            onPointerDown={onPointerDown}
            onPointerMove={onPointerMove}
            onPointerUp={onPointerUp}
            onPointerCancel={onPointerUp}
            onDoubleClick={() => props.onWidth(INSPECTOR_DEFAULT_WIDTH, true)}
          />
          <header className="bazi-inspector-head">
            <p className="bazi-eyebrow">{t('inspector.eyebrow').toLocaleUpperCase(i18n.language)}</p>
            <h2>{t('inspector.title')}</h2>
            <span className="bazi-inspector-status">{t(statusKey)}</span>
          </header>
          <div className="bazi-inspector-tabs" role="tablist" aria-label={t('inspector.viewAria')} onKeyDown={onTabListKeyDown}>
            {TABS.map((id) => (
              <button key={id} type="button" role="tab" data-tab={id} aria-selected={tab === id} tabIndex={tabIndexOf(tab === id)} onClick={() => setTab(id)}>
                {t(`inspector.tab.${id}`)}
              </button>
            ))}
          </div>
          <div className="bazi-inspector-body">
            {tab === 'analysis' ? (
              <AnalysisTab
                record={shown}
                inspection={fromInspection}
                language={lang}
                dictionary={dictionary.language === lang ? dictionary.state : 'loading'}
              />
            ) : tab === 'parameters' ? (
              <ParametersTab record={props.record} settings={props.settings} onSettings={props.onSettings} onEdit={props.onEdit} />
            ) : tab === 'history' ? (
              <Suspense fallback={<p className="bazi-dictionary-state" role="status">{t('notesDesktop.loading')}</p>}>
                <BaziPredictionNotes
                  record={shown}
                  recordSource={props.recordSource}
                  fortuneContext={props.context && props.context.recordId === props.record.id ? props.context : null}
                />
              </Suspense>
            ) : (
              <Suspense fallback={<p className="ziwei-panel-loading">{t('ziweiDesktop.loading')}</p>}>
                <BaziReportsPanel
                  record={shown}
                  recordSource={props.recordSource}
                  initialReportType={props.initialReportType}
                  fortuneContext={props.context && props.context.recordId === props.record.id ? props.context : null}
                  onNotify={props.onNotify}
                />
              </Suspense>
            )}
          </div>
        </>
      )}
    </aside>
  );
}

// Reading --------------------------------------------------------------------

function ReferenceBlock({ text, language }: { text: string; language: string }) {
  const { t } = useTranslation('desktop');
  if (text === '') return <p className="bazi-reference-empty">{t('analysis.empty')}</p>;
  if (!passesScriptCheck(text, language)) return <p className="bazi-reference-empty">{t('analysis.translationPending')}</p>;
  return <SafeRichText className="bazi-reference" content={text} />;
}

function subjectOf(record: BaziChartRecord, inspection: Inspection | null): { pillar: ChartColumn | ReturnType<typeof placeholder>; position: number } {
  if (inspection?.pillar) return { pillar: inspection.pillar, position: inspection.pillarIndex ?? 2 };
  const day = record.pillars[2] ?? record.pillars[0];
  if (!day) return { pillar: placeholder(), position: 2 };
  return {
    pillar: { ...analyzePillar(day.stem, { ...day }, undefined, { bazi: record.bazi, pillarIndex: 3 }), displayGroup: 'natal', sourceIndex: 2 },
    position: 2,
  };
}

function placeholder() {
  return {
    ...analyzePillar('*', { stem: '*', branch: '*', element: '土' as Element, label: '日柱', tenGod: DAY_MASTER }),
    displayGroup: 'natal' as const,
    sourceIndex: 2,
  };
}

function AnalysisTab(props: { record: BaziChartRecord; inspection: Inspection | null; language: Language; dictionary: DictionaryState['state'] }) {
  const { t, i18n } = useTranslation('desktop');
  const { record, inspection, language: lang } = props;
  const ref = (key: string | null) => (key === null ? '' : referenceText((k, o) => i18n.t(k, { ...o, lng: lang }), key));
  const { pillar, position } = subjectOf(record, inspection);
  const kind = inspection?.kind ?? 'stem';
  const stemKey = STEM_KEYS[pillar.stem];
  const branchKey = BRANCH_KEYS[pillar.branch];
  const god = (pillar as { tenGod?: string }).tenGod ?? '';
  const pillarText = localizeGanZhi(`${pillar.stem}${pillar.branch}`, lang);

  const heading = inspection ? inspection.label : t('analysis.dayPillarOverview', { name: record.name });
  const relations = kind === 'stemRelations' || kind === 'branchRelations';

  let meaning: { title: string; body: React.ReactNode } | null = null;
  let palace: React.ReactNode = null;
  if (props.dictionary === 'ready' || !['branch', 'tenGod', 'stem'].includes(kind)) {
    switch (kind) {
      case 'stemRelations':
      case 'branchRelations': {
        const list = inspection?.relations ?? [];
        meaning = {
          title: t('analysis.relationsTitle'),
          body: (
            <>
              {list.length ? (
                <ul>{list.map((r) => <li key={r}>{localizeRelation(r, lang)}</li>)}</ul>
              ) : (
                <p>{t('chart.relation.none')}</p>
              )}
              <p className="bazi-detail">{t('analysis.relationsDetail')}</p>
            </>
          ),
        };
        break;
      }
      case 'hidden':
        meaning = {
          title: t('analysis.hiddenTitle'),
          body: (
            <>
              <ul>
                {pillar.hiddenStems.map((h) => (
                  <li key={h.stem}>
                    <span style={{ color: colour(h.element) }}>{localizeGanZhi(h.stem, lang)}</span> {localizeElement(h.element, lang)} →{' '}
                    {localizeTenGod(h.tenGod, lang)}
                  </li>
                ))}
              </ul>
              <p className="bazi-detail">{t('analysis.hiddenDetail')}</p>
            </>
          ),
        };
        break;
      case 'growth':
      case 'selfSeat':
      case 'nayin': {
        const value = kind === 'growth' ? localizeGrowthStage(pillar.growth, lang) : kind === 'selfSeat' ? localizeGrowthStage(pillar.selfSeat, lang) : localizeNayin(pillar.nayin, lang);
        meaning = {
          title: t(`analysis.${kind}Title`),
          body: (
            <>
              <p>
                <strong>{value}</strong> · {pillarText}
              </p>
              <p className="bazi-detail">{t(`analysis.${kind}Detail`)}</p>
            </>
          ),
        };
        break;
      }
      case 'shenSha':
        meaning = {
          title: t('analysis.shenShaTitle'),
          body: (
            <>
              <p>{pillar.shenSha.length ? pillar.shenSha.map((s) => localizeShenSha(s, lang)).join(' · ') : t('analysis.noShenSha')}</p>
              <p className="bazi-detail">{t('analysis.shenShaDetail')}</p>
            </>
          ),
        };
        break;
      case 'branch':
        meaning = { title: t('analysis.branchMeaning'), body: <ReferenceBlock text={ref(branchKey ? `zhi_xiang.${branchKey}_xiang` : null)} language={lang} /> };
        break;
      case 'tenGod': {
        const value = inspection?.value ?? god;
        if (value === DAY_MASTER) {
          meaning = {
            title: t('analysis.dayMasterTitle'),
            body: (
              <>
                <p className="bazi-detail">{t('analysis.dayMasterDetail')}</p>
                <ReferenceBlock text={ref(stemKey ? `gan_xiang.${stemKey}_xiang` : null)} language={lang} />
              </>
            ),
          };
        } else {
          const godKey = TEN_GOD_KEYS[value];
          meaning = {
            title: t('analysis.tenGodMeaning', { label: localizeTenGod(value, lang) }),
            body: <ReferenceBlock text={ref(godKey ? `shishen_xiang.${godKey}` : null)} language={lang} />,
          };
          if (position >= 0 && position <= 3) {
            palace = (
              <div className="bazi-card" data-card="palace">
                <h3>{t('analysis.palaceMeaning', { pillar: t(`chart.pillar.${POSITION_WORDS[position]}`) })}</h3>
                <ReferenceBlock text={ref(godKey ? `shishen_gongwei.${godKey}.${PLACEMENT_WORDS[position]}` : null)} language={lang} />
              </div>
            );
          }
        }
        break;
      }
      default:
        meaning = { title: t('analysis.stemMeaning'), body: <ReferenceBlock text={ref(stemKey ? `gan_xiang.${stemKey}_xiang` : null)} language={lang} /> };
    }
  }

  const needsDictionary = props.dictionary !== 'ready';
  return (
    <div className="bazi-analysis">
      <p className="bazi-eyebrow">{t('analysis.eyebrow').toLocaleUpperCase(i18n.language)}</p>
      <h3 className="bazi-analysis-title">{heading}</h3>
      <p className="bazi-disclosure">{t('analysis.localDisclosure')}</p>
      {inspection ? null : (
        <div className="bazi-hint-card">
          <strong>{t('analysis.selectHintTitle')}</strong>
          <p>{t('analysis.selectHint')}</p>
        </div>
      )}
      {needsDictionary ? (
        <p className="bazi-dictionary-state" data-state={props.dictionary}>
          {t(props.dictionary === 'error' ? 'analysis.referenceLoadFailed' : 'analysis.referenceLoading')}
        </p>
      ) : null}
      {relations ? null : (
        <p className="bazi-facts">
          <span style={{ color: colour(elementOf(pillar.stem)) }}>{localizeGanZhi(pillar.stem, lang)}</span>
          <span style={{ color: colour(pillar.branchElement) }}>{localizeGanZhi(pillar.branch, lang)}</span>{' '}
          <span>{position === 2 ? t('chart.dayMaster') : localizeTenGod(god, lang)}</span>
        </p>
      )}
      {meaning ? (
        <div className="bazi-card" data-card="meaning">
          <h3>{meaning.title}</h3>
          {meaning.body}
        </div>
      ) : null}
      {palace}
      {!relations && position >= 0 && position <= 3 && !needsDictionary ? (
        <PillarContext pillar={pillar} position={position} language={lang} read={ref} />
      ) : null}
      <p className="bazi-closing">{t('analysis.traditionalReference')}</p>
    </div>
  );
}

function PillarContext(props: { pillar: { stem: string; branch: string; branchElement: string }; position: number; language: Language; read: (key: string) => string }) {
  const { t } = useTranslation('desktop');
  const p = POSITION_WORDS[props.position]!;
  const q = p[0]!.toUpperCase() + p.slice(1);
  return (
    <div className="bazi-card" data-card="context">
      <h3>
        {t('analysis.pillarContext')} · {t(`chart.pillar.${p}`)}{' '}
        <span style={{ color: colour(elementOf(props.pillar.stem)) }}>{localizeGanZhi(props.pillar.stem, props.language)}</span>
        <span style={{ color: colour(props.pillar.branchElement) }}>{localizeGanZhi(props.pillar.branch, props.language)}</span>
      </h3>
      {CONTEXT_CATEGORIES.map((k) => {
        const items = splitContextList(props.read(`siZhu.relation${q}V2.${k}`));
        if (items.length === 0) return null;
        return (
          <div key={k} className="bazi-context-category" data-category={k}>
            <h4>{props.read(`siZhu.category.${k}`)}</h4>
            <ul>{items.map((item) => <li key={item}>{item}</li>)}</ul>
          </div>
        );
      })}
      <p>
        <strong>{t('analysis.bodyProjection')}</strong> {props.read(`siZhu.${p}BodyExplain`)}
      </p>
      <p>
        <strong>{t('analysis.lifeStage')}</strong> {props.read(`siZhu.stage.${p}`)}
      </p>
    </div>
  );
}

// Parameters -----------------------------------------------------------------

const SWITCHES: readonly { key: keyof BaziChartSettings; label: string; session?: boolean }[] = [
  { key: 'isMangPai', label: 'parameters.mangPai' },
  { key: 'showTmsZhu', label: 'parameters.tms' },
  { key: 'showShenSha', label: 'parameters.shenSha' },
  { key: 'showLiuShi', label: 'parameters.liuShi' },
  { key: 'lateZiSect', label: 'parameters.lateZi' },
  { key: 'reverseZhuOrder', label: 'parameters.reverse' },
  { key: 'forceSouthHemisphere', label: 'parameters.south', session: true },
];

function ParametersTab(props: {
  record: BaziChartRecord;
  settings: BaziChartSettings;
  onSettings: (change: Partial<BaziChartSettings>) => void;
  onEdit: () => void;
}) {
  const { t, i18n } = useTranslation('desktop');
  const record = shownRecord(props.record, props.settings);
  const lunar = useLunarDateLabel(record);
  const rows: [string, string][] = [
    ['parameters.solar', displayBirthDate(record)],
    ['parameters.lunar', lunar],
    ['parameters.place', record.birthPlace],
    [
      'parameters.timeStandard',
      t(record.isSolarTime ? 'parameters.timeStandardValue' : record.isDST ? 'parameters.timeStandardDst' : 'parameters.timeStandardStandard'),
    ],
  ];
  if (record.isSolarTime) {
    rows.push([
      'parameters.coordinates',
      record.birthLongitude === null
        ? t('parameters.notSet')
        : `${record.birthLongitude.toFixed(4)}, ${(record.birthLatitude ?? 0).toFixed(4)}`,
    ]);
  }
  if (record.isUnknownTime) rows.push(['parameters.unknownHour', t('parameters.yes')]);
  rows.push(['parameters.lateRat', t(props.settings.lateZiSect ? 'parameters.lateRatNextDay' : 'parameters.lateRatValue')]);
  rows.push(['parameters.version', t('parameters.versionValue')]);
  return (
    <div className="bazi-parameters">
      <p className="bazi-callout">{t('parameters.callout')}</p>
      <dl className="bazi-parameter-rows">
        {rows.map(([key, value]) => (
          <div key={key} data-row={key}>
            <dt>{t(key)}</dt>
            <dd>{value}</dd>
          </div>
        ))}
      </dl>
      <p className="bazi-eyebrow">{t('parameters.liveEyebrow').toLocaleUpperCase(i18n.language)}</p>
      <h3>{t('parameters.liveTitle')}</h3>
      <p className="bazi-detail">{t('parameters.liveHint')}</p>
      <ul className="bazi-switches">
        {SWITCHES.map((s) => (
          <li key={s.key}>
            <label>
              <input
                type="checkbox"
                role="switch"
                data-setting={s.key}
                checked={props.settings[s.key]}
                disabled={s.key === 'lateZiSect' && record.isUnknownTime}
                onChange={() => props.onSettings({ [s.key]: !props.settings[s.key] })}
              />
              <span>{t(s.label)}</span>
              <small className="bazi-scope">{t(s.session ? 'parameters.scopeSession' : 'parameters.scopeGlobal')}</small>
            </label>
            <p className="bazi-detail">{t(`${s.label}Desc`)}</p>
          </li>
        ))}
      </ul>
      <button type="button" className="bazi-parameters-edit" onClick={props.onEdit}>
        {t('parameters.edit')}
      </button>
    </div>
  );
}
