// Small pieces the tool views share: the four-pillar strip, the person card
// and the profile picker line for a chart record.
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { LineIcon } from '../../base/icons/LineIcon';

/** The desktop keys of the four pillars' labels, year to hour. */
export const PILLAR_KEYS = ['chart.pillar.year', 'chart.pillar.month', 'chart.pillar.day', 'chart.pillar.hour'] as const;

/** Year, month, day and hour, each with its stem over its branch; "—" where a character is missing. */
export function PillarStrip({ bazi }: { bazi: string | readonly string[] }) {
  const { t } = useTranslation('desktop');
  const chars = typeof bazi === 'string' ? [...bazi.replace(/\s+/gu, '')] : [...bazi];
  return (
    <div className="lingji-pillars">
      {PILLAR_KEYS.map((key, i) => (
        <div key={key} className="lingji-pillar" data-day={i === 2 ? 'true' : undefined}>
          <small>{t(key)}</small>
          <strong>{chars[i * 2] || '—'}</strong>
          <strong>{chars[i * 2 + 1] || '—'}</strong>
        </div>
      ))}
    </div>
  );
}

export interface PersonCardProps {
  gender: string;
  label: ReactNode;
  nickname: string;
  bazi: string;
  mingGong: string | null | undefined;
  mingGongKey: string;
  avatar?: ReactNode;
  color?: string;
  compact?: boolean;
}

/** One person of a pair or a team: sign, label, name, gender, pillars and life palace. */
export function PersonCard(props: PersonCardProps) {
  const { t } = useTranslation(['desktop', 'common']);
  const female = props.gender === 'female';
  const pairs = [...props.bazi.replace(/\s+/gu, '')];
  const compactPillars = [0, 2, 4, 6].map((i) => pairs.slice(i, i + 2).join('')).filter((p) => p !== '').join(' ');
  return (
    <div className="lingji-person" data-compact={props.compact ? 'true' : undefined}>
      <header>
        <span className="lingji-person-sign" style={props.color ? { background: props.color } : undefined} aria-hidden="true">
          {props.avatar ?? (female ? '坤' : '乾')}
        </span>
        <div>
          <small>{props.label}</small>
          <strong>{props.nickname}</strong>
          <span>{female ? t('common:normal.female') : t('common:normal.male')}</span>
        </div>
      </header>
      {props.compact ? <p className="lingji-person-pillars">{compactPillars}</p> : <PillarStrip bazi={props.bazi} />}
      <footer>
        <span>{t(props.mingGongKey)}</span>
        <strong>{props.mingGong || '—'}</strong>
      </footer>
    </div>
  );
}

/** The line a picker view shows until the account's chart records have arrived. */
export function SourceRequired({ textKey }: { textKey: string }) {
  const { t } = useTranslation('desktop');
  return (
    <p className="lingji-notice">
      <LineIcon name="cloud" size={14} />
      <span>{t(textKey)}</span>
    </p>
  );
}

/** An empty person place: an icon and what to choose. */
export function EmptyPerson({ text }: { text: string }) {
  return (
    <div className="lingji-person lingji-person-empty">
      <LineIcon name="records" size={20} />
      <span>{text}</span>
    </div>
  );
}
