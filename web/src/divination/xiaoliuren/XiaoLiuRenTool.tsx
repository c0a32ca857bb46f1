// The xiao liu ren tool: cast by a three-digit heart number or by the lunar
// moment, show the palace grid, the three steps and the reading of the chosen
// step, and keep the cast in the cloud archive with its AI report. All state
// lives in this component and ends when it unmounts.
import { useMemo, useState, type CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';
import { SafeRichText, type WorkspaceProps } from '../../base';
import {
  XIAO_LIU_REN_PALACES,
  castInstantOf,
  castWallClockOf,
  castXiaoLiuRenByHeartNumber,
  castXiaoLiuRenByTime,
  divinationCalendar,
  wallClockOf,
  xiaoLiuRenFromRecord,
  xiaoLiuRenResultText,
  type XiaoLiuRenCast,
} from '../../engine/divination';
import {
  CastButton,
  CategorySelect,
  CloudPanel,
  DateTimeField,
  HistoryEntryButton,
  MatterField,
  MethodSwitch,
  deleteXiaoLiuRenRecord,
  formatDateTime,
  generateXiaoLiuRenReport,
  getXiaoLiuRenRecord,
  isCastableDate,
  listXiaoLiuRenRecords,
  parseCastDateTime,
  castTimeError,
  castTimeRange,
  saveXiaoLiuRenRecord,
  toDateTimeInputValue,
  useRecordTool,
  type XiaoLiuRenRecordData,
  type XiaoLiuRenSaveInput,
} from '../shared';
import { elementStyle } from '../../base/styles/elementColours';
import './xiaoliuren.css';

export type XiaoLiuRenMethod = 'time' | 'heart';

const METHOD_CODES: Record<XiaoLiuRenMethod, number> = { heart: 1, time: 2 };
const STEP_KEYS = ['workshop.xiaoliu.step1', 'workshop.xiaoliu.step2', 'workshop.xiaoliu.step3'];
const FINAL_STEP = 2;

export interface XiaoLiuRenForm {
  category: string;
  matter: string;
  dateTime: string;
  method: XiaoLiuRenMethod;
  heartNumber: string;
}

const HEART_NUMBER = /^[1-9]{3}$/;

/** What the heart number field keeps of a typed or pasted text: the digits 1..9, at most three. */
export function cleanHeartNumber(text: string): string {
  return text.replace(/[^1-9]/g, '').slice(0, 3);
}

/**
 * The localisation key of the first failed form check, or nothing when the
 * form can be cast. A casting time the calendar cannot place counts as no
 * valid time, so the engines never meet it.
 */
export function xiaoLiuRenFormError(form: XiaoLiuRenForm): string | null {
  if (form.category === '') return 'xiaoliuren:basic.categoryEmpty';
  if (form.matter.trim() === '') return 'workshop.validation.matter';
  const time = castTimeError(form.dateTime, 'china');
  if (time) return time;
  if (form.method === 'heart' && !HEART_NUMBER.test(form.heartNumber)) return 'xiaoliuren:basic.heartNumberEmptyTip';
  return null;
}

/** The cast of a form that passed its checks. */
export function castXiaoLiuRenForm(form: XiaoLiuRenForm, date: Date): XiaoLiuRenCast {
  return form.method === 'heart' ? castXiaoLiuRenByHeartNumber(form.heartNumber) : castXiaoLiuRenByTime(date);
}

/** The record the archive stores for a cast made at `date`. */
export function xiaoLiuRenSaveInput(form: XiaoLiuRenForm, cast: XiaoLiuRenCast, date: Date): XiaoLiuRenSaveInput {
  const hourBranch = divinationCalendar.lunar(wallClockOf(date)).timeZhi;
  return {
    categoryKey: form.category,
    heartNumber: form.method === 'heart' ? Number(form.heartNumber) : null,
    matter: form.matter.trim(),
    method: METHOD_CODES[form.method],
    qikeTime: castInstantOf(date) ?? date.toISOString(),
    result: xiaoLiuRenResultText(cast, hourBranch),
  };
}

/** The lunar line under the casting time: year stem-branch · month · day · hour branch. */
function lunarLine(date: Date, hourUnit: string): string | null {
  if (!isCastableDate(date, 'china')) return null;
  const lunar = divinationCalendar.lunar(wallClockOf(date));
  return [lunar.yearGanZhi, lunar.monthInChinese, lunar.dayInChinese, `${lunar.timeZhi}${hourUnit}`].join(' · ');
}

export function XiaoLiuRenTool({ onNotify }: WorkspaceProps) {
  const { t, i18n } = useTranslation(['desktop', 'xiaoliuren']);
  const language = i18n.language;
  const toolName = t('workshop.tool.xiaoliuren.title');

  const [category, setCategory] = useState('');
  const [matter, setMatter] = useState('');
  const [dateTime, setDateTime] = useState(() => toDateTimeInputValue());
  const [heartNumber, setHeartNumber] = useState('');
  const [method, setMethod] = useState<XiaoLiuRenMethod>('time');
  const [cast, setCast] = useState<XiaoLiuRenCast | null>(null);
  const [step, setStep] = useState(FINAL_STEP);

  const form: XiaoLiuRenForm = { category, matter, dateTime, method, heartNumber };

  const cloud = useRecordTool<XiaoLiuRenRecordData>({
    commands: {
      deleteRecord: deleteXiaoLiuRenRecord,
      generateReport: generateXiaoLiuRenReport,
      getRecord: getXiaoLiuRenRecord,
      getReport: getXiaoLiuRenRecord,
      listRecords: listXiaoLiuRenRecords,
    },
    locale: language,
    onNotify,
    toolName,
    readyToSave: () => cast !== null && category !== '',
    saveCurrent: () => {
      const date = parseCastDateTime(dateTime, 'china');
      return cast && date ? saveXiaoLiuRenRecord(xiaoLiuRenSaveInput(form, cast, date), language) : null;
    },
    showRecord: (answer) => {
      const restored = xiaoLiuRenFromRecord(answer);
      if (!restored) throw new Error(t('workshop.cloud.legacyChartUnavailable'));
      setCategory(answer.categoryKey || 'other');
      setDateTime(castWallClockOf(answer.qikeTime) ?? toDateTimeInputValue(new Date(answer.qikeTime)));
      setHeartNumber(answer.heartNumber == null ? '' : String(answer.heartNumber));
      setMatter(answer.matter);
      setMethod(answer.method === 1 ? 'heart' : 'time');
      setCast(restored);
      setStep(FINAL_STEP);
    },
  });
  const { setRecord, setView } = cloud;

  const keepCast = () => setRecord(null);
  const dropCast = () => {
    setRecord(null);
    setCast(null);
  };

  const onCast = () => {
    const failed = xiaoLiuRenFormError(form);
    const date = parseCastDateTime(dateTime, 'china');
    if (failed || !date) {
      onNotify(t(failed ?? 'workshop.validation.dateTime', castTimeRange('china')));
      return;
    }
    setCast(castXiaoLiuRenForm(form, date));
    setRecord(null);
    setStep(FINAL_STEP);
    setView('chart');
    onNotify(t('workshop.calculated'));
  };

  const stateName = (state: string) => t(`xiaoliuren:basic.${state}`);
  const historyTitle = (entry: XiaoLiuRenRecordData) => {
    const restored = xiaoLiuRenFromRecord(entry);
    return restored ? stateName(restored[FINAL_STEP]!) : entry.result;
  };
  const historySubtitle = (entry: XiaoLiuRenRecordData) =>
    `${formatDateTime(castWallClockOf(entry.qikeTime) ?? entry.qikeTime, language)} · ${t(`xiaoliuren:result.method.${entry.method}`)}`;

  const shownDate = useMemo(() => parseCastDateTime(dateTime, 'china') ?? new Date(), [dateTime]);
  const final = cast?.[FINAL_STEP] ?? null;
  const selected = cast?.[step] ?? final;

  return (
    <div className="workshop-tool-layout xiaoliu-tool">
      <section className="workshop-form-card" aria-labelledby="xiaoliu-form-title">
        <header>
          <p className="workshop-eyebrow">{t('workshop.localEngine')}</p>
          <h2 id="xiaoliu-form-title">{toolName}</h2>
        </header>
        <CategorySelect
          namespace="xiaoliuren"
          value={category}
          onChange={(value) => {
            setCategory(value);
            keepCast();
          }}
        />
        <MethodSwitch<XiaoLiuRenMethod>
          active={method}
          methods={[
            { id: 'time', label: t('xiaoliuren:result.method.2') },
            { id: 'heart', label: t('xiaoliuren:result.method.1') },
          ]}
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
        {method === 'heart' ? (
          <div className="xiaoliu-heart">
            <label className="workshop-field">
              <span className="workshop-field-label">{t('xiaoliuren:basic.heartNumber')}</span>
              <input
                type="text"
                inputMode="numeric"
                value={heartNumber}
                placeholder={t('xiaoliuren:basic.heartNumberEmpty')}
                onChange={(event) => {
                  setHeartNumber(cleanHeartNumber(event.target.value));
                  dropCast();
                }}
              />
            </label>
            <button
              type="button"
              className="workshop-secondary-button"
              onClick={() => {
                setHeartNumber(Array.from({ length: 3 }, () => Math.floor(Math.random() * 9) + 1).join(''));
                dropCast();
              }}
            >
              {t('xiaoliuren:basic.randomGenerate')}
            </button>
          </div>
        ) : null}
        <DateTimeField
          value={dateTime}
          onChange={(value) => {
            setDateTime(value);
            dropCast();
          }}
        />
        <CastButton label={t('xiaoliuren:basic.startCourse')} onClick={onCast} />
        <HistoryEntryButton {...cloud.historyEntry} />
      </section>
      <CloudPanel<XiaoLiuRenRecordData>
        {...cloud.panel}
        icon="clock"
        hasCast={cast !== null}
        toolBusy={cloud.busy}
        getSubtitle={historySubtitle}
        getSymbol={() => '六'}
        getTitle={historyTitle}
        reportType="xiaoliuren"
        symbol="六"
        castingTime={cloud.record ? formatDateTime(castWallClockOf(cloud.record.qikeTime) ?? cloud.record.qikeTime, language) : ''}
        heading={
          final ? (
            <>
              <p className="workshop-eyebrow">{t('xiaoliuren:basic.result')}</p>
              <h2 className="xiaoliu-final">{stateName(final)}</h2>
            </>
          ) : null
        }
      >
        {cast && final && selected ? (
          <div className="xiaoliu-result">
            <div className="xiaoliu-palace-grid">
              {XIAO_LIU_REN_PALACES.map((palace) => (
                <div
                  key={palace.result}
                  className="xiaoliu-palace"
                  data-element={palace.element}
                  style={elementStyle(palace.element) as CSSProperties}
                  data-state={palace.result}
                  data-result={palace.result === final ? 'final' : undefined}
                >
                  <strong className="xiaoliu-palace-active">{t(`xiaoliuren:basic.${palace.activePalace}`)}</strong>
                  <small>
                    {t('xiaoliuren:basic.orderNumber')} {palace.order}
                  </small>
                  <span className="xiaoliu-palace-state">{stateName(palace.result)}</span>
                  <small>
                    {t('xiaoliuren:basic.positionNumber')} {palace.position}
                  </small>
                  <span className="xiaoliu-palace-static">{t(`xiaoliuren:basic.${palace.staticPalace}`)}</span>
                </div>
              ))}
            </div>
            <dl className="xiaoliu-facts">
              <div>
                <dt>{t('xiaoliuren:basic.method')}</dt>
                <dd>{t(`xiaoliuren:result.method.${METHOD_CODES[method]}`)}</dd>
              </div>
              <div>
                <dt>{t('xiaoliuren:basic.matter')}</dt>
                <dd>{matter}</dd>
              </div>
              <div>
                <dt>{t('xiaoliuren:basic.category')}</dt>
                <dd>{category ? t(`xiaoliuren:category.${category}`) : '—'}</dd>
              </div>
              <div>
                <dt>{t('xiaoliuren:basic.dateTime')}</dt>
                <dd>
                  {new Intl.DateTimeFormat(language, { dateStyle: 'medium', timeStyle: 'short' }).format(shownDate)}
                  <small className="xiaoliu-lunar">{lunarLine(shownDate, t('xiaoliuren:basic.timeUnit'))}</small>
                </dd>
              </div>
              <div className="xiaoliu-fact-result">
                <dt>{t('xiaoliuren:basic.result')}</dt>
                <dd>{cast.map(stateName).join(' / ')}</dd>
              </div>
            </dl>
            <div className="xiaoliu-path">
              {cast.map((state, index) => (
                <button
                  key={index}
                  type="button"
                  className={index === FINAL_STEP ? 'active' : undefined}
                  aria-pressed={index === step}
                  onClick={() => setStep(index)}
                >
                  <small>{t(STEP_KEYS[index]!)}</small>
                  <strong>{stateName(state)}</strong>
                  <span className="xiaoliu-step-number">{`0${index + 1}`}</span>
                </button>
              ))}
            </div>
            <section className="divination-reading">
              <h3>{t('xiaoliuren:basic.analysisDetail')}</h3>
              <SafeRichText content={t(`xiaoliuren:result.${selected}`)} />
            </section>
          </div>
        ) : null}
      </CloudPanel>
    </div>
  );
}

export default XiaoLiuRenTool;
