// What the qimen form turns into: the purpose word of a category, the checks
// before a cast, the engine's input and the record a save sends. No React
// here, so the tool and its tests share one reading of the form.
import type { QimenInput, QimenPan } from '../../engine/divination/qimen/engine';
import { castTimeError, type QimenSaveInput } from '../shared';

/** The category ids in the select's order, each with the purpose word the engine and the record use. */
export const QIMEN_PURPOSES = [
  ['findPerson', '失物'],
  ['wealth', '财运'],
  ['findObject', '失物'],
  ['health', '健康'],
  ['lawsuit', '事业'],
  ['travel', '出行'],
  ['loveMarriage', '婚姻'],
  ['partnership', '事业'],
  ['career', '事业'],
  ['premonition', '综合'],
  ['studyExam', '学业'],
  ['investment', '财运'],
  ['homeProperty', '综合'],
  ['other', '综合'],
] as const;

export const QIMEN_CATEGORY_IDS: readonly string[] = QIMEN_PURPOSES.map(([id]) => id);

const PURPOSE_BY_ID = new Map<string, string>(QIMEN_PURPOSES);

/** The purpose word of a category id; an id the table does not know reads as 综合. */
export function qimenPurpose(categoryId: string | null | undefined): string {
  return PURPOSE_BY_ID.get(categoryId ?? '') ?? '综合';
}

export type DingJuMethod = 'chaibu' | 'zhirun';

/** The five charting settings, as the desktop preferences keep them. */
export interface QimenSettings {
  dingJuMethod: DingJuMethod;
  showAnGan: boolean;
  trueSolarCity: string;
  trueSolarEnabled: boolean;
  trueSolarLongitude: number | null;
}

export const DEFAULT_QIMEN_SETTINGS: QimenSettings = {
  dingJuMethod: 'chaibu',
  showAnGan: false,
  trueSolarCity: '',
  trueSolarEnabled: false,
  trueSolarLongitude: null,
};

export function normalizeDingJuMethod(value: unknown): DingJuMethod {
  return value === 'zhirun' ? 'zhirun' : 'chaibu';
}

export function normalizeLongitude(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) && value >= -180 && value <= 180 ? value : null;
}

export interface QimenFormInput {
  category: string;
  matter: string;
  dateTime: string;
  trueSolarEnabled: boolean;
  trueSolarLongitude: number | null;
}

/**
 * The key of the first failed check before a cast, or nothing when the form
 * can be cast. A moment outside the calendar's years fails like any other
 * moment the engine cannot take.
 */
export function qimenFormError(form: QimenFormInput): string | null {
  if (form.category === '') return 'qimen:form.categoryEmpty';
  if (form.matter.trim() === '') return 'qimen:form.matterEmpty';
  const time = castTimeError(form.dateTime);
  if (time) return time;
  if (form.trueSolarEnabled && form.trueSolarLongitude === null) return 'workshop.qimen.locationRequired';
  return null;
}

/** The engine's input for a cast at `date` with the given category and settings. */
export function qimenInput(date: Date, category: string, settings: QimenSettings): QimenInput {
  const trueSolar =
    settings.trueSolarEnabled && settings.trueSolarLongitude !== null
      ? { cityName: settings.trueSolarCity, longitude: settings.trueSolarLongitude }
      : undefined;
  return {
    date,
    dingJuMethod: settings.dingJuMethod,
    // The tool always takes 23:00-23:59 as the next day, whatever the bazi setting says.
    lateZiSect: 1,
    location: settings.trueSolarEnabled ? settings.trueSolarCity : '',
    purpose: qimenPurpose(category),
    ...(trueSolar ? { trueSolar } : {}),
  };
}

/** A fresh reference for one save: "qm_", the time in ms, "_" and 12 hex digits of strong randomness. */
export function newClientRef(now: number = Date.now()): string {
  const bytes = crypto.getRandomValues(new Uint8Array(6));
  return `qm_${now}_${[...bytes].map((byte) => byte.toString(16).padStart(2, '0')).join('')}`;
}

export function buildQimenSaveInput(
  pan: QimenPan,
  category: string,
  matter: string,
  moment: Date,
  clientRef: string = newClientRef(),
): QimenSaveInput {
  return {
    categoryKey: category,
    clientRef,
    divineAt: moment.toISOString(),
    lateZiSect: 1,
    matter: matter.trim(),
    pan,
    purpose: qimenPurpose(category),
  };
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Whether a saved pan holds what the chart view draws (an older or damaged record may not). */
function isDrawablePan(pan: unknown): pan is QimenPan {
  return (
    isObject(pan) &&
    isObject(pan.basicInfo) &&
    isObject(pan.siZhu) &&
    isObject(pan.juShu) &&
    isObject(pan.jiuGongAnalysis) &&
    isObject(pan.analysis) &&
    isObject(pan.tianPan) &&
    isObject(pan.diPan) &&
    typeof pan.zhiFuGong === 'string'
  );
}

/**
 * The chart a saved record holds, or nothing when the record's pan lacks what
 * the chart view draws (an older or damaged record).
 */
export function panOfRecord(record: { pan: unknown }): QimenPan | null {
  return isDrawablePan(record.pan) ? record.pan : null;
}

/** The settings a saved chart was cast with: its method and its true-solar place. */
export function settingsOfPan(pan: QimenPan, showAnGan: boolean): QimenSettings {
  const trueSolar = pan.basicInfo.trueSolar;
  return {
    dingJuMethod: normalizeDingJuMethod(pan.basicInfo.dingJuMethod),
    showAnGan,
    trueSolarCity: trueSolar?.cityName ?? '',
    trueSolarEnabled: Boolean(trueSolar),
    trueSolarLongitude: normalizeLongitude(trueSolar?.longitude),
  };
}
