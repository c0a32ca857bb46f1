// The bone-weight tool: a signed-in user with chart records sees the weight of
// the chosen record at once; anyone else types a birth date, time and gender
// and presses the button. Nothing leaves the computer and nothing is stored.
import { useId, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { DateField, LineIcon, type ChartRecord, type RecordSource } from '../../base';
import { useSession } from '../../base/session/session';
import {
  BONE_WEIGHT_MAX_YEAR,
  BONE_WEIGHT_MIN_YEAR,
  boneWeightForRecord,
  computeBoneWeight,
  parseBoneWeightWallClock,
  type BoneWeightGender,
  type BoneWeightResult,
} from './boneWeight';
import { pickerOptions, recordListState, useProfileChoice } from '../people';
import { BoneWeightResultView } from './BoneWeightResultView';
import './chenggu.css';

export interface BoneWeightToolProps {
  onBack: () => void;
  records: ChartRecord[];
  recordSource: RecordSource;
  selectedRecord: ChartRecord | null;
}

const GENDERS: readonly BoneWeightGender[] = ['male', 'female'];

function weighRecord(record: ChartRecord): BoneWeightResult | null {
  try {
    return boneWeightForRecord(record);
  } catch {
    // Only incomplete tables fail; the record then shows as one that cannot be weighed.
    return null;
  }
}

export function BoneWeightTool({ onBack, records, recordSource, selectedRecord }: BoneWeightToolProps) {
  const { t } = useTranslation(['desktop', 'chenggu']);
  const { hasSession } = useSession();

  // Every listed record may be weighed. Until the user chooses, the tool weighs the selected
  // record, else the first; a choice outlives redraws of the record list.
  const fallback = selectedRecord ?? records[0] ?? null;
  const [choice, setChoice] = useProfileChoice(recordListState(hasSession, { records, recordSource }), records, fallback);
  const current = choice.record ?? fallback;
  const options = pickerOptions(records, [current]);
  const profileMode = hasSession && current !== null;

  const profileResult = useMemo(() => (profileMode && current !== null ? weighRecord(current) : null), [profileMode, current]);

  const [dateText, setDateText] = useState('');
  const [timeText, setTimeText] = useState('12:00');
  const [gender, setGender] = useState<BoneWeightGender>('male');
  const [invalid, setInvalid] = useState(false);
  const [guestResult, setGuestResult] = useState<BoneWeightResult | null>(null);
  const genderLabel = useId();

  const calculate = () => {
    const wall = parseBoneWeightWallClock(`${dateText}T${timeText}`);
    let next: BoneWeightResult | null = null;
    try {
      next = wall === null ? null : computeBoneWeight(wall, gender);
    } catch {
      // Only incomplete tables fail; the input is then reported like a refused one.
    }
    setGuestResult(next);
    setInvalid(next === null);
  };

  const result = profileMode ? profileResult : guestResult;
  const subject = profileMode && current !== null ? current.name : t('lingji.chenggu.guestSubject');

  return (
    <div className="chenggu-tool">
      <header className="chenggu-header">
        <button type="button" className="chenggu-back" aria-label={t('lingji.backToCatalog')} onClick={onBack}>
          <LineIcon name="back" size={16} />
        </button>
        <div className="chenggu-header-text">
          <small className="chenggu-eyebrow">{t('lingji.chenggu.eyebrow')}</small>
          <h1>{t('chenggu:title')}</h1>
          <p>{t('chenggu:description')}</p>
        </div>
        <LineIcon name="sliders" size={25} className="chenggu-header-icon" />
      </header>

      <div className="chenggu-layout">
        <aside className="chenggu-input-card">
          <small className="chenggu-eyebrow">{t('lingji.chenggu.inputEyebrow')}</small>
          <h2>{t(profileMode ? 'lingji.chenggu.profileTitle' : 'lingji.chenggu.guestTitle')}</h2>

          {profileMode && current !== null ? (
            <>
              <label className="chenggu-field">
                <span>{t('chenggu:selectArchive')}</span>
                <select
                  value={current.id}
                  onChange={(e) => setChoice({ record: options.find((r) => r.id === e.target.value) ?? null, picked: true })}
                >
                  {options.map((r) => (
                    <option key={r.id} value={r.id}>
                      {r.name} · {r.birthDate}
                    </option>
                  ))}
                </select>
              </label>
              <div className="chenggu-record">
                <LineIcon name="records" size={16} />
                <div>
                  <strong>{current.name}</strong>
                  <span>
                    {current.birthDate} · {current.birthPlace}
                  </span>
                </div>
                <span className="chenggu-record-gender">{current.gender}</span>
              </div>
              {recordSource !== 'server' && <p className="chenggu-note">{t('lingji.chenggu.sampleProfile')}</p>}
              {profileResult === null && (
                <p className="chenggu-error" role="alert">
                  {t(current.isUnknownTime ? 'lingji.chenggu.unknownHour' : 'lingji.chenggu.invalidProfile')}
                </p>
              )}
            </>
          ) : (
            <>
              <p className="chenggu-note">{t('lingji.chenggu.guestHint')}</p>
              <label className="chenggu-field">
                <span>{t('lingji.chenggu.birthDate')}</span>
                <DateField
                  min={`${BONE_WEIGHT_MIN_YEAR}-01-01`}
                  max={`${BONE_WEIGHT_MAX_YEAR}-12-31`}
                  value={dateText}
                  onChange={setDateText}
                />
              </label>
              <label className="chenggu-field">
                <span>{t('lingji.chenggu.birthTime')}</span>
                <DateField kind="time" value={timeText} onChange={setTimeText} />
              </label>
              <div className="chenggu-field" role="group" aria-labelledby={genderLabel}>
                <span id={genderLabel}>{t('lingji.chenggu.gender')}</span>
                <div className="chenggu-toggle">
                  {GENDERS.map((g) => (
                    <button key={g} type="button" aria-pressed={gender === g} onClick={() => setGender(g)}>
                      {t(`lingji.chenggu.${g}`)}
                    </button>
                  ))}
                </div>
              </div>
              {invalid && (
                <p className="chenggu-error" role="alert">
                  {t('lingji.chenggu.invalidDate')}
                </p>
              )}
              <button type="button" className="chenggu-calculate" onClick={calculate}>
                <LineIcon name="sparkles" size={16} />
                {t('lingji.chenggu.calculate')}
              </button>
            </>
          )}

          <p className="chenggu-method">
            <LineIcon name="check" size={14} />
            <span>
              <strong>{t('lingji.localCalculation')}</strong> {t('lingji.chenggu.method')}
            </span>
          </p>
        </aside>

        <section className="chenggu-result-area">
          {result !== null ? (
            <BoneWeightResultView result={result} subject={subject} />
          ) : (
            <div className="chenggu-empty">
              <span className="chenggu-empty-glyph" aria-hidden="true">
                秤
              </span>
              <h2>{t('lingji.chenggu.emptyTitle')}</h2>
              <p>{t(hasSession ? 'lingji.chenggu.emptyProfile' : 'lingji.chenggu.emptyGuest')}</p>
            </div>
          )}
        </section>
      </div>
    </div>
  );
}
