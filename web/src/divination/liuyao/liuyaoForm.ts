// The liuyao form: how the question is cast (coins, numbers or by hand), its
// category, matter and casting time, and the checks before a cast.
import { useState } from 'react';
import { liuyaoMethodId, type LiuyaoLineKind, type LiuyaoMethodId } from '../../engine/divination';
import { castTimeError, toDateTimeInputValue, type LiuyaoRecordData } from '../shared';

export const METHODS: readonly LiuyaoMethodId[] = ['coin', 'number', 'manual'];
export const MANUAL_KINDS: readonly LiuyaoLineKind[] = ['youngYang', 'youngYin', 'oldYang', 'oldYin'];

export type NumberTexts = [string, string, string];

/** A number field's text read as the tool reads it: an integer from 1 to 999 (empty reads as 0). */
export function isCastNumber(text: string): boolean {
  const value = Number(text);
  return Number.isInteger(value) && value >= 1 && value <= 999;
}

export interface LiuyaoFormInput {
  method: LiuyaoMethodId;
  category: string;
  matter: string;
  dateTime: string;
  numbers: readonly string[];
}

/** The localisation key of the first failed form check, or nothing when the form can be cast. */
export function liuyaoFormError(form: LiuyaoFormInput): string | null {
  if (form.category === '') return 'liuyao:basic.categoryEmpty';
  if (form.matter.trim() === '') return 'workshop.validation.matter';
  const time = castTimeError(form.dateTime);
  if (time) return time;
  if (form.method === 'number' && !form.numbers.every(isCastNumber)) return 'liuyao:basic.numberEmptyTip';
  return null;
}

export interface LiuyaoFormValues extends LiuyaoFormInput {
  numbers: NumberTexts;
  /** The six lines of a cast by hand, from the bottom up. */
  kinds: LiuyaoLineKind[];
}

export interface LiuyaoForm {
  values: LiuyaoFormValues;
  setMethod: (method: LiuyaoMethodId) => void;
  setCategory: (category: string) => void;
  setMatter: (matter: string) => void;
  setDateTime: (dateTime: string) => void;
  setNumber: (index: number, text: string) => void;
  setKind: (index: number, kind: LiuyaoLineKind) => void;
  /** Puts a saved record's question, time, method, numbers and lines into the form. */
  fill: (record: LiuyaoRecordData, instant: Date) => void;
}

export function useLiuyaoForm(): LiuyaoForm {
  const [method, setMethod] = useState<LiuyaoMethodId>('coin');
  const [category, setCategory] = useState('');
  const [matter, setMatter] = useState('');
  const [dateTime, setDateTime] = useState(() => toDateTimeInputValue());
  const [numbers, setNumbers] = useState<NumberTexts>(['', '', '']);
  const [kinds, setKinds] = useState<LiuyaoLineKind[]>(() => Array<LiuyaoLineKind>(6).fill('youngYang'));

  return {
    values: { method, category, matter, dateTime, numbers, kinds },
    setMethod,
    setCategory,
    setMatter,
    setDateTime,
    setNumber: (index, text) => {
      const next = [...numbers] as NumberTexts;
      next[index] = text;
      setNumbers(next);
    },
    setKind: (index, kind) => {
      const next = [...kinds];
      next[index] = kind;
      setKinds(next);
    },
    fill: (record, instant) => {
      setMatter(record.matter);
      setDateTime(toDateTimeInputValue(instant));
      setCategory(record.categoryKey || 'other');
      setMethod(liuyaoMethodId(record.method));
      setNumbers(
        record.numbers ? [String(record.numbers[0]), String(record.numbers[1]), String(record.numbers[2])] : ['', '', ''],
      );
      if (record.lines && record.lines.length === 6) setKinds(record.lines.map((line) => line.kind as LiuyaoLineKind));
    },
  };
}
