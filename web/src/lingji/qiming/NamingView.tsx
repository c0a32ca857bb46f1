// The naming tool: one to five candidate names for a person, a company or a
// product, optionally with recommendations, saved as a record and analysed by
// the AI, with each name's scores and the report.
import { useCallback, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  deleteQimingRecords,
  generateQimingReport,
  getQimingReport,
  listQimingRecords,
  saveQimingRecord,
  type QimingRecordData,
  type QimingSaveInput,
} from '../../base/commands';
import type { ChartRecord } from '../../base/records/chartRecord';
import { onTabListKeyDown, tabIndexOf } from '../../base/hooks/tabList';
import { ReportDocument } from '../../reports/ReportDocument';
import { RecordToolFrame, StatusBadge } from '../frame/RecordToolFrame';
import { timeText, type RecordFilters } from '../frame/model';
import { PILLAR_KEYS } from '../frame/parts';
import { useRecordTool, type RecordToolCommands } from '../frame/useRecordTool';
import { pickerOptions, recordListState, useProfileChoice } from '../people';
import { useSession } from '../../base/session/session';
import type { RecordToolViewProps } from '../viewProps';
import { NameScoreCard, NamingTagEditor } from './NamingParts';
import {
  buildQimingPersonInfo,
  buildQimingSaveInput,
  INITIAL_COMPOSE,
  parseQimingAnalysis,
  QIMING_AVOID_MAX_LENGTH,
  QIMING_FIELD_MAX,
  QIMING_KEYWORD_MAX_LENGTH,
  QIMING_MAX_KEYWORDS,
  QIMING_MAX_NAMES,
  QIMING_NAME_MAX_LENGTH,
  QIMING_NAME_TYPES,
  QIMING_NAMING_TYPES,
  QIMING_SURNAME_MAX,
  qimingDedupeKey,
  qimingDisplayNames,
  qimingErrorKey,
  qimingPlaceholder,
  qimingSearchText,
  qimingSubjectLine,
  type QimingCompose,
  type QimingNamingType,
} from './naming';

const SECTION_NUMBERS = ['一', '二', '三', '四'];

function genderOfRecord(record: ChartRecord | null): 'male' | 'female' {
  return record?.gender === '女' ? 'female' : 'male';
}

export function NamingView(props: RecordToolViewProps) {
  const { hasSession } = useSession();
  const { t } = useTranslation(['desktop', 'qiming']);
  const [compose, setCompose] = useState<QimingCompose>(INITIAL_COMPOSE);
  // Every listed record may be chosen; the first choice is the selected record, held like the
  // user's own (the gender toggle was set from it), so it too outlives redraws of the record list.
  const [choice, setChoice] = useProfileChoice(recordListState(hasSession, props), props.records, props.selectedRecord, {
    record: props.selectedRecord,
    picked: true,
  });
  const profile = choice.record;
  const options = pickerOptions(props.records, [profile]);
  const [gender, setGender] = useState<'male' | 'female'>(genderOfRecord(props.selectedRecord));
  const [typeFilter, setTypeFilter] = useState<QimingNamingType | 'all'>('all');
  const typeFilterRef = useRef(typeFilter);
  typeFilterRef.current = typeFilter;

  const person = useMemo(
    () => (props.recordSource === 'server' && profile !== null ? buildQimingPersonInfo(profile, gender) : null),
    [props.recordSource, profile, gender],
  );

  const commands = useMemo<RecordToolCommands<QimingRecordData, QimingSaveInput>>(
    () => ({
      list: ({ lastId, locale, filters }) =>
        listQimingRecords({
          lastId,
          locale,
          namingType: typeFilterRef.current === 'all' ? undefined : typeFilterRef.current,
          status: filters.status === 'all' ? undefined : filters.status,
          startDate: filters.startDate || undefined,
          endDate: filters.endDate || undefined,
        }),
      save: saveQimingRecord,
      get: getQimingReport,
      generate: generateQimingReport,
      remove: deleteQimingRecords,
    }),
    [],
  );
  const serverFilterKey = useCallback(
    (f: RecordFilters) => JSON.stringify([typeFilter, f.status, f.startDate, f.endDate]),
    [typeFilter],
  );
  const accept = useCallback((r: QimingRecordData) => typeFilter === 'all' || r.namingType === typeFilter, [typeFilter]);

  // The search finds the naming type as the rows show it.
  const searchText = useCallback((r: QimingRecordData) => `${qimingSearchText(r)} ${t(`qiming:namingTypes.${r.namingType}`)}`, [t]);
  const tool = useRecordTool<QimingRecordData, QimingSaveInput>({
    tool: 'qiming',
    onNotify: props.onNotify,
    commands,
    build: () => buildQimingSaveInput(compose, person),
    dedupeKey: qimingDedupeKey,
    placeholder: qimingPlaceholder,
    searchText,
    serverFilterKey,
    accept,
  });

  const edit = (change: Partial<QimingCompose>) => {
    setCompose((c) => ({ ...c, ...change }));
    tool.setFormError('');
  };
  const typeLabel = (type: string) => t(`qiming:namingTypes.${type}`);
  const time = (text: string) => timeText(text, tool.locale);
  const type = compose.namingType;
  const personal = type === 'personal';
  const recommendNumber = SECTION_NUMBERS[personal ? 2 : 3]!;

  const field = (label: string, value: string, max: number, placeholder: string, change: (v: string) => void) => (
    <label className="lingji-field">
      <span>{label}</span>
      <input value={value} maxLength={max} placeholder={placeholder} onChange={(e) => change(e.target.value)} />
    </label>
  );

  const composePane = (
    <>
      <div className="lingji-intro">
        <span className="lingji-tool-glyph" aria-hidden="true">
          名
        </span>
        <div>
          <small>{t('qiming:aiVersion')}</small>
          <h2>{t('lingji.naming.composeTitle')}</h2>
        </div>
      </div>
      <div className="lingji-tabs" role="tablist" onKeyDown={onTabListKeyDown}>
        {QIMING_NAMING_TYPES.map((nt) => (
          <button key={nt} type="button" role="tab" aria-selected={nt === type} tabIndex={tabIndexOf(nt === type)} onClick={() => edit({ namingType: nt })}>
            {typeLabel(nt)}
          </button>
        ))}
      </div>
      <section className="lingji-card-section">
        <header>
          <span className="lingji-step">{SECTION_NUMBERS[0]}</span>
          <div>
            <h3>{t('qiming:basicInfo')}</h3>
            <p>{t(`lingji.naming.contextHint.${type}`)}</p>
          </div>
        </header>
        {personal && (
          <>
            <fieldset className="lingji-toggle">
              <legend>{`${t('qiming:gender.male')} / ${t('qiming:gender.female')}`}</legend>
              {(['male', 'female'] as const).map((g) => (
                <button
                  key={g}
                  type="button"
                  aria-pressed={gender === g}
                  onClick={() => {
                    setGender(g);
                    tool.setFormError('');
                  }}
                >
                  {t(`qiming:gender.${g}`)}
                </button>
              ))}
            </fieldset>
            <label className="lingji-field">
              <span>{t('qiming:selectProfile')}</span>
              <select
                value={profile?.id ?? ''}
                onChange={(e) => {
                  const record = options.find((r) => r.id === e.target.value) ?? null;
                  setChoice({ record, picked: true });
                  setGender(genderOfRecord(record));
                  tool.setFormError('');
                }}
              >
                {profile === null && <option value="">—</option>}
                {options.map((r) => (
                  <option key={r.id} value={r.id}>
                    {`${r.name} · ${r.birthDate}`}
                  </option>
                ))}
              </select>
            </label>
            {profile !== null && (
              <div className="lingji-profile-card">
                <div>
                  <strong>{profile.name}</strong>
                  <span>{[profile.birthDate, profile.birthPlace].join(' · ')}</span>
                  <span>{t(`qiming:gender.${genderOfRecord(profile)}`)}</span>
                </div>
                <dl className="lingji-profile-pillars">
                  {profile.pillars.map((p, i) => (
                    <div key={p.label}>
                      <dt>{PILLAR_KEYS[i] === undefined ? p.label : t(PILLAR_KEYS[i])}</dt>
                      <dd>{`${p.stem}${p.branch}`}</dd>
                    </div>
                  ))}
                </dl>
              </div>
            )}
            {props.recordSource !== 'server' ? (
              <p className="lingji-notice">{t('lingji.naming.profileSourceRequired')}</p>
            ) : (
              person === null && <p className="lingji-notice">{t('lingji.naming.profileInvalid')}</p>
            )}
            {field(t('qiming:surname'), compose.surname, QIMING_SURNAME_MAX, t('qiming:surnamePlaceholder'), (v) =>
              edit({ surname: v }),
            )}
          </>
        )}
        {type === 'company' &&
          field(t('qiming:industry'), compose.industry, QIMING_FIELD_MAX, t('qiming:industryPlaceholder'), (v) =>
            edit({ industry: v }),
          )}
        {type === 'product' && (
          <>
            {field(t('qiming:productCategory'), compose.category, QIMING_FIELD_MAX, t('qiming:productCategoryPlaceholder'), (v) =>
              edit({ category: v }),
            )}
            {field(t('qiming:targetAudience'), compose.audience, QIMING_FIELD_MAX, t('qiming:targetAudiencePlaceholder'), (v) =>
              edit({ audience: v }),
            )}
          </>
        )}
      </section>
      <section className="lingji-card-section">
        <header>
          <span className="lingji-step">{SECTION_NUMBERS[1]}</span>
          <div>
            <h3>{personal ? t('qiming:selectedNames') : type === 'company' ? t('qiming:companyNames') : t('qiming:productNames')}</h3>
            <p>{t('lingji.naming.candidatesHint')}</p>
          </div>
        </header>
        <NamingTagEditor
          label={personal ? t('qiming:inputName') : t('qiming:inputFullName')}
          placeholder={personal ? t('qiming:inputName') : t('qiming:inputFullName')}
          entries={compose.names}
          limit={QIMING_MAX_NAMES}
          maxLength={QIMING_NAME_MAX_LENGTH}
          onChange={(names) => edit({ names })}
        />
      </section>
      {!personal && (
        <section className="lingji-card-section">
          <header>
            <span className="lingji-step">{SECTION_NUMBERS[2]}</span>
            <div>
              <h3>{type === 'company' ? t('qiming:brandValues') : t('qiming:positioning')}</h3>
              <p>{t('lingji.naming.optionalKeywords')}</p>
            </div>
          </header>
          {type === 'company' ? (
            <NamingTagEditor
              label={t('qiming:brandValues')}
              placeholder={t('qiming:brandValuesPlaceholder')}
              entries={compose.brandValues}
              limit={QIMING_MAX_KEYWORDS}
              maxLength={QIMING_KEYWORD_MAX_LENGTH}
              onChange={(brandValues) => edit({ brandValues })}
            />
          ) : (
            <NamingTagEditor
              label={t('qiming:positioning')}
              placeholder={t('qiming:positioningPlaceholder')}
              entries={compose.positioning}
              limit={QIMING_MAX_KEYWORDS}
              maxLength={QIMING_KEYWORD_MAX_LENGTH}
              onChange={(positioning) => edit({ positioning })}
            />
          )}
        </section>
      )}
      <section className="lingji-card-section">
        <header>
          <span className="lingji-step">{recommendNumber}</span>
          <div>
            <h3>{t('qiming:recommendNames')}</h3>
            <p>{t('qiming:recommendNamesHint')}</p>
          </div>
          <button
            type="button"
            role="switch"
            className="lingji-switch"
            aria-checked={compose.recommend}
            aria-label={t('qiming:recommendNames')}
            onClick={() => edit({ recommend: !compose.recommend })}
          >
            <span />
          </button>
        </header>
        {compose.recommend && (
          <>
            {personal && (
              <fieldset className="lingji-toggle">
                <legend>{t('qiming:nameType')}</legend>
                {QIMING_NAME_TYPES.map((nt) => (
                  <button key={nt} type="button" aria-pressed={compose.nameType === nt} onClick={() => edit({ nameType: nt })}>
                    {t(`qiming:nameTypes.${nt}`)}
                  </button>
                ))}
              </fieldset>
            )}
            <div className="lingji-field">
              <span>{t('qiming:avoidChars')}</span>
              <NamingTagEditor
                label={t('qiming:avoidChars')}
                placeholder={t('qiming:inputAvoidChar')}
                entries={compose.avoidChars}
                limit={QIMING_MAX_KEYWORDS}
                maxLength={QIMING_AVOID_MAX_LENGTH}
                onChange={(avoidChars) => edit({ avoidChars })}
              />
            </div>
          </>
        )}
      </section>
    </>
  );

  const notice =
    tool.formError !== '' ? (
      <p className="lingji-form-error" role="alert">
        {t(qimingErrorKey(tool.formError))}
      </p>
    ) : null;

  const typeFilterControl = (
    <label>
      <span>{t('lingji.naming.typeFilter')}</span>
      <select value={typeFilter} onChange={(e) => setTypeFilter(e.target.value as QimingNamingType | 'all')}>
        <option value="all">{t('lingji.naming.allTypes')}</option>
        {QIMING_NAMING_TYPES.map((nt) => (
          <option key={nt} value={nt}>
            {typeLabel(nt)}
          </option>
        ))}
      </select>
    </label>
  );

  return (
    <RecordToolFrame
      state={tool}
      onBack={props.onBack}
      onNotify={props.onNotify}
      glyph="名"
      description={hasSession ? t('lingji.naming.description') : t('qiming:description')}
      extraFilters={typeFilterControl}
      row={(r) => {
        const names = qimingDisplayNames(r);
        return (
          <>
            <strong>{names.length > 0 ? names.join(' · ') : typeLabel(r.namingType)}</strong>
            <small>{`${typeLabel(r.namingType)} · ${time(r.createdAt)}`}</small>
          </>
        );
      }}
      compose={composePane}
      composeNotice={notice}
      composeReady
      onNewReading={() => {
        setCompose(INITIAL_COMPOSE);
        setGender(genderOfRecord(props.selectedRecord));
      }}
      sourceCard={(r) => {
        const names = qimingDisplayNames(r);
        const subject = qimingSubjectLine(r);
        return (
          <>
            <header>
              <span className="lingji-tool-glyph" aria-hidden="true">
                名
              </span>
              <StatusBadge status={r.status} text={(label) => t(tool.keys.status(label))} />
            </header>
            <small>{typeLabel(r.namingType)}</small>
            <h3>{names.length > 0 ? names.join(' · ') : t('qiming:notGenerated')}</h3>
            {subject !== '' && <p>{subject}</p>}
            {r.namingType === 'personal' && (r.baziInfo ?? '') !== '' && (
              <p className="lingji-source-line">
                <span>{t('qiming:baziInfo')}</span>
                <strong>{r.baziInfo}</strong>
              </p>
            )}
            <small className="lingji-source-time">{time(r.createdAt)}</small>
          </>
        );
      }}
      analysisEyebrow={t('qiming:aiVersion')}
      analysisTitle={(r) =>
        r.namingType === 'company' ? t('qiming:companyResult') : r.namingType === 'product' ? t('qiming:productResult') : t('qiming:result')
      }
      report={(r) => {
        if (r.answerContent == null && r.analysisResult == null) return null;
        const analysis = parseQimingAnalysis(r.analysisResult);
        return (
          <>
            {(analysis.userNames.length > 0 || analysis.recommendedNames.length > 0) && (
              <div className="lingji-name-highlights">
                {analysis.userNames.length > 0 && <h3>{t('qiming:userNames')}</h3>}
                {analysis.userNames.map((s, i) => (
                  <NameScoreCard key={`u${i}`} score={s} />
                ))}
                {analysis.recommendedNames.length > 0 && <h3>{t('qiming:recommendedNames')}</h3>}
                {analysis.recommendedNames.map((s, i) => (
                  <NameScoreCard key={`r${i}`} score={s} />
                ))}
              </div>
            )}
            {r.answerContent != null && <ReportDocument content={r.answerContent} reportType="qiming" />}
          </>
        );
      }}
    />
  );
}
