// The meihua tool: cast by time, by two numbers or by hand, reveal the cast
// after a short ceremony, show its five hexagrams and the body-use relation,
// and keep it in the cloud archive with its AI report. All state lives in this
// component and ends when it unmounts.
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { WorkspaceProps } from '../../base';
import {
  BODY_USE_READING_KEYS,
  MEIHUA_RELATION_LABEL_KEYS,
  TRIGRAM_KEYS,
  buildMeihuaReading,
  castInstantOf,
  castMeihuaByNumbers,
  castMeihuaByTime,
  castMeihuaManually,
  castWallClockOf,
  divinationCalendar,
  meihuaElementRelation,
  meihuaHourNumber,
  readingFromMeihuaRecord,
  type LocalizedHexagram,
  type LocalizedTrigram,
  type MeihuaReading,
} from '../../engine/divination';
import { ICHING_LOOKUP, localizeTrigram, trigramsOfHexagram } from '../iching';
import { CastCeremony } from '../liuyao/CastCeremony';
import {
  CastButton,
  CategorySelect,
  CloudPanel,
  DateTimeField,
  HistoryEntryButton,
  MatterField,
  MethodSwitch,
  SettingToggle,
  deleteMeihuaRecord,
  formatDateTime,
  generateMeihuaReport,
  getMeihuaRecord,
  listMeihuaRecords,
  parseCastDateTime,
  castTimeError,
  castTimeRange,
  saveMeihuaRecord,
  toDateTimeInputValue,
  useRecordTool,
  useReveal,
  type MeihuaRecordData,
  type MeihuaSaveInput,
} from '../shared';
import './meihua.css';

export type MeihuaMethod = 'time' | 'number' | 'manual';
export type MeihuaTab = 'benGua' | 'huGua' | 'bianGua' | 'zongGua' | 'cuoGua';

export const MEIHUA_REVEAL_MS = 700;
const METHOD_CODES: Record<MeihuaMethod, number> = { time: 1, number: 2, manual: 3 };
const METHODS: readonly MeihuaMethod[] = ['time', 'number', 'manual'];
const YAO_KEYS = ['first', 'second', 'third', 'fourth', 'fifth', 'sixth'];

/** The hexagram tabs in display order, with the reading field each shows. */
export const MEIHUA_TABS: readonly { id: MeihuaTab; field: 'base' | 'mutual' | 'changed' | 'inverse' | 'complement' }[] = [
  { id: 'benGua', field: 'base' },
  { id: 'huGua', field: 'mutual' },
  { id: 'bianGua', field: 'changed' },
  { id: 'zongGua', field: 'inverse' },
  { id: 'cuoGua', field: 'complement' },
];

export interface MeihuaForm {
  category: string;
  matter: string;
  dateTime: string;
  method: MeihuaMethod;
  numbers: readonly [string, string];
  useTimeForYao: boolean;
  upperGua: string;
  lowerGua: string;
  movingYao: number;
}

/** A number field's text as the tool reads it: an integer from 1 to 999 (empty reads as 0). */
export function isMeihuaNumber(text: string): boolean {
  const value = Number(text);
  return Number.isInteger(value) && value >= 1 && value <= 999;
}

/**
 * The localisation key of the first failed form check, or nothing when the
 * form can be cast. A casting time the calendar cannot place counts as no
 * valid time, so the engines never meet it.
 */
export function meihuaFormError(form: MeihuaForm): string | null {
  if (form.category === '') return 'meihua:basic.categoryEmpty';
  if (form.matter.trim() === '') return 'workshop.validation.matter';
  const time = castTimeError(form.dateTime, 'china');
  if (time) return time;
  if (form.method === 'number' && !form.numbers.every(isMeihuaNumber)) return 'meihua:basic.numberEmptyTip';
  return null;
}

/** The cast of a form that passed its checks, with names in `language`. */
export function castMeihuaForm(form: MeihuaForm, date: Date, language: string): MeihuaReading {
  switch (form.method) {
    case 'number':
      return castMeihuaByNumbers(
        Number(form.numbers[0]),
        Number(form.numbers[1]),
        language,
        form.useTimeForYao ? meihuaHourNumber(date) : 0,
        ICHING_LOOKUP,
      );
    case 'manual':
      return castMeihuaManually(form.upperGua, form.lowerGua, form.movingYao, language, ICHING_LOOKUP);
    default:
      return castMeihuaByTime(date, language, divinationCalendar, ICHING_LOOKUP);
  }
}

/** The record the archive stores for a cast made at `date`. */
export function meihuaSaveInput(form: MeihuaForm, reading: MeihuaReading, date: Date): MeihuaSaveInput {
  const manual = form.method === 'manual';
  const number = form.method === 'number';
  return {
    categoryKey: form.category,
    lowerGua: manual ? form.lowerGua : null,
    matter: form.matter.trim(),
    method: METHOD_CODES[form.method],
    movingYao: manual ? form.movingYao : null,
    number1: number ? Number(form.numbers[0]) : null,
    number2: number ? Number(form.numbers[1]) : null,
    qikeTime: castInstantOf(date) ?? date.toISOString(),
    result: `${reading.base.name} → ${reading.changed.name}`,
    upperGua: manual ? form.upperGua : null,
    useTimeForYao: number && form.useTimeForYao,
  };
}

function methodOfCode(code: number): MeihuaMethod {
  return code === 1 ? 'time' : code === 2 ? 'number' : 'manual';
}

/** A small six-bar figure of a binary, top line first; decoration only. */
export function MeihuaMiniLines({ binary }: { binary: string }) {
  return (
    <span className="meihua-mini-lines" aria-hidden="true">
      {binary.split('').map((character, index) => (
        <span key={index} className={character === '1' ? 'is-yang' : 'is-yin'}>
          <i />
          <i />
        </span>
      ))}
    </span>
  );
}

export function MeihuaTool({ onNotify }: WorkspaceProps) {
  const { t, i18n } = useTranslation(['desktop', 'meihua', 'liuyao', 'common']);
  const language = i18n.language;
  const toolName = t('workshop.tool.meihua.title');

  const [category, setCategory] = useState('');
  const [matter, setMatter] = useState('');
  const [dateTime, setDateTime] = useState(() => toDateTimeInputValue());
  const [method, setMethod] = useState<MeihuaMethod>('time');
  const [numbers, setNumbers] = useState<readonly [string, string]>(['', '']);
  const [useTimeForYao, setUseTimeForYao] = useState(false);
  const [upperGua, setUpperGua] = useState('qian');
  const [lowerGua, setLowerGua] = useState('kun');
  const [movingYao, setMovingYao] = useState(1);
  const [tab, setTab] = useState<MeihuaTab>('benGua');
  const reveal = useReveal<MeihuaReading>();
  // The cast is its two trigrams and moving line; its names and texts follow
  // the interface language, so a cast stays readable after a language switch.
  const reading = useMemo(
    () =>
      reveal.result &&
      buildMeihuaReading(reveal.result.upper.key, reveal.result.lower.key, reveal.result.movingLine, language, ICHING_LOOKUP),
    [reveal.result, language],
  );

  const form: MeihuaForm = { category, matter, dateTime, method, numbers, useTimeForYao, upperGua, lowerGua, movingYao };

  // A different base hexagram starts again on the first tab.
  const baseBinary = reading?.base.binary ?? null;
  useEffect(() => setTab('benGua'), [baseBinary]);

  const cloud = useRecordTool<MeihuaRecordData>({
    commands: {
      deleteRecord: deleteMeihuaRecord,
      generateReport: generateMeihuaReport,
      getRecord: getMeihuaRecord,
      getReport: getMeihuaRecord,
      listRecords: listMeihuaRecords,
    },
    locale: language,
    onNotify,
    toolName,
    readyToSave: () => reading !== null && category !== '',
    saveCurrent: () => {
      const date = parseCastDateTime(dateTime, 'china');
      return reading && date ? saveMeihuaRecord(meihuaSaveInput(form, reading, date), language) : null;
    },
    showRecord: (answer) => {
      const restored = readingFromMeihuaRecord(answer, language, divinationCalendar, ICHING_LOOKUP);
      if (!restored) throw new Error(t('workshop.cloud.legacyChartUnavailable'));
      setCategory(answer.categoryKey || 'other');
      setDateTime(castWallClockOf(answer.qikeTime) ?? toDateTimeInputValue(new Date(answer.qikeTime)));
      setUpperGua(answer.upperGua || 'qian');
      setLowerGua(answer.lowerGua || 'kun');
      setMatter(answer.matter);
      setMethod(methodOfCode(answer.method));
      setMovingYao(answer.movingYao ?? 1);
      setNumbers([answer.number1 == null ? '' : String(answer.number1), answer.number2 == null ? '' : String(answer.number2)]);
      setUseTimeForYao(answer.useTimeForYao);
      reveal.setResult(restored);
      setTab('benGua');
    },
  });
  const { setRecord, setView } = cloud;

  const keepCast = () => setRecord(null);
  const dropCast = () => {
    setRecord(null);
    reveal.setResult(null);
  };

  const onCast = () => {
    const failed = meihuaFormError(form);
    const date = parseCastDateTime(dateTime, 'china');
    if (failed || !date) {
      onNotify(t(failed ?? 'workshop.validation.dateTime', castTimeRange('china')));
      return;
    }
    const next = castMeihuaForm(form, date, language);
    setRecord(null);
    setView('chart');
    setTab('benGua');
    reveal.reveal(next, MEIHUA_REVEAL_MS, () => onNotify(t('workshop.calculated')));
  };

  const historyReading = (entry: MeihuaRecordData) =>
    readingFromMeihuaRecord(entry, language, divinationCalendar, ICHING_LOOKUP);

  const elementText = (element: string) =>
    t(`common:report.${element.toLowerCase()}`, { defaultValue: element });
  const relationText = (a: string, b: string) => t(MEIHUA_RELATION_LABEL_KEYS[meihuaElementRelation(a, b)]);
  const yaoText = (line: number) => t(`liuyao:yao.${YAO_KEYS[line - 1]}`);

  return (
    <div className="workshop-tool-layout meihua-tool">
      <section className="workshop-form-card" aria-labelledby="meihua-form-title">
        <header>
          <p className="workshop-eyebrow">{t('workshop.mobileRules')}</p>
          <h2 id="meihua-form-title">{t('meihua:title')}</h2>
        </header>
        <CategorySelect
          namespace="meihua"
          value={category}
          onChange={(value) => {
            setCategory(value);
            keepCast();
          }}
        />
        <MethodSwitch<MeihuaMethod>
          active={method}
          methods={METHODS.map((id) => ({ id, label: t(`meihua:result.method.${METHOD_CODES[id]}`) }))}
          onChange={(id) => {
            setMethod(id);
            dropCast();
          }}
        />
        <MatterField
          matter={matter}
          onChange={(value) => {
            setMatter(value);
            keepCast();
          }}
        />
        <DateTimeField
          value={dateTime}
          onChange={(value) => {
            setDateTime(value);
            dropCast();
          }}
        />
        {method === 'number' ? (
          <>
            <div className="meihua-numbers">
              {(['number1', 'number2'] as const).map((key, index) => (
                <label key={key} className="workshop-field">
                  <span className="workshop-field-label">{t(`meihua:basic.${key}`)}</span>
                  <input
                    type="number"
                    min={1}
                    max={999}
                    value={numbers[index]}
                    onChange={(event) => {
                      const next: [string, string] = [numbers[0], numbers[1]];
                      next[index] = event.target.value;
                      setNumbers(next);
                      dropCast();
                    }}
                  />
                </label>
              ))}
            </div>
            <SettingToggle
              checked={useTimeForYao}
              label={t('meihua:basic.useTimeForYao')}
              onChange={(checked) => {
                setUseTimeForYao(checked);
                dropCast();
              }}
            />
          </>
        ) : null}
        {method === 'manual' ? (
          <>
            {(
              [
                ['upperGua', upperGua, setUpperGua],
                ['lowerGua', lowerGua, setLowerGua],
              ] as const
            ).map(([key, value, set]) => (
              <label key={key} className="workshop-field">
                <span className="workshop-field-label">{t(`meihua:basic.${key}`)}</span>
                <select
                  value={value}
                  onChange={(event) => {
                    set(event.target.value);
                    dropCast();
                  }}
                >
                  {TRIGRAM_KEYS.map((trigram) => {
                    const shown = localizeTrigram(trigram, language);
                    return (
                      <option key={trigram} value={trigram}>
                        {`${shown.symbol} ${shown.name}`}
                      </option>
                    );
                  })}
                </select>
              </label>
            ))}
            <label className="workshop-field">
              <span className="workshop-field-label">{t('meihua:basic.movingYao')}</span>
              <select
                value={movingYao}
                onChange={(event) => {
                  setMovingYao(Number(event.target.value));
                  dropCast();
                }}
              >
                {YAO_KEYS.map((key, index) => (
                  <option key={key} value={index + 1}>
                    {t(`liuyao:yao.${key}`)}
                  </option>
                ))}
              </select>
            </label>
          </>
        ) : null}
        <CastButton busy={reveal.revealing} label={t('meihua:basic.startCourse')} onClick={onCast} />
        <HistoryEntryButton {...cloud.historyEntry} />
      </section>
      <CloudPanel<MeihuaRecordData>
        {...cloud.panel}
        icon="sparkles"
        hasCast={reading !== null || reveal.revealing}
        toolBusy={reveal.revealing ? 'cast' : cloud.busy}
        getSubtitle={(entry) =>
          `${formatDateTime(castWallClockOf(entry.qikeTime) ?? entry.qikeTime, language)} · ${t(`meihua:result.method.${entry.method}`)}`
        }
        getSymbol={(entry) => historyReading(entry)?.base.symbol || '梅'}
        getTitle={(entry) => historyReading(entry)?.base.name || entry.result}
        reportType="meihua"
        symbol="梅"
        castingTime={cloud.record ? formatDateTime(castWallClockOf(cloud.record.qikeTime) ?? cloud.record.qikeTime, language) : ''}
        heading={
          reading && !reveal.revealing ? (
            <>
              <p className="workshop-eyebrow">{t('meihua:result.title')}</p>
              <h2 className="meihua-title">{reading.base.name}</h2>
            </>
          ) : null
        }
      >
        {reveal.revealing ? (
          <CastCeremony variant="meihua" onSkip={reveal.finish} />
        ) : reading ? (
          <MeihuaCastView
            reading={reading}
            form={form}
            language={language}
            tab={tab}
            onTab={setTab}
            elementText={elementText}
            relationText={relationText}
            yaoText={yaoText}
          />
        ) : null}
      </CloudPanel>
    </div>
  );
}

interface MeihuaCastViewProps {
  reading: MeihuaReading;
  form: MeihuaForm;
  language: string;
  tab: MeihuaTab;
  onTab: (tab: MeihuaTab) => void;
  elementText: (element: string) => string;
  relationText: (a: string, b: string) => string;
  yaoText: (line: number) => string;
}

function MeihuaCastView({ reading, form, language, tab, onTab, elementText, relationText, yaoText }: MeihuaCastViewProps) {
  const { t } = useTranslation(['desktop', 'meihua', 'liuyao', 'common']);
  const shownDate = parseCastDateTime(form.dateTime, 'china') ?? new Date();
  const selected = MEIHUA_TABS.find((entry) => entry.id === tab) ?? MEIHUA_TABS[0]!;
  const hexagram: LocalizedHexagram = reading[selected.field];
  const { body, use } = reading;
  const trigramLine = (trigram: LocalizedTrigram) => ({ gua: trigram.name, wuxing: elementText(trigram.element) });
  const movingLineText = reading.base.lines[reading.movingLine - 1];

  const derived = (key: 'huGua' | 'bianGua', derivedHexagram: LocalizedHexagram) => {
    const trigrams = trigramsOfHexagram(derivedHexagram, language);
    const atBody = reading.bodyPosition === 'upper' ? trigrams.upper : trigrams.lower;
    const atUse = reading.bodyPosition === 'upper' ? trigrams.lower : trigrams.upper;
    return (
      <div className="meihua-derived" data-hexagram={key}>
        <h4>{t(`meihua:result.relations.${key}`, { hexagram: derivedHexagram.name })}</h4>
        <p>
          <span>{t('meihua:result.relations.tiGuaRelation')}</span>{' '}
          {`${elementText(body.element)} → ${elementText(atBody.element)} ${relationText(body.element, atBody.element)}`}
        </p>
        <p>
          <span>{t('meihua:result.relations.yongGuaRelation')}</span>{' '}
          {`${elementText(use.element)} → ${elementText(atUse.element)} ${relationText(use.element, atUse.element)}`}
        </p>
      </div>
    );
  };

  return (
    <div className="meihua-result">
      <dl className="meihua-facts">
        <div>
          <dt>{t('meihua:result.fields.category')}</dt>
          <dd>{form.category ? t(`meihua:category.${form.category}`) : '—'}</dd>
        </div>
        <div>
          <dt>{t('meihua:result.fields.method')}</dt>
          <dd>{t(`meihua:result.method.${METHOD_CODES[form.method]}`)}</dd>
        </div>
        <div>
          <dt>{t('meihua:result.fields.matter')}</dt>
          <dd>{form.matter}</dd>
        </div>
        <div>
          <dt>{t('meihua:result.fields.divinationTime')}</dt>
          <dd>{new Intl.DateTimeFormat(language, { dateStyle: 'medium', timeStyle: 'short' }).format(shownDate)}</dd>
        </div>
      </dl>

      <div className="meihua-tabs">
        {MEIHUA_TABS.map((entry) => {
          const shown = reading[entry.field];
          return (
            <button
              key={entry.id}
              type="button"
              className={entry.id === 'benGua' ? 'meihua-tab is-primary' : 'meihua-tab'}
              data-tab={entry.id}
              aria-pressed={entry.id === tab}
              onClick={() => onTab(entry.id)}
            >
              <small>{t(`meihua:result.hexagrams.${entry.id}`)}</small>
              <span className="meihua-tab-symbol">{shown.symbol}</span>
              <strong>{shown.name}</strong>
              <MeihuaMiniLines binary={shown.binary} />
              {entry.id === 'benGua' ? (
                <em>{t('workshop.meihua.bodyUseSummary', { body: body.name, use: use.name })}</em>
              ) : null}
            </button>
          );
        })}
      </div>

      <section className="meihua-relations">
        <header>
          <h3>{t('meihua:result.relations.benGua', { hexagram: reading.base.name })}</h3>
          <small>{t('meihua:result.sections.fiveElements')}</small>
        </header>
        <div className="meihua-base-trigrams">
          {(
            [
              ['upper', reading.upper],
              ['lower', reading.lower],
            ] as const
          ).map(([position, trigram]) => (
            <p key={position} data-position={position}>
              {t(`meihua:result.relations.${position}Gua`, trigramLine(trigram))}{' '}
              <span className="meihua-tag">
                {t(reading.bodyPosition === position ? 'meihua:result.texts.ti' : 'meihua:result.texts.yong')}
              </span>
            </p>
          ))}
        </div>
        {derived('huGua', reading.mutual)}
        {derived('bianGua', reading.changed)}
        <p className="meihua-body-use">
          <span>{t('meihua:result.relations.tiGua', trigramLine(body))}</span>
          <strong>{relationText(body.element, use.element)}</strong>
          <span>{t('meihua:result.relations.yongGua', trigramLine(use))}</span>
        </p>
      </section>

      <dl className="meihua-summary">
        <div>
          <dt>{t('meihua:result.hexagrams.tiGua')}</dt>
          <dd>{`${body.symbol} ${body.name}`}</dd>
        </div>
        <div>
          <dt>{t('meihua:result.hexagrams.yongGua')}</dt>
          <dd>{`${use.symbol} ${use.name}`}</dd>
        </div>
        <div>
          <dt>{t('meihua:basic.movingYao')}</dt>
          <dd>{yaoText(reading.movingLine)}</dd>
        </div>
      </dl>

      <section className="meihua-reading">
        <h3>{t('meihua:result.sections.fiveElements')}</h3>
        <p data-reading="five-elements">
          {t(`meihua:result.wuxingRelations.${BODY_USE_READING_KEYS[reading.relation] ?? 'unknown'}`)}
        </p>
        <h3>{`${t(`meihua:result.hexagrams.${selected.id}`)} · ${t('meihua:result.texts.guaci')}`}</h3>
        <p data-reading="judgement">{hexagram.judgement || hexagram.image || '—'}</p>
        {selected.id === 'benGua' ? (
          <p data-reading="moving-line">
            <strong>{t('meihua:result.texts.yaoText', { yao: reading.movingLine })}</strong>{' '}
            {movingLineText?.text || movingLineText?.plainText || '—'}
          </p>
        ) : null}
      </section>
    </div>
  );
}

export default MeihuaTool;
