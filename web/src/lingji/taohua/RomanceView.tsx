// The peach-blossom tool: one chart record of the account with its ten luck
// periods and every year in them, an optional question, the record saved for
// them and the AI romance report.
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  deleteTaohuaRecords,
  generateTaohuaReport,
  getTaohuaReport,
  listTaohuaRecords,
  saveTaohuaRecord,
  type TaohuaRecordData,
  type TaohuaSaveInput,
} from '../../base/commands';
import { ReportDocument } from '../../reports/ReportDocument';
import { RecordToolFrame, StatusBadge } from '../frame/RecordToolFrame';
import { timeText } from '../frame/model';
import { PillarStrip, SourceRequired } from '../frame/parts';
import { useRecordTool, type RecordToolCommands } from '../frame/useRecordTool';
import { offeredProfiles, offeredSelection, pickerOptions, recordListState, useProfileChoice } from '../people';
import { useSession } from '../../base/session/session';
import type { RecordToolViewProps } from '../viewProps';
import {
  buildTaohuaInput,
  TAOHUA_MESSAGE_MAX,
  taohuaDedupeKey,
  taohuaPlaceholder,
  taohuaSearchText,
} from './luck';

const COMMANDS: RecordToolCommands<TaohuaRecordData, TaohuaSaveInput> = {
  list: ({ lastId, locale }) => listTaohuaRecords({ lastId, locale }),
  save: saveTaohuaRecord,
  get: getTaohuaReport,
  generate: generateTaohuaReport,
  remove: deleteTaohuaRecords,
};

/** The question field takes one character more than is allowed, so an over-long question shows its count. */
const QUESTION_FIELD_MAX = TAOHUA_MESSAGE_MAX + 1;

export function RomanceView(props: RecordToolViewProps) {
  const { hasSession } = useSession();
  const { t } = useTranslation(['desktop', 'taohua']);
  const offered = useMemo(
    () => offeredProfiles(props.records, props.recordSource, (r) => 'input' in buildTaohuaInput(r, '')),
    [props.records, props.recordSource],
  );
  // The selected record until the user chooses; a choice outlives redraws of the record list.
  const initial = offeredSelection(offered, props.selectedRecord);
  const [choice, setChoice] = useProfileChoice(recordListState(hasSession, props), offered, initial);
  const [question, setQuestion] = useState('');
  const profile = choice.record;
  const options = pickerOptions(offered, [profile]);
  const built = useMemo(() => (profile === null ? null : buildTaohuaInput(profile, question)), [profile, question]);
  const input = built !== null && 'input' in built ? built.input : null;

  const tool = useRecordTool<TaohuaRecordData, TaohuaSaveInput>({
    tool: 'taohua',
    onNotify: props.onNotify,
    commands: COMMANDS,
    build: () => built ?? { error: 'invalidProfile' },
    dedupeKey: taohuaDedupeKey,
    placeholder: taohuaPlaceholder,
    searchText: taohuaSearchText,
  });
  const time = (text: string) => timeText(text, tool.locale);
  const thisYear = new Date().getFullYear();

  const compose = (
    <>
      <div className="lingji-intro">
        <span className="lingji-tool-glyph" aria-hidden="true">
          缘
        </span>
        <div>
          <small>{t('lingji.romance.composeEyebrow')}</small>
          <h2>{t('lingji.romance.composeTitle')}</h2>
          <p>{t('lingji.romance.composeHint')}</p>
        </div>
      </div>
      <section className="lingji-card-section">
        <header>
          <span className="lingji-step">01</span>
          <div>
            <h3>{t('taohua:person')}</h3>
            <p>{t('lingji.romance.profileHint')}</p>
          </div>
        </header>
        {props.recordSource !== 'server' && <SourceRequired textKey="lingji.romance.profileSourceRequired" />}
        <label className="lingji-field">
          <span>{t('taohua:selectProfile')}</span>
          <select
            value={profile?.id ?? ''}
            disabled={offered.length === 0}
            onChange={(e) => {
              setChoice({ record: options.find((r) => r.id === e.target.value) ?? null, picked: true });
              tool.setFormError('');
              tool.setError('');
              tool.forgetSave();
            }}
          >
            <option value="">{t('taohua:notSelected')}</option>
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
            <PillarStrip bazi={input.personInfo.bazi} />
          </div>
        )}
      </section>
      <section className="lingji-card-section">
        <header>
          <span className="lingji-step">02</span>
          <div>
            <h3>{t('lingji.romance.questionLabel')}</h3>
            <p>{t('lingji.romance.questionHint')}</p>
          </div>
          <span className="lingji-counter" data-over={question.trim().length > TAOHUA_MESSAGE_MAX ? 'true' : undefined}>
            {`${question.length} / ${TAOHUA_MESSAGE_MAX}`}
          </span>
        </header>
        <textarea
          rows={3}
          aria-label={t('lingji.romance.questionLabel')}
          maxLength={QUESTION_FIELD_MAX}
          placeholder={t('lingji.romance.questionPlaceholder')}
          value={question}
          onChange={(e) => {
            setQuestion(e.target.value);
            tool.setFormError('');
            tool.forgetSave();
          }}
        />
      </section>
      {input !== null && (
        <section className="lingji-timeline">
          <header>
            <small>{t('lingji.romance.contextEyebrow')}</small>
            <h3>{t('lingji.romance.timelineTitle')}</h3>
            <span>{t('lingji.romance.timelineCount', { count: input.dayunList.length })}</span>
            <p>{t('lingji.romance.timelineHint')}</p>
          </header>
          <ol>
            {input.dayunList.map((period, i) => (
              <li
                key={period.startYear}
                data-active={period.startYear <= thisYear && thisYear <= period.endYear ? 'true' : undefined}
              >
                <small>
                  {i === 0 && period.ganZhi === ''
                    ? t('lingji.romance.beforeLuck')
                    : `${period.age} ${t('lingji.romance.ageUnit')}`}
                </small>
                <strong>{period.ganZhi || '—'}</strong>
                <span>{`${period.startYear}—${period.endYear}`}</span>
                <small>{`${period.liuNianList.length} ${t('lingji.romance.years')}`}</small>
              </li>
            ))}
          </ol>
        </section>
      )}
    </>
  );

  // The two reserved lines say why Save waits: a question over the limit, or a profile that cannot be used.
  const notice =
    built !== null && 'error' in built ? (
      <p className="lingji-form-error" role="alert">
        {built.error === 'messageTooLong'
          ? t('lingji.romance.messageTooLong', { count: TAOHUA_MESSAGE_MAX })
          : t('lingji.romance.profileInvalid')}
      </p>
    ) : null;

  return (
    <RecordToolFrame
      state={tool}
      onBack={props.onBack}
      onNotify={props.onNotify}
      glyph="缘"
      description={hasSession ? t('lingji.romance.description') : t('taohua:description')}
      row={(r) => (
        <>
          <strong>{r.personName}</strong>
          <small>{(r.personBazi ?? []).join(' ')}</small>
          <small>{time(r.createdAt)}</small>
        </>
      )}
      compose={compose}
      composeNotice={notice}
      composeReady={input !== null}
      onNewReading={() => {
        setChoice({ record: initial, picked: false });
        setQuestion('');
      }}
      sourceCard={(r) => (
        <>
          <header>
            <span className="lingji-tool-glyph" aria-hidden="true">
              缘
            </span>
            <StatusBadge status={r.status} text={(label) => t(tool.keys.status(label))} />
          </header>
          <small>{t('taohua:person')}</small>
          <h3>{r.personName}</h3>
          <PillarStrip bazi={r.personBazi ?? []} />
          {(r.personMingGong ?? '') !== '' && (
            <p className="lingji-source-line">
              <span>{t('lingji.romance.mingGong')}</span>
              <strong>{r.personMingGong}</strong>
            </p>
          )}
          {(r.userMessage ?? '') !== '' && (
            <figure className="lingji-question">
              <figcaption>{t('lingji.romance.questionLabel')}</figcaption>
              <blockquote>{r.userMessage}</blockquote>
            </figure>
          )}
          <small className="lingji-source-time">{time(r.createdAt)}</small>
        </>
      )}
      analysisEyebrow={t('lingji.romance.analysisEyebrow')}
      analysisTitle={() => t('taohua:reportTitle')}
      report={(r) => {
        const content = r.answerContent ?? r.analysisResult;
        return content == null ? null : <ReportDocument content={content} reportType="taohua" />;
      }}
    />
  );
}

