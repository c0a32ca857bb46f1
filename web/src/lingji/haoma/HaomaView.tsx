// The lucky-number tool: up to three numbers and an optional chart record of
// the account, the reading saved for them, the AI analysis with its radar and
// the report, and the history of readings kept in the account.
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  deleteHaomaRecords,
  generateHaomaReport,
  getHaomaReport,
  listHaomaRecords,
  saveHaomaRecord,
  type HaomaRecordData,
  type HaomaSaveInput,
} from '../../base/commands';
import { LineIcon } from '../../base/icons/LineIcon';
import { ReportDocument } from '../../reports/ReportDocument';
import { RecordToolFrame, StatusBadge } from '../frame/RecordToolFrame';
import { timeText } from '../frame/model';
import { PillarStrip, SourceRequired } from '../frame/parts';
import { useRecordTool, type RecordToolCommands } from '../frame/useRecordTool';
import { HAOMA_MAX_NUMBERS, PHONE_MAX_LENGTH, trimWhiteSpace } from '../readingRules';
import { offeredSelection, pickerOptions, recordListState, useProfileChoice } from '../people';
import { useSession } from '../../base/session/session';
import type { RecordToolViewProps } from '../viewProps';
import { HaomaAnalysisView } from './HaomaAnalysisView';
import {
  addNumberError,
  buildHaomaSaveInput,
  HAOMA_ERROR_KEYS,
  haomaPersonFromRecord,
  haomaPlaceholder,
  haomaSaveSignature,
  haomaSearchText,
  type HaomaInputError,
} from './numbers';

const COMMANDS: RecordToolCommands<HaomaRecordData, HaomaSaveInput> = {
  list: ({ lastId, locale }) => listHaomaRecords({ lastId, locale }),
  save: saveHaomaRecord,
  get: getHaomaReport,
  generate: generateHaomaReport,
  remove: deleteHaomaRecords,
};

export function HaomaView(props: RecordToolViewProps) {
  const { hasSession } = useSession();
  const { t } = useTranslation(['desktop', 'haoma']);
  const candidates = useMemo(
    () =>
      props.recordSource === 'server'
        ? props.records.filter((r) => r.serverId !== null && haomaPersonFromRecord(r) !== null)
        : [],
    [props.records, props.recordSource],
  );
  // The default profile until the user chooses; a choice outlives redraws of the record list.
  const defaultProfile = offeredSelection(candidates, props.selectedRecord);
  const [choice, setChoice] = useProfileChoice(recordListState(hasSession, props), candidates, defaultProfile);
  const [chips, setChips] = useState<string[]>([]);
  const [typed, setTyped] = useState('');
  const profile = choice.record;
  const options = pickerOptions(candidates, [profile]);
  const person = profile === null ? undefined : haomaPersonFromRecord(profile);

  const tool = useRecordTool<HaomaRecordData, HaomaSaveInput>({
    tool: 'haoma',
    onNotify: props.onNotify,
    commands: COMMANDS,
    build: () => buildHaomaSaveInput(chips, person),
    dedupeKey: haomaSaveSignature,
    placeholder: haomaPlaceholder,
    searchText: haomaSearchText,
    onOpen: (record) => {
      setChips([...record.phoneNumbers]);
      setChoice({ record: null, picked: true });
      return haomaSaveSignature({ personInfo: { baziId: record.baziId }, phoneNumbers: record.phoneNumbers });
    },
  });
  const time = (value: string | null | undefined) => timeText(value, tool.locale);
  const inputError = (tool.formError in HAOMA_ERROR_KEYS ? tool.formError : null) as HaomaInputError | null;

  const addNumber = () => {
    const text = trimWhiteSpace(typed);
    if (text === '') return;
    const fault = addNumberError(chips, text);
    if (fault !== null) {
      tool.setFormError(fault);
      return;
    }
    setChips([...chips, text]);
    setTyped('');
    tool.setFormError('');
    tool.forgetSave();
  };

  const compose = (
    <>
      <div className="lingji-intro">
        <span className="lingji-tool-glyph" aria-hidden="true">
          号
        </span>
        <div>
          <small>{t('lingji.number.composeEyebrow')}</small>
          <h2>{t('lingji.number.composeTitle')}</h2>
          <p>{t('lingji.number.composeHint')}</p>
        </div>
      </div>
      <section className="lingji-card-section">
        <header>
          <span className="lingji-step">01</span>
          <div>
            <h3>{t('haoma:phoneNumber')}</h3>
            <p>{t('lingji.number.numberHint')}</p>
          </div>
          <span className="lingji-counter">{`${chips.length} / ${HAOMA_MAX_NUMBERS}`}</span>
        </header>
        <ul className="lingji-chips">
          {chips.map((chip) => (
            <li key={chip}>
              <span>{chip}</span>
              <button
                type="button"
                aria-label={t('haoma:removeNumber')}
                title={t('haoma:removeNumber')}
                onClick={() => {
                  setChips(chips.filter((c) => c !== chip));
                  tool.forgetSave();
                }}
              >
                <span aria-hidden="true">×</span>
              </button>
            </li>
          ))}
        </ul>
        {chips.length < HAOMA_MAX_NUMBERS && (
          <div className="lingji-chip-input">
            <input
              type="tel"
              inputMode="tel"
              aria-label={t('haoma:phoneNumber')}
              maxLength={PHONE_MAX_LENGTH}
              placeholder={t('haoma:phoneNumberPlaceholder')}
              // oxlint-disable-next-line jsx-a11y/no-autofocus -- the tool opens to type a number
              autoFocus
              value={typed}
              onChange={(e) => {
                setTyped(e.target.value);
                tool.setFormError('');
              }}
              onKeyDown={(e) => {
                if (e.key === 'Enter') {
                  e.preventDefault();
                  addNumber();
                }
              }}
            />
            <button type="button" disabled={trimWhiteSpace(typed) === ''} onClick={addNumber}>
              <LineIcon name="plus" size={14} />
              <span>{t('haoma:addPhoneNumber')}</span>
            </button>
          </div>
        )}
        {inputError !== null && inputError !== 'invalidProfile' && (
          <p className="lingji-form-error" role="alert">
            {t(HAOMA_ERROR_KEYS[inputError])}
          </p>
        )}
      </section>
      <section className="lingji-card-section">
        <header>
          <span className="lingji-step">02</span>
          <div>
            <h3>{`${t('haoma:baziInfo')} · ${t('lingji.number.optional')}`}</h3>
            <p>{t('haoma:baziHint')}</p>
          </div>
        </header>
        {props.recordSource !== 'server' && <SourceRequired textKey="lingji.number.profileSourceRequired" />}
        <label className="lingji-field">
          <span>{t('haoma:profile')}</span>
          <select
            value={profile?.id ?? ''}
            disabled={candidates.length === 0}
            onChange={(e) => {
              setChoice({ record: options.find((r) => r.id === e.target.value) ?? null, picked: true });
              tool.setFormError('');
              tool.forgetSave();
            }}
          >
            <option value="">{t('lingji.number.noProfile')}</option>
            {options.map((r) => (
              <option key={r.id} value={r.id}>
                {`${r.name} · ${r.birthDate}`}
              </option>
            ))}
          </select>
        </label>
        {profile !== null && person != null && (
          <div className="lingji-profile-card">
            <span className="lingji-person-sign" aria-hidden="true">
              {profile.gender === '女' ? '坤' : '乾'}
            </span>
            <div>
              <strong>{profile.name}</strong>
              <span>{`${profile.gender === '女' ? t('lingji.chenggu.female') : t('lingji.chenggu.male')} · ${profile.birthDate}`}</span>
            </div>
            <span className="lingji-badge">{t('lingji.number.profileApplied')}</span>
            <PillarStrip bazi={person.bazi} />
          </div>
        )}
        {inputError === 'invalidProfile' && (
          <p className="lingji-form-error" role="alert">
            {t(HAOMA_ERROR_KEYS.invalidProfile)}
          </p>
        )}
      </section>
    </>
  );

  return (
    <RecordToolFrame
      state={tool}
      onBack={props.onBack}
      onNotify={props.onNotify}
      glyph="号"
      description={hasSession ? t('lingji.number.description') : t('haoma:description')}
      row={(r) => (
        <>
          <strong>{r.phoneNumbers.length > 0 ? r.phoneNumbers.join(' · ') : t('haoma:unknownNumber')}</strong>
          {(r.nickname ?? '') !== '' && <small>{r.nickname}</small>}
          <small>{time(r.createdAt)}</small>
        </>
      )}
      compose={compose}
      composeReady
      onNewReading={() => {
        setChips([]);
        setTyped('');
        setChoice({ record: defaultProfile, picked: false });
      }}
      sourceCard={(r) => (
        <>
          <header>
            <span className="lingji-tool-glyph" aria-hidden="true">
              号
            </span>
            <StatusBadge status={r.status} text={(label) => t(tool.keys.status(label))} />
          </header>
          <small>{t('haoma:phoneNumber')}</small>
          <h3>{r.phoneNumbers.join(' · ')}</h3>
          {(r.nickname ?? '') !== '' && (
            <p className="lingji-source-line">
              <span>{t('haoma:profile')}</span>
              <strong>{r.nickname}</strong>
            </p>
          )}
          {(r.baziInfo ?? '') !== '' && (
            <p className="lingji-source-line">
              <span>{t('haoma:bazi')}</span>
              <strong>{r.baziInfo}</strong>
            </p>
          )}
          <small className="lingji-source-time">{time(r.createdAt)}</small>
        </>
      )}
      analysisEyebrow={t('lingji.number.analysisEyebrow')}
      analysisTitle={() => t('haoma:result')}
      report={(r) =>
        r.answerContent == null && r.analysisResult == null ? null : (
          <>
            {r.analysisResult != null && <HaomaAnalysisView analysisResult={r.analysisResult} />}
            {r.answerContent != null && <ReportDocument content={r.answerContent} reportType="haoma" />}
          </>
        )
      }
    />
  );
}
