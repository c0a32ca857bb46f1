// The state of the liuyao tool: its form, the cast being revealed or shown,
// and its cloud side (archive, saving, opening, the AI report), which runs on
// the record tool every divination tool shares, in liuyao's own wording.
import { useCallback, useMemo } from 'react';
import {
  buildLiuyaoSaveRecord,
  castFromLiuyaoRecord,
  castLiuyaoByCoins,
  castLiuyaoByNumbers,
  castLiuyaoFromKinds,
  type LiuyaoCast,
} from '../../engine/divination';
import { ICHING_LOOKUP } from '../iching';
import {
  GENERIC_CLOUD_TEXTS,
  deleteLiuyaoRecord,
  generateLiuyaoReport,
  getLiuyaoRecord,
  historyBusyId,
  listLiuyaoRecords,
  parseCastDateTime,
  castTimeRange,
  saveLiuyaoRecord,
  useRecordTool,
  useReveal,
  type CloudTextKeys,
  type LiuyaoRecordData,
  type RecordTool,
  type RecordToolCommands,
  type Reveal,
} from '../shared';
import { useCoinPreference, type CoinPreference } from './coinPreference';
import { liuyaoFormError, useLiuyaoForm, type LiuyaoForm } from './liuyaoForm';
import { useLiuyaoText, type TextFn } from './text';

/** Reveal delays of a cast, in ms; the reveal timer shortens them under reduced motion. */
export const COIN_REVEAL_MS = 1900;
export const LINES_REVEAL_MS = 650;

const COMMANDS: RecordToolCommands<LiuyaoRecordData> = {
  listRecords: listLiuyaoRecords,
  deleteRecord: deleteLiuyaoRecord,
  getRecord: getLiuyaoRecord,
  getReport: getLiuyaoRecord,
  generateReport: generateLiuyaoReport,
};

// Liuyao came first and keeps its own wording of most lines.
const LIUYAO_TEXTS: CloudTextKeys = {
  ...GENERIC_CLOUD_TEXTS,
  saved: 'workshop.cloud.saved',
  saveFailed: 'workshop.cloud.saveFailed',
  openFailed: 'workshop.cloud.openFailed',
  historyFailed: 'workshop.cloud.historyFailed',
  deleteConfirm: 'workshop.cloud.deleteConfirm',
  deleted: 'workshop.cloud.deleted',
  deleteFailed: 'workshop.cloud.deleteFailed',
  reportQueued: 'workshop.cloud.reportQueued',
  reportReady: 'workshop.cloud.reportReady',
  generateFailed: 'workshop.cloud.generateFailed',
};

export interface LiuyaoToolProps {
  onNotify: (text: string) => void;
}

export interface LiuyaoToolState {
  tx: TextFn;
  language: string;
  form: LiuyaoForm;
  /** An edit that keeps the cast on screen (category, matter) or clears it (anything the cast is made of). */
  edit: { keepingCast: () => void; clearingCast: () => void };
  coin: CoinPreference;
  reveal: Reveal<LiuyaoCast>;
  /** The cast on screen, in the interface language. */
  cast: LiuyaoCast | null;
  cloud: RecordTool<LiuyaoRecordData>;
  /** Any cloud action is running. */
  busy: boolean;
  /** The archive row being opened or deleted. */
  busyRecordId: number | null;
  castNow: () => void;
  remove: (record: LiuyaoRecordData) => void;
}

export function useLiuyaoTool({ onNotify }: LiuyaoToolProps): LiuyaoToolState {
  const { tx, language } = useLiuyaoText();
  const form = useLiuyaoForm();
  const { values } = form;
  const coin = useCoinPreference(onNotify);

  const reveal = useReveal<LiuyaoCast>();
  // The shown cast speaks the interface language, also after the language changes.
  const cast = useMemo(
    () =>
      reveal.result
        ? castLiuyaoFromKinds(
            reveal.result.lines.map((line) => line.kind),
            language,
            ICHING_LOOKUP,
          )
        : null,
    [reveal.result, language],
  );

  const cloud = useRecordTool<LiuyaoRecordData>({
    commands: COMMANDS,
    locale: language,
    onNotify,
    toolName: tx('workshop.tool.liuyao.title'),
    texts: LIUYAO_TEXTS,
    quietOnceLeft: true,
    readyToSave: () => cast !== null && values.category !== '',
    saveCurrent: () =>
      cast === null
        ? null
        : saveLiuyaoRecord(
            buildLiuyaoSaveRecord(
              cast,
              values.category,
              tx(`liuyao:category.${values.category}`),
              values.dateTime,
              values.matter,
              values.method,
              values.numbers,
            ),
            language,
          ),
    // An opened record is shown at once, without a ceremony.
    showRecord: (record) => {
      const rebuilt = castFromLiuyaoRecord(record, language, ICHING_LOOKUP);
      // A time the calendar cannot chart (no date, or a year outside its range) restores nothing.
      const instant = parseCastDateTime(record.qikeTime);
      if (!instant) throw new Error(tx('workshop.validation.dateTime'));
      form.fill(record, instant);
      if (!rebuilt) throw new Error(tx('workshop.cloud.legacyChartUnavailable'));
      reveal.setResult(rebuilt);
    },
  });

  // Every form edit unlinks the cloud record; some also drop the cast.
  const { setRecord, setView, list } = cloud;
  const unlink = () => {
    setRecord(null);
    list.setError('');
    setView('chart');
  };
  const edit = {
    keepingCast: () => {
      unlink();
      if (reveal.revealing) reveal.setResult(null);
    },
    clearingCast: () => {
      unlink();
      reveal.setResult(null);
    },
  };

  const notifyCast = useCallback(() => onNotify(tx('workshop.calculated')), [onNotify, tx]);

  const castNow = () => {
    const failure = liuyaoFormError(values);
    if (failure) {
      onNotify(tx(failure, castTimeRange()));
      return;
    }
    const { method, numbers, kinds } = values;
    let next: LiuyaoCast;
    if (method === 'number') {
      next = castLiuyaoByNumbers(Number(numbers[0]), Number(numbers[1]), Number(numbers[2]), language, ICHING_LOOKUP);
    } else if (method === 'manual') {
      next = castLiuyaoFromKinds(kinds, language, ICHING_LOOKUP);
    } else {
      next = castLiuyaoByCoins(language, Math.random, ICHING_LOOKUP);
    }
    unlink();
    reveal.reveal(next, method === 'coin' ? COIN_REVEAL_MS : LINES_REVEAL_MS, notifyCast);
  };

  const busy = cloud.busy !== '' || cloud.report.busy !== '' || list.busyId !== null;

  return {
    tx,
    language,
    form,
    edit,
    coin,
    reveal,
    cast,
    cloud,
    busy,
    busyRecordId: historyBusyId(list.busyId, cloud.busy, cloud.report.busy),
    castNow,
    remove: (record) => {
      if (!busy) void list.remove(record);
    },
  };
}
