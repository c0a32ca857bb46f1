// The inspector's parameters tab: how the chart was calculated, and the
// display settings that redraw it at once.
import { useTranslation } from 'react-i18next';
import type { BaziChartRecord } from '../../engine/calendar';
import type { BaziChartSettings } from '../../base/chartSettings';
import { useLunarDateLabel } from '../../base/hooks/useLunarDateLabel';
import { displayBirthDate } from '../../base/records/chartRecord';
import { shownRecord } from '../chartModel';

const SWITCHES: readonly { key: keyof BaziChartSettings; label: string; session?: boolean }[] = [
  { key: 'isMangPai', label: 'parameters.mangPai' },
  { key: 'showTmsZhu', label: 'parameters.tms' },
  { key: 'showShenSha', label: 'parameters.shenSha' },
  { key: 'showLiuShi', label: 'parameters.liuShi' },
  { key: 'lateZiSect', label: 'parameters.lateZi' },
  { key: 'reverseZhuOrder', label: 'parameters.reverse' },
  { key: 'forceSouthHemisphere', label: 'parameters.south', session: true },
];

export function ParametersTab(props: {
  record: BaziChartRecord;
  settings: BaziChartSettings;
  onSettings: (change: Partial<BaziChartSettings>) => void;
  onEdit: () => void;
}) {
  const { t, i18n } = useTranslation('desktop');
  const record = shownRecord(props.record, props.settings);
  const lunar = useLunarDateLabel(record);
  const rows: [string, string][] = [
    ['parameters.solar', displayBirthDate(record)],
    ['parameters.lunar', lunar],
    ['parameters.place', record.birthPlace],
    [
      'parameters.timeStandard',
      t(record.isSolarTime ? 'parameters.timeStandardValue' : record.isDST ? 'parameters.timeStandardDst' : 'parameters.timeStandardStandard'),
    ],
  ];
  if (record.isSolarTime) {
    rows.push([
      'parameters.coordinates',
      record.birthLongitude === null
        ? t('parameters.notSet')
        : `${record.birthLongitude.toFixed(4)}, ${(record.birthLatitude ?? 0).toFixed(4)}`,
    ]);
  }
  if (record.isUnknownTime) rows.push(['parameters.unknownHour', t('parameters.yes')]);
  rows.push(['parameters.lateRat', t(props.settings.lateZiSect ? 'parameters.lateRatNextDay' : 'parameters.lateRatValue')]);
  rows.push(['parameters.version', t('parameters.versionValue')]);
  return (
    <div className="bazi-parameters">
      <p className="bazi-callout">{t('parameters.callout')}</p>
      <dl className="bazi-parameter-rows">
        {rows.map(([key, value]) => (
          <div key={key} data-row={key}>
            <dt>{t(key)}</dt>
            <dd>{value}</dd>
          </div>
        ))}
      </dl>
      <p className="bazi-eyebrow">{t('parameters.liveEyebrow').toLocaleUpperCase(i18n.language)}</p>
      <h3>{t('parameters.liveTitle')}</h3>
      <p className="bazi-detail">{t('parameters.liveHint')}</p>
      <ul className="bazi-switches">
        {SWITCHES.map((s) => (
          <li key={s.key}>
            <label>
              <input
                type="checkbox"
                role="switch"
                data-setting={s.key}
                checked={props.settings[s.key]}
                disabled={s.key === 'lateZiSect' && record.isUnknownTime}
                onChange={() => props.onSettings({ [s.key]: !props.settings[s.key] })}
              />
              <span>{t(s.label)}</span>
              <small className="bazi-scope">{t(s.session ? 'parameters.scopeSession' : 'parameters.scopeGlobal')}</small>
            </label>
            <p className="bazi-detail">{t(`${s.label}Desc`)}</p>
          </li>
        ))}
      </ul>
      <button type="button" className="bazi-parameters-edit" onClick={props.onEdit}>
        {t('parameters.edit')}
      </button>
    </div>
  );
}
