// One bone-weight reading: the weight seal, the sum of the four weights, the
// eight characters, the classical verse and its commentary.
import { Fragment, useId } from 'react';
import { useTranslation } from 'react-i18next';
import { LineIcon } from '../../base';
import type { BoneWeightResult } from './boneWeight';

export interface BoneWeightResultViewProps {
  result: BoneWeightResult;
  /** Shown before the lunar date: the record's name or the guest's label. */
  subject: string;
}

const PILLAR_KEYS = ['chenggu:yearPillar', 'chenggu:monthPillar', 'chenggu:dayPillar', 'chenggu:timePillar'] as const;

/** Which month weighed a leap month: its own (first half, or the twelfth, which has no month after it) or the next. */
function leapNoteKey(leap: BoneWeightResult['leapMonth']): string {
  if (leap.shiftedAfterFifteenth) return 'lingji.chenggu.leapShifted';
  return leap.afterFifteenth ? 'lingji.chenggu.leapLastMonth' : 'lingji.chenggu.leapKept';
}

export function BoneWeightResultView({ result, subject }: BoneWeightResultViewProps) {
  const { t } = useTranslation(['desktop', 'chenggu']);
  const id = useId();
  const title = result.fortune.title || t('lingji.chenggu.classicTitle');
  const verseLines = result.fortune.verse === '' ? [] : result.fortune.verse.split('\n');
  const { parts } = result;
  const terms = [
    { label: PILLAR_KEYS[0], name: parts.yearGanZhi, qian: parts.yearQian },
    { label: PILLAR_KEYS[1], name: parts.lunarMonth, qian: parts.monthQian },
    { label: PILLAR_KEYS[2], name: parts.lunarDay, qian: parts.dayQian },
    { label: PILLAR_KEYS[3], name: parts.timeZhi, qian: parts.hourQian },
  ];

  return (
    <article className="chenggu-result" data-grade={result.grade}>
      <header className="chenggu-hero">
        <div className="chenggu-seal">
          <span className="chenggu-seal-label">{t('chenggu:boneWeight')}</span>
          <strong className="chenggu-seal-weight">
            {t('lingji.chenggu.weightFormat', { liang: result.liang, qian: result.qian })}
          </strong>
          <span className="chenggu-seal-grade">{t(`lingji.chenggu.grade.${result.grade}`)}</span>
        </div>
        <div className="chenggu-hero-text">
          <small className="chenggu-eyebrow">{t('lingji.chenggu.resultEyebrow')}</small>
          <h2>{title}</h2>
          <p className="chenggu-hero-line">
            {subject} · {result.lunarText}
          </p>
          <span className="chenggu-chip">
            <LineIcon name="check" size={13} />
            {t('lingji.localCalculation')}
          </span>
        </div>
      </header>

      <section className="chenggu-card chenggu-formula" aria-labelledby={`${id}-formula`}>
        <h3 id={`${id}-formula`} className="chenggu-card-title">
          {t('lingji.chenggu.formula')}
        </h3>
        <div className="chenggu-formula-row">
          {terms.map((term, i) => (
            <Fragment key={term.label}>
              {i > 0 && (
                <span className="chenggu-sign" aria-hidden="true">
                  ＋
                </span>
              )}
              <div className="chenggu-term">
                <small>{t(term.label)}</small>
                <strong>{term.name}</strong>
                <span>{t('lingji.chenggu.qian', { count: term.qian })}</span>
              </div>
            </Fragment>
          ))}
          <span className="chenggu-sign" aria-hidden="true">
            ＝
          </span>
          <div className="chenggu-term chenggu-total">
            <small>{t('lingji.chenggu.total')}</small>
            <strong>{result.weightKey}</strong>
            <span>
              {result.totalQian} {t('lingji.chenggu.qianUnit')}
            </span>
          </div>
        </div>
      </section>

      <section className="chenggu-card chenggu-bazi" aria-labelledby={`${id}-bazi`}>
        <header className="chenggu-card-header">
          <h3 id={`${id}-bazi`} className="chenggu-card-title">
            {t('chenggu:bazi')}
          </h3>
          <small>{t('chenggu:ganzhiInfo')}</small>
        </header>
        <div className="chenggu-pillars">
          {PILLAR_KEYS.map((key, i) => (
            <div key={key} className={i === 2 ? 'chenggu-pillar is-day-master' : 'chenggu-pillar'} data-day-master={i === 2 || undefined}>
              <small>{t(key)}</small>
              <strong>{result.bazi[i * 2]}</strong>
              <strong>{result.bazi[i * 2 + 1]}</strong>
            </div>
          ))}
        </div>
      </section>

      <section className="chenggu-card chenggu-classic" aria-labelledby={`${id}-classic`}>
        <span className="chenggu-badge" aria-hidden="true">
          骨
        </span>
        <small className="chenggu-eyebrow">{t('lingji.chenggu.original')}</small>
        <h3 id={`${id}-classic`}>{title}</h3>
        {verseLines.length > 0 ? (
          <p className="chenggu-verse">
            {verseLines.map((line, i) => (
              <span key={i}>{line}</span>
            ))}
          </p>
        ) : (
          <p className="chenggu-verse-missing">{t('lingji.chenggu.classicUnavailable')}</p>
        )}
        {result.fortune.notes !== '' && <p className="chenggu-notes">{result.fortune.notes}</p>}
      </section>

      {result.leapMonth.isLeap && (
        <p className="chenggu-leap-note">
          <LineIcon name="calendar" size={14} />
          {t(leapNoteKey(result.leapMonth))}
        </p>
      )}

      <p className="chenggu-disclaimer">{t('lingji.chenggu.disclaimer')}</p>
    </article>
  );
}
