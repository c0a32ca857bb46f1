// The partnership tool: two to nine chart records of the account as one
// team, the record saved for it, and the AI partnership report.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  deleteHehuoRecords,
  generateHehuoReport,
  getHehuoReport,
  listHehuoRecords,
  saveHehuoRecord,
  type HehuoPersonData,
  type HehuoRecordData,
  type HehuoSaveInput,
} from '../../base/commands';
import { LineIcon } from '../../base/icons/LineIcon';
import { ReportDocument } from '../../reports/ReportDocument';
import { RecordToolFrame, StatusBadge } from '../frame/RecordToolFrame';
import { timeText } from '../frame/model';
import { EmptyPerson, PersonCard, PillarStrip, SourceRequired } from '../frame/parts';
import { useRecordTool, type RecordToolCommands } from '../frame/useRecordTool';
import { buildHehuoPerson, defaultProfile, offeredProfiles, pickerOptions, profileOption, recordListState } from '../people';
import { useSession } from '../../base/session/session';
import type { RecordToolViewProps } from '../viewProps';
import {
  addSlot,
  buildHehuoInput,
  chooseForSlot,
  HEHUO_MAX_PERSONS,
  HEHUO_MIN_PERSONS,
  hehuoDedupeKey,
  hehuoPlaceholder,
  hehuoSearchText,
  initialSlots,
  partnershipKind,
  partnerColor,
  reconcileSlots,
  removeSlot,
  type TeamSlots,
} from './team';

const COMMANDS: RecordToolCommands<HehuoRecordData, HehuoSaveInput> = {
  list: ({ lastId, locale }) => listHehuoRecords({ lastId, locale }),
  save: saveHehuoRecord,
  get: getHehuoReport,
  generate: generateHehuoReport,
  remove: deleteHehuoRecords,
};

function roundedScore(score: number | null | undefined): string | null {
  return score == null || !Number.isFinite(score) ? null : `${Math.round(score)}/100`;
}

export function PartnershipView(props: RecordToolViewProps) {
  const { hasSession } = useSession();
  const { t } = useTranslation(['desktop', 'hehuo', 'common']);
  const offered = useMemo(
    () => offeredProfiles(props.records, props.recordSource, (r) => buildHehuoPerson(r) !== null),
    [props.records, props.recordSource],
  );
  const fallback = defaultProfile(offered, props.selectedRecord);
  const [slots, setSlots] = useState<TeamSlots>(() => initialSlots(fallback));

  // A redraw of the record list never empties a slot the user filled (see reconcileSlots).
  const { records, loading, ended } = recordListState(hasSession, props);
  useEffect(() => {
    setSlots((current) => reconcileSlots(current, { records, offered, loading, ended }, fallback));
  }, [records, offered, loading, ended, fallback]);

  const slotRecords = slots.map((slot) => slot.record);
  const options = pickerOptions(offered, slotRecords);
  const built = buildHehuoInput(slotRecords);

  // The search finds the kind as the window names it, too.
  const searchText = useCallback((r: HehuoRecordData) => hehuoSearchText(r, t), [t]);
  const tool = useRecordTool<HehuoRecordData, HehuoSaveInput>({
    tool: 'hehuo',
    onNotify: props.onNotify,
    commands: COMMANDS,
    build: () => built,
    dedupeKey: hehuoDedupeKey,
    placeholder: hehuoPlaceholder,
    searchText,
  });

  const changeSlots = (next: TeamSlots, error?: string) => {
    tool.setFormError(error ?? '');
    if (error !== undefined) return;
    setSlots(next);
    tool.setError('');
    tool.forgetSave();
  };
  const ready = slotRecords.filter((r) => r !== null && buildHehuoPerson(r) !== null).length;
  const allFilled = slotRecords.every((r) => r !== null);
  const code = tool.formError !== '' ? tool.formError : allFilled && 'error' in built ? built.error : '';
  const time = (text: string) => timeText(text, tool.locale);
  const full = slots.length >= HEHUO_MAX_PERSONS;

  const partner = (p: HehuoPersonData, i: number, compact: boolean) => (
    <PersonCard
      key={i}
      gender={p.gender}
      label={t('lingji.partnership.partnerNumber', { number: i + 1 })}
      nickname={p.nickname}
      bazi={p.bazi}
      mingGong={p.mingGong}
      mingGongKey="lingji.partnership.mingGong"
      avatar={[...p.nickname][0] ?? String(i + 1)}
      color={partnerColor(i)}
      compact={compact}
    />
  );

  const compose = (
    <>
      <div className="lingji-intro">
        <span className="lingji-tool-glyph" aria-hidden="true">
          <LineIcon name="workspace" size={22} />
        </span>
        <div>
          <small>{t('lingji.partnership.composeEyebrow')}</small>
          <h2>{t('lingji.partnership.composeTitle')}</h2>
          <p>{t('lingji.partnership.composeHint')}</p>
        </div>
      </div>
      {props.recordSource !== 'server' && <SourceRequired textKey="lingji.partnership.profileSourceRequired" />}
      <div className="lingji-team-toolbar">
        <strong className="lingji-team-counter">{`${ready}/${slots.length}`}</strong>
        <span>{t('hehuo:compatibilityBanner')}</span>
        <span>{t('lingji.partnership.teamCount', { count: slots.length })}</span>
        <button type="button" disabled={full} onClick={() => changeSlots(addSlot(slots))}>
          <LineIcon name="plus" size={14} />
          <span>{full ? t('lingji.partnership.maxReached') : t('lingji.partnership.addPartner')}</span>
        </button>
      </div>
      <div className="lingji-team-grid">
        {slotRecords.map((record, i) => {
          const person = record === null ? null : buildHehuoPerson(record);
          return (
            <div key={i} className="lingji-team-card" data-ready={person !== null ? 'true' : undefined}>
              <header>
                <span className="lingji-person-sign" style={{ background: partnerColor(i) }} aria-hidden="true">
                  {person !== null ? ([...person.nickname][0] ?? String(i + 1)) : String(i + 1)}
                </span>
                <div>
                  <small>{t('lingji.partnership.partnerNumber', { number: i + 1 })}</small>
                  <strong>{person?.nickname ?? t('hehuo:notSelected')}</strong>
                </div>
                {slots.length > HEHUO_MIN_PERSONS && (
                  <button
                    type="button"
                    className="lingji-remove"
                    aria-label={t('lingji.partnership.removePartner', { number: i + 1 })}
                    onClick={() => changeSlots(removeSlot(slots, i))}
                  >
                    ×
                  </button>
                )}
              </header>
              <select
                aria-label={t('lingji.partnership.selectProfile')}
                value={record?.id ?? ''}
                disabled={offered.length === 0}
                onChange={(e) => {
                  const change = chooseForSlot(slots, i, options.find((r) => r.id === e.target.value) ?? null);
                  changeSlots(change.slots, change.error);
                }}
              >
                <option value="">{t('hehuo:notSelected')}</option>
                {options.map((r) => (
                  <option key={r.id} value={r.id} disabled={slotRecords.some((other, j) => j !== i && other?.id === r.id)}>
                    {profileOption(r)}
                  </option>
                ))}
              </select>
              {person === null ? (
                <EmptyPerson text={t('hehuo:selectFromArchive')} />
              ) : (
                <>
                  <PillarStrip bazi={person.bazi} />
                  <footer>
                    <span>{t('lingji.partnership.mingGong')}</span>
                    <strong>{person.mingGong}</strong>
                  </footer>
                </>
              )}
            </div>
          );
        })}
      </div>
    </>
  );

  const notice = (
    <>
      {'input' in built && (
        <p className="lingji-ready">
          <LineIcon name="check" size={14} />
          <span>{t('lingji.partnership.teamReady', { count: built.input.persons.length })}</span>
        </p>
      )}
      {code !== '' && (
        <p className="lingji-form-error" role="alert">
          {code === 'duplicateProfile' ? t('lingji.partnership.duplicateProfile') : t('lingji.partnership.profileInvalid')}
        </p>
      )}
    </>
  );

  return (
    <RecordToolFrame
      state={tool}
      onBack={props.onBack}
      onNotify={props.onNotify}
      glyph={<LineIcon name="workspace" size={22} />}
      description={t('lingji.partnership.description')}
      row={(r) => {
        const score = roundedScore(r.matchScore);
        const count = t('lingji.partnership.teamCount', { count: r.persons.length });
        return (
          <>
            <strong>{r.persons.map((p) => p.nickname).join(' · ')}</strong>
            <small>{score === null ? count : `${count} · ${score}`}</small>
            <small>{time(r.createdAt)}</small>
          </>
        );
      }}
      compose={compose}
      composeNotice={notice}
      composeReady={'input' in built}
      onNewReading={() => setSlots(initialSlots(fallback))}
      sourceCard={(r) => {
        const score = roundedScore(r.matchScore);
        return (
          <>
            <header>
              <span className="lingji-tool-glyph" aria-hidden="true">
                <LineIcon name="workspace" size={20} />
              </span>
              <StatusBadge status={r.status} text={(label) => t(tool.keys.status(label))} />
            </header>
            <h3>{partnershipKind(r, t)}</h3>
            <div className="lingji-team-compact">{r.persons.map((p, i) => partner(p, i, true))}</div>
            <dl className="lingji-summary-line">
              <div>
                <dd>{t('lingji.partnership.teamCount', { count: r.persons.length })}</dd>
              </div>
              {score !== null && (
                <div>
                  <dt>{t('lingji.partnership.matchScore')}</dt>
                  <dd>{score}</dd>
                </div>
              )}
            </dl>
            <small className="lingji-source-time">{time(r.createdAt)}</small>
          </>
        );
      }}
      analysisEyebrow={t('lingji.partnership.analysisEyebrow')}
      analysisTitle={() => t('hehuo:reportTitle')}
      report={(r) => {
        const content = r.answerContent ?? r.analysisResult;
        if (content == null) return null;
        return (
          <>
            <div className="lingji-team-full">{r.persons.map((p, i) => partner(p, i, false))}</div>
            <ReportDocument content={content} reportType="hehuo" />
          </>
        );
      }}
    />
  );
}
