// The international pane: a country (with a filter) and one of its cities
// (with a search), and the chosen city with its zone and position.
import { memo } from 'react';
import { useTranslation } from 'react-i18next';
import type { RegionCityData, RegionCountryData } from '../commands';
import { ListFailure } from '../failures/ListFailure';
import { fourDecimals, regionCityKey } from './regionSelection';
import type { WorldCities } from './useWorldCities';

// The options of the two selects are drawn again only when their list
// changes: the search's "loading" line and its answer redraw the pane, and a
// country's whole list of cities runs to thousands of options.
const CountryOptions = memo(function CountryOptions({ countries }: { countries: readonly RegionCountryData[] }) {
  return (
    <>
      {countries.map((c) => (
        <option key={c.iso} value={c.iso}>
          {c.name} · {c.iso}
        </option>
      ))}
    </>
  );
});

const CityOptions = memo(function CityOptions({ cities }: { cities: readonly RegionCityData[] }) {
  return (
    <>
      {cities.map((c) => {
        const key = regionCityKey(c);
        return (
          <option key={key} value={key}>
            {c.name}
          </option>
        );
      })}
    </>
  );
});

export function WorldCityPane({ world, fieldId }: { world: WorldCities; fieldId: (name: string) => string }) {
  const { t } = useTranslation('desktop');
  const { country, selectedCity } = world;
  // The select never shows a city as chosen that is not: with the chosen one
  // filtered out, or none chosen yet, it asks for a choice.
  const cityShown = world.shownCities.some((c) => regionCityKey(c) === world.cityKey);
  return (
    <div className="region-international">
      <div className="region-columns">
        <div className="region-column">
          <label htmlFor={fieldId('country-filter')}>{t('region.country')}</label>
          <input
            id={fieldId('country-filter')}
            name="countryFilter"
            type="search"
            value={world.countryFilter}
            placeholder={t('region.searchCountry')}
            aria-label={t('region.searchCountry')}
            onChange={(e) => world.setCountryFilter(e.target.value)}
          />
          <select
            name="country"
            aria-label={t('region.country')}
            value={world.countryCode}
            disabled={world.shownCountries.length === 0}
            onChange={(e) => world.chooseCountry(e.target.value)}
          >
            <CountryOptions countries={world.shownCountries} />
          </select>
        </div>
        <div className="region-column">
          <label htmlFor={fieldId('city-search')}>{t('region.city')}</label>
          <input
            id={fieldId('city-search')}
            name="cityQuery"
            type="search"
            value={world.cityQuery}
            disabled={world.countryCode === ''}
            placeholder={t('region.searchCity')}
            aria-label={t('region.searchCity')}
            onChange={(e) => world.setCityQuery(e.target.value)}
          />
          <select
            name="internationalCity"
            aria-label={t('region.city')}
            value={cityShown ? world.cityKey : ''}
            disabled={world.shownCities.length === 0}
            onChange={(e) => world.setCityKey(e.target.value)}
          >
            {!cityShown && world.shownCities.length > 0 ? <option value="">{t('region.chooseCity')}</option> : null}
            <CityOptions cities={world.shownCities} />
          </select>
        </div>
      </div>
      {world.loading ? (
        <p className="region-status" role="status">
          {t('region.loading')}
        </p>
      ) : world.networkError ? (
        <ListFailure className="region-failure" failure={world.failure} sentence={t('region.worldLoadFailed')} retryLabel={t('region.retry')} onRetry={world.retry} />
      ) : country && selectedCity ? (
        <div className="region-preview" data-testid="region-preview">
          <strong>
            {country.name} · {selectedCity.name}
          </strong>
          <small>
            {selectedCity.timezone} · {fourDecimals(selectedCity.longitude)}, {fourDecimals(selectedCity.latitude)}
          </small>
        </div>
      ) : null}
    </div>
  );
}
