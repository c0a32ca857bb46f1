// The marriage-match tool: two chart records of the account as a pair, the
// record saved for them, and the AI compatibility report with its score.
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import {
  deleteHehunRecords,
  generateHehunReport,
  getHehunReport,
  listHehunRecords,
  saveHehunRecord,
  type HehunPersonData,
  type HehunRecordData,
  type HehunSaveInput,
} from '../../base/commands';
import { LineIcon } from '../../base/icons/LineIcon';
import { ReportDocument } from '../../reports/ReportDocument';
import { RecordToolFrame, StatusBadge } from '../frame/RecordToolFrame';
import { timeText } from '../frame/model';
import { EmptyPerson, PersonCard, SourceRequired } from '../frame/parts';
import { useRecordTool, type RecordToolCommands } from '../frame/useRecordTool';
import {
  buildHehunPerson,
  defaultProfile,
  offeredProfiles,
  pickerOptions,
  profileOption,
  recordListState,
  useProfileChoice,
} from '../people';
import { useSession } from '../../base/session/session';
import type { RecordToolViewProps } from '../viewProps';
import { buildHehunInput, hehunDedupeKey, hehunPlaceholder, hehunSearchText, pillarPairs, scoreText } from './pair';

const COMMANDS: RecordToolCommands<HehunRecordData, HehunSaveInput> = {
  list: ({ lastId, locale }) => listHehunRecords({ lastId, locale }),
  save: saveHehunRecord,
  get: getHehunReport,
  generate: generateHehunReport,
  remove: deleteHehunRecords,
};

export function CompatibilityView(props: RecordToolViewProps) {
  const { hasSession } = useSession();
  const { t } = useTranslation(['desktop', 'hehun']);
  const offered = useMemo(
    () => offeredProfiles(props.records, props.recordSource, (r) => buildHehunPerson(r) !== null),
    [props.records, props.recordSource],
  );
  // A redraw of the record list never drops what the user chose (see reconcileChoice);
  // the first side, until the user chooses, follows the default.
  const list = recordListState(hasSession, props);
  const fallback = defaultProfile(offered, props.selectedRecord);
  const [first, setFirst] = useProfileChoice(list, offered, fallback);
  const [second, setSecond] = useProfileChoice(list, offered, null);
  const options = pickerOptions(offered, [first.record, second.record]);

  const built = buildHehunInput(first.record, second.record);

  const tool = useRecordTool<HehunRecordData, HehunSaveInput>({
    tool: 'hehun',
    onNotify: props.onNotify,
    commands: COMMANDS,
    build: () => built,
    dedupeKey: hehunDedupeKey,
    placeholder: hehunPlaceholder,
    searchText: hehunSearchText,
  });

  const choose = (side: 1 | 2, id: string) => {
    (side === 1 ? setFirst : setSecond)({ record: options.find((r) => r.id === id) ?? null, picked: true });
    tool.setFormError('');
    tool.setError('');
    tool.forgetSave();
  };

  const bothChosen = first.record !== null && second.record !== null;
  const code = tool.formError !== '' ? tool.formError : bothChosen && 'error' in built ? built.error : '';
  const time = (text: string) => timeText(text, tool.locale);

  const side = (n: 1 | 2) => {
    const record = (n === 1 ? first : second).record;
    const person = record === null ? null : buildHehunPerson(record);
    return (
      <div className="lingji-pair-side">
        <label className="lingji-field">
          <span>{t(`hehun:person${n}`)}</span>
          <select value={record?.id ?? ''} disabled={offered.length === 0} onChange={(e) => choose(n, e.target.value)}>
            <option value="">{t('hehun:notSelected')}</option>
            {options.map((r) => (
              <option key={r.id} value={r.id}>
                {profileOption(r)}
              </option>
            ))}
          </select>
        </label>
        {person === null ? (
          <EmptyPerson text={t(n === 1 ? 'lingji.compatibility.selectFirstProfile' : 'lingji.compatibility.selectSecondProfile')} />
        ) : (
          <PersonCard
            gender={person.gender}
            label={t(`hehun:person${n}`)}
            nickname={person.nickname}
            bazi={person.bazi}
            mingGong={person.mingGong}
            mingGongKey="lingji.compatibility.mingGong"
          />
        )}
      </div>
    );
  };

  const compose = (
    <>
      <div className="lingji-intro">
        <span className="lingji-tool-glyph" aria-hidden="true">
          合
        </span>
        <div>
          <small>{t('lingji.compatibility.composeEyebrow')}</small>
          <h2>{t('lingji.compatibility.composeTitle')}</h2>
          <p>{t('lingji.compatibility.composeHint')}</p>
        </div>
      </div>
      {props.recordSource !== 'server' && <SourceRequired textKey="lingji.compatibility.profileSourceRequired" />}
      <div className="lingji-pair">
        {side(1)}
        <span className="lingji-pair-mark" aria-hidden="true">
          合
        </span>
        {side(2)}
      </div>
    </>
  );

  const notice = (
    <>
      {'input' in built && (
        <p className="lingji-ready">
          <LineIcon name="check" size={14} />
          <span>{t('lingji.compatibility.pairReady')}</span>
        </p>
      )}
      {code !== '' && (
        <p className="lingji-form-error" role="alert">
          {code === 'sameProfile' ? t('lingji.compatibility.sameProfile') : t('lingji.compatibility.profileInvalid')}
        </p>
      )}
    </>
  );

  const personCard = (p: HehunPersonData, n: 1 | 2) => (
    <PersonCard
      gender={p.gender}
      label={t(`hehun:person${n}`)}
      nickname={p.nickname}
      bazi={p.bazi}
      mingGong={p.mingGong}
      mingGongKey="lingji.compatibility.mingGong"
    />
  );

  return (
    <RecordToolFrame
      state={tool}
      onBack={props.onBack}
      onNotify={props.onNotify}
      glyph="合"
      description={t('lingji.compatibility.description')}
      row={(r) => (
        <>
          <strong>{`${r.person1.nickname} × ${r.person2.nickname}`}</strong>
          <small>{`${[...r.person1.bazi].slice(0, 4).join('')} · ${[...r.person2.bazi].slice(0, 4).join('')}`}</small>
          <small>{time(r.createdAt)}</small>
        </>
      )}
      compose={compose}
      composeNotice={notice}
      composeReady={'input' in built}
      onNewReading={() => {
        setFirst({ record: fallback, picked: false });
        setSecond({ record: null, picked: false });
      }}
      sourceCard={(r) => (
        <>
          <header>
            <span className="lingji-tool-glyph" aria-hidden="true">
              合
            </span>
            <StatusBadge status={r.status} text={(label) => t(tool.keys.status(label))} />
          </header>
          <div className="lingji-source-pair">
            <div>
              <small>{t('hehun:person1')}</small>
              <strong>{r.person1.nickname}</strong>
              <span>{pillarPairs(r.person1.bazi)}</span>
            </div>
            <span aria-hidden="true">×</span>
            <div>
              <small>{t('hehun:person2')}</small>
              <strong>{r.person2.nickname}</strong>
              <span>{pillarPairs(r.person2.bazi)}</span>
            </div>
          </div>
          {(r.matchScore != null || (r.matchLevel ?? '') !== '') && (
            <dl className="lingji-summary-line">
              {r.matchScore != null && (
                <div>
                  <dt>{t('lingji.compatibility.matchScore')}</dt>
                  <dd>{scoreText(r.matchScore)}</dd>
                </div>
              )}
              {(r.matchLevel ?? '') !== '' && (
                <div>
                  <dt>{t('lingji.compatibility.matchLevel')}</dt>
                  <dd>{r.matchLevel}</dd>
                </div>
              )}
            </dl>
          )}
          <small className="lingji-source-time">{time(r.createdAt)}</small>
        </>
      )}
      analysisEyebrow={t('lingji.compatibility.analysisEyebrow')}
      analysisTitle={() => t('hehun:reportTitle')}
      report={(r) => {
        const content = r.analysisResult ?? r.answerContent;
        if (content == null) return null;
        return (
          <>
            <div className="lingji-pair lingji-pair-report">
              {personCard(r.person1, 1)}
              <span className="lingji-pair-mark" aria-hidden="true">
                合
              </span>
              {personCard(r.person2, 2)}
            </div>
            <ReportDocument content={content} reportType="hehun" />
          </>
        );
      }}
    />
  );
}
