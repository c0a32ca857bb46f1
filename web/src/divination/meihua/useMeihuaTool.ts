// The state of the meihua tool: its form, the cast being revealed or shown
// (its names and texts follow the interface language, so a cast stays
// readable after a language switch), the hexagram tab on show, and its cloud
// side (archive, saving, opening, the AI report) on the record tool every
// divination tool shares. It ends when the tool is left.
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { buildMeihuaReading, castWallClockOf, divinationCalendar, readingFromMeihuaRecord, type MeihuaReading } from '../../engine/divination';
import { ICHING_LOOKUP } from '../iching';
import {
  castTimeRange,
  deleteMeihuaRecord,
  generateMeihuaReport,
  getMeihuaRecord,
  listMeihuaRecords,
  parseCastDateTime,
  saveMeihuaRecord,
  toDateTimeInputValue,
  useRecordTool,
  useReveal,
  type MeihuaRecordData,
} from '../shared';
import {
  MEIHUA_REVEAL_MS,
  castMeihuaForm,
  meihuaFormError,
  meihuaSaveInput,
  methodOfCode,
  type MeihuaForm,
  type MeihuaMethod,
  type MeihuaTab,
} from './model';

type Setter<K extends keyof MeihuaForm> = (value: MeihuaForm[K]) => void;

export function useMeihuaTool(onNotify: (text: string) => void) {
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
  // The cast is its two trigrams and moving line; its names and texts follow the language.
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

  // An edit of the category or the matter keeps the cast on screen (it is no
  // longer the saved record); an edit of what the cast is made of clears it.
  const keepingCast =
    <K extends keyof MeihuaForm>(set: Setter<K>): Setter<K> =>
    (value) => {
      set(value);
      setRecord(null);
    };
  const clearingCast =
    <K extends keyof MeihuaForm>(set: Setter<K>): Setter<K> =>
    (value) => {
      set(value);
      setRecord(null);
      reveal.setResult(null);
    };
  const change = {
    category: keepingCast<'category'>(setCategory),
    matter: keepingCast<'matter'>(setMatter),
    dateTime: clearingCast<'dateTime'>(setDateTime),
    method: clearingCast<'method'>(setMethod),
    numbers: clearingCast<'numbers'>(setNumbers),
    useTimeForYao: clearingCast<'useTimeForYao'>(setUseTimeForYao),
    upperGua: clearingCast<'upperGua'>(setUpperGua),
    lowerGua: clearingCast<'lowerGua'>(setLowerGua),
    movingYao: clearingCast<'movingYao'>(setMovingYao),
  };

  const cast = () => {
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

  /** A saved record's cast, for its archive row; null when it holds none the tool can draw. */
  const historyReading = (entry: MeihuaRecordData) => readingFromMeihuaRecord(entry, language, divinationCalendar, ICHING_LOOKUP);

  return { language, form, change, reading, reveal, tab, setTab, cloud, cast, historyReading };
}

export type MeihuaToolState = ReturnType<typeof useMeihuaTool>;
