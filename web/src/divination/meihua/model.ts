// The meihua form and what it makes: its fields, the checks a cast must pass,
// the cast of a form by time, by two numbers or by hand, and the record the
// archive stores for it. Pure: no React, no commands.
import {
  castInstantOf,
  castMeihuaByNumbers,
  castMeihuaByTime,
  castMeihuaManually,
  divinationCalendar,
  meihuaHourNumber,
  type MeihuaReading,
} from '../../engine/divination';
import { ICHING_LOOKUP } from '../iching';
import { castTimeError, type MeihuaSaveInput } from '../shared';

export type MeihuaMethod = 'time' | 'number' | 'manual';
export type MeihuaTab = 'benGua' | 'huGua' | 'bianGua' | 'zongGua' | 'cuoGua';

export const MEIHUA_REVEAL_MS = 700;
export const METHOD_CODES: Record<MeihuaMethod, number> = { time: 1, number: 2, manual: 3 };
export const METHODS: readonly MeihuaMethod[] = ['time', 'number', 'manual'];
export const YAO_KEYS = ['first', 'second', 'third', 'fourth', 'fifth', 'sixth'];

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

export function methodOfCode(code: number): MeihuaMethod {
  return code === 1 ? 'time' : code === 2 ? 'number' : 'manual';
}
