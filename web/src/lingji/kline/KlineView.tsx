// The life k-line tool: a chart record of the account with its ten luck
// periods, the reading saved for them, the AI report drawn as candles, and the
// history of readings kept in the account.
import { useMemo, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import {
  deleteKlineRecords,
  generateKlineReport,
  getKlineReport,
  listKlineRecords,
  saveKlineRecord,
  type KlineRecordData,
  type KlineSaveInput,
} from '../../base/commands';
import { LineIcon } from '../../base/icons/LineIcon';
import { RecordToolFrame, StatusBadge } from '../frame/RecordToolFrame';
import { timeText } from '../frame/model';
import { SourceRequired } from '../frame/parts';
import { useRecordTool, type RecordToolCommands } from '../frame/useRecordTool';
import { offeredProfiles, offeredSelection, pickerOptions, recordListState, useProfileChoice } from '../people';
import { useSession } from '../../base/session/session';
import type { RecordToolViewProps } from '../viewProps';
import { buildKlineSaveInput, klinePlaceholder, klineSaveSignature, klineSearchText, mergeKlineReport } from './input';
import { KlineReportView } from '../../reports/kline/KlineReportView';

const FEATURES = ['dayunKline', 'ohlcData', 'liunianAnalysis', 'summary'] as const;

/** The report command answers the report only; the record it belongs to is the one the view knows. */
function klineCommands(known: (id: number) => KlineRecordData | undefined): RecordToolCommands<KlineRecordData, KlineSaveInput> {
  return {
    list: ({ lastId, locale }) => listKlineRecords({ lastId, locale }),
    save: saveKlineRecord,
    get: async (recordId, locale) => {
      const answer = await getKlineReport(recordId, locale);
      if (answer === undefined) return undefined;
      const base = known(answer.recordId);
      if (base === undefined) throw new Error('KLINE_RECORD_NOT_FOUND');
      return mergeKlineReport(base, answer);
    },
    generate: generateKlineReport,
    remove: deleteKlineRecords,
  };
}

export function KlineView(props: RecordToolViewProps) {
  const { hasSession } = useSession();
  const { t } = useTranslation(['desktop', 'kline']);
  const offered = useMemo(
    () => offeredProfiles(props.records, props.recordSource, (r) => 'input' in buildKlineSaveInput(r)),
    [props.records, props.recordSource],
  );
  // The default profile until the user chooses one; a choice outlives redraws of the record list.
  const defaultProfile = offeredSelection(offered, props.selectedRecord);
  const [choice, setChoice] = useProfileChoice(recordListState(hasSession, props), offered, defaultProfile);
  const profile = choice.record;
  const options = pickerOptions(offered, [profile]);
  const built = useMemo(() => (profile === null ? null : buildKlineSaveInput(profile)), [profile]);
  const input = built !== null && 'input' in built ? built.input : null;

  const knownRef = useRef<(id: number) => KlineRecordData | undefined>(() => undefined);
  const commands = klineCommands((id) => knownRef.current(id));
  const tool = useRecordTool<KlineRecordData, KlineSaveInput>({
    tool: 'kline',
    onNotify: props.onNotify,
    commands,
    build: () => built ?? { error: 'invalidProfile' },
    dedupeKey: klineSaveSignature,
    placeholder: klinePlaceholder,
    searchText: klineSearchText,
  });
  knownRef.current = (id) => (tool.openRecord?.id === id ? tool.openRecord : tool.records.find((r) => r.id === id));
  const time = (value: string | null | undefined) => timeText(value, tool.locale);
  const thisYear = new Date().getFullYear();

  const compose = (
    <>
      <div className="lingji-intro">
        <span className="lingji-tool-glyph" aria-hidden="true">
          K
        </span>
        <div>
          <small>{t('lingji.kline.composeEyebrow')}</small>
          <h2>{t('lingji.kline.composeTitle')}</h2>
          <p>{t('lingji.kline.composeHint')}</p>
        </div>
      </div>
      <section className="lingji-card-section">
        <header>
          <span className="lingji-step">01</span>
          <div>
            <h3>{t('kline:selectBaziProfile')}</h3>
            <p>{t('lingji.kline.composeHint')}</p>
          </div>
        </header>
        {props.recordSource !== 'server' && <SourceRequired textKey="lingji.kline.profileSourceRequired" />}
        <label className="lingji-field">
          <span>{t('kline:profile.selectProfile')}</span>
          <select
            value={profile?.id ?? ''}
            disabled={offered.length === 0}
            onChange={(e) => {
              // The empty entry gives way to the default profile at once, when there is one.
              const record = options.find((r) => r.id === e.target.value) ?? null;
              setChoice(record === null ? { record: defaultProfile, picked: false } : { record, picked: true });
              tool.setFormError('');
              tool.setError('');
              tool.forgetSave();
            }}
          >
            <option value="">{t('kline:emptyBazi')}</option>
            {options.map((r) => (
              <option key={r.id} value={r.id}>
                {`${r.name} · ${r.isDefault ? t('lingji.romance.selfProfile') : t('lingji.romance.archiveProfile')}`}
              </option>
            ))}
          </select>
        </label>
        {profile !== null && input !== null && (
          <div className="lingji-profile-card">
            <span className="lingji-person-sign" aria-hidden="true">
              {profile.gender === '女' ? '坤' : '乾'}
            </span>
            <div>
              <strong>{profile.name}</strong>
              <span>{`${profile.birthDate} · ${input.personInfo.mingGong}`}</span>
            </div>
            <span className="lingji-badge" data-archive={profile.isDefault ? undefined : 'true'}>
              {profile.isDefault ? t('lingji.romance.selfProfile') : t('lingji.romance.archiveProfile')}
            </span>
            <KlinePillars bazi={input.personInfo.bazi} />
            <small>
              <LineIcon name="check" size={13} />
              <span>{t('lingji.kline.profileReady')}</span>
            </small>
          </div>
        )}
      </section>
      {input !== null && (
        <section className="lingji-timeline">
          <header>
            <small>{t('lingji.kline.profileReady')}</small>
            <h3>{t('kline:dayunChart')}</h3>
            <span>{t('kline:profile.stepsDayun', { count: input.dayunList.length })}</span>
            <p>{t('lingji.kline.timelineHint')}</p>
          </header>
          <ol>
            {input.dayunList.map((period, i) => (
              <li
                key={period.startYear}
                data-active={period.startYear <= thisYear && thisYear <= period.endYear ? 'true' : undefined}
              >
                <small>{i === 0 && period.ganZhi === ''
                    ? t('lingji.romance.beforeLuck')
                    : `${period.age} ${t('lingji.romance.ageUnit')}`}</small>
                <strong>{period.ganZhi || '—'}</strong>
                <span>{`${period.startYear}—${period.endYear}`}</span>
                <small>{`${period.liuNianList.length} ${t('kline:liunianDetail')}`}</small>
              </li>
            ))}
          </ol>
        </section>
      )}
      <ol className="lingji-features">
        {FEATURES.map((f, i) => (
          <li key={f}>
            <span className="lingji-step">{`0${i + 1}`}</span>
            <span>{t(`kline:features.${f}`)}</span>
          </li>
        ))}
      </ol>
    </>
  );

  const notice =
    tool.formError === 'invalidProfile' ? (
      <p className="lingji-form-error" role="alert">
        {t('lingji.kline.invalidProfile')}
      </p>
    ) : null;

  return (
    <RecordToolFrame
      state={tool}
      onBack={props.onBack}
      onNotify={props.onNotify}
      glyph="K"
      description={t('lingji.kline.description')}
      row={(r) => (
        <>
          <strong>{r.personName}</strong>
          <small>{(r.personBazi ?? []).join('')}</small>
          <small>{time(r.createdAt)}</small>
        </>
      )}
      compose={compose}
      composeNotice={notice}
      composeReady={input !== null}
      onNewReading={() => setChoice({ record: defaultProfile, picked: false })}
      sourceCard={(r) => (
        <>
          <header>
            <span className="lingji-tool-glyph" aria-hidden="true">
              K
            </span>
            <StatusBadge status={r.status} text={(label) => t(tool.keys.status(label))} />
          </header>
          <small>{t('kline:selectBaziProfile')}</small>
          <h3>{r.personName}</h3>
          <KlinePillars bazi={r.personBazi ?? []} />
          {(r.personMingGong ?? '') !== '' && (
            <p className="lingji-source-line">
              <span>{t('lingji.kline.mingGong')}</span>
              <strong>{r.personMingGong}</strong>
            </p>
          )}
          <p className="lingji-source-line">
            <span>{t('kline:dayunChart')}</span>
            <strong>{t('kline:profile.stepsDayun', { count: (r.dayunList ?? []).length })}</strong>
          </p>
          <small className="lingji-source-time">
            <LineIcon name="calendar" size={13} />
            <span>{time(r.createdAt)}</span>
          </small>
        </>
      )}
      analysisEyebrow={t('lingji.kline.analysisEyebrow')}
      analysisTitle={() => t('kline:result')}
      report={(r) => (r.answerContent == null ? null : <KlineReportView content={r.answerContent} />)}
    />
  );
}

/** The four pillars under the k-line's own column names. */
function KlinePillars({ bazi }: { bazi: string | readonly string[] }) {
  const { t } = useTranslation('kline');
  const chars = typeof bazi === 'string' ? [...bazi.replace(/\s+/gu, '')] : [...bazi];
  return (
    <div className="lingji-pillars">
      {(['year', 'month', 'day', 'hour'] as const).map((key, i) => (
        <div key={key} className="lingji-pillar" data-day={i === 2 ? 'true' : undefined}>
          <small>{t(`pillars.${key}`)}</small>
          <strong>{chars[i * 2] || '—'}</strong>
          <strong>{chars[i * 2 + 1] || '—'}</strong>
        </div>
      ))}
    </div>
  );
}
