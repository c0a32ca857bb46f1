// The China pane: a search over every district, or province, city and
// district chosen in turn, and the chosen place with its zone and position.
import { useTranslation } from 'react-i18next';
import { LineIcon } from '../icons/LineIcon';
import { CHINA_TIME_ZONE, fourDecimals } from './regionSelection';
import type { ChinaRegions } from './useChinaRegions';

export function ChinaRegionPane({ china, fieldId }: { china: ChinaRegions; fieldId: (name: string) => string }) {
  const { t } = useTranslation('desktop');
  const { display, province, city, district, center } = china;
  return (
    <div className="region-china">
      <label className="region-search" htmlFor={fieldId('china-search')}>
        <span>{t('region.searchChina')}</span>
        <span className="region-search-box">
          <LineIcon name="search" size={14} />
          <input
            id={fieldId('china-search')}
            name="chinaQuery"
            type="search"
            value={china.query}
            placeholder={t('region.searchChinaPlaceholder')}
            onChange={(e) => china.setQuery(e.target.value)}
          />
        </span>
      </label>
      {!china.ready ? (
        <p className={china.error ? 'region-status error' : 'region-status'} role={china.error ? 'alert' : 'status'}>
          {china.error ? t('region.localError') : t('region.loading')}
        </p>
      ) : china.searching ? (
        <ul className="region-results" aria-label={t('region.searchChina')}>
          {china.results.length === 0 ? (
            <li className="region-status">{china.treeLoading ? t('region.loading') : t('region.empty')}</li>
          ) : (
            china.results.map((m) => (
              <li key={`${m.province.name}/${m.city.name}/${m.district.name}`}>
                <button
                  type="button"
                  aria-current={m.province === province && m.city === city && m.district === district ? 'true' : undefined}
                  onClick={() => china.chooseResult(m.province, m.city, m.district)}
                >
                  <strong>{display(m.district.name)}</strong>
                  <small>
                    {display(m.province.name)} · {display(m.city.name)}
                  </small>
                </button>
              </li>
            ))
          )}
        </ul>
      ) : (
        <div className="region-grid">
          <label>
            <span>{t('region.province')}</span>
            <select
              name="province"
              value={province?.name ?? ''}
              disabled={!province}
              onChange={(e) => china.chooseProvince(e.target.value)}
            >
              {china.provinces.map((p) => (
                <option key={p.name} value={p.name}>
                  {display(p.name)}
                </option>
              ))}
            </select>
          </label>
          <label>
            <span>{t('region.city')}</span>
            <select name="city" value={city?.name ?? ''} disabled={!city} onChange={(e) => china.chooseCity(e.target.value)}>
              {china.cities.map((c) => (
                <option key={c.name} value={c.name}>
                  {display(c.name)}
                </option>
              ))}
            </select>
          </label>
          <label>
            <span>{t('region.district')}</span>
            <select
              name="district"
              value={district?.name ?? ''}
              disabled={!district}
              onChange={(e) => china.chooseDistrict(e.target.value)}
            >
              {china.districts.map((d) => (
                <option key={d.name} value={d.name}>
                  {display(d.name)}
                </option>
              ))}
            </select>
          </label>
        </div>
      )}
      {china.canConfirm && province && city && district && center ? (
        <div className="region-preview" data-testid="region-preview">
          <strong>{[province, city, district].map((n) => display(n.name)).join(' · ')}</strong>
          <small>
            {CHINA_TIME_ZONE} · {fourDecimals(center.longitude)}, {fourDecimals(center.latitude)}
          </small>
        </div>
      ) : null}
    </div>
  );
}
