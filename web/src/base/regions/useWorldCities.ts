// The international pane of the birthplace picker: the countries and a
// country's cities from the server, a filter over the countries and a search
// over the cities (typed a moment before it is asked).
import { useEffect, useMemo, useRef, useState } from 'react';
import {
  DESKTOP_HOST_REQUIRED,
  listRegionCities,
  listRegionCountries,
  searchRegionCities,
  type RegionCityData,
  type RegionCountryData,
} from '../commands';
import { useMounted } from '../hooks/useMounted';
import { regionCityKey, regionCitySearchText, type RegionSelection } from './regionSelection';

export const CITY_SEARCH_DELAY_MS = 280;

const englishOrder = new Intl.Collator('en');
function byName<T extends { name: string }>(list: readonly T[]): T[] {
  return [...list].sort((a, b) => englishOrder.compare(a.name, b.name));
}

const ASCII_ONLY = /^[\u0020-\u007e]*$/;

/** A name compared as typed: marks such as the macron of "Ōsaka" dropped, case and outer blanks ignored. */
function plainName(text: string): string {
  // Most names are plain printable ASCII, which decomposing would leave as it is.
  if (ASCII_ONLY.test(text)) return text.trim().toLowerCase();
  return text.normalize('NFKD').replace(/\p{M}+/gu, '').trim().toLowerCase();
}

/** Whether the query is one of the city's names: its name, its ASCII name or one of its other names. */
export function isExactCityMatch(city: RegionCityData, query: string): boolean {
  const q = plainName(query);
  if (q === '') return false;
  return [city.name, city.asciiname, ...city.alternatenames.split(',')].some((n) => plainName(n) === q);
}

/**
 * A search answer in the order the user should see it: the cities the query
 * names exactly first, then the rest in the server's order, which ranks the
 * better and larger matches first.
 */
export function rankSearchResults(list: readonly RegionCityData[], query: string): RegionCityData[] {
  const exact = list.filter((c) => isExactCityMatch(c, query));
  return [...exact, ...list.filter((c) => !exact.includes(c))];
}

export interface WorldCitiesOptions {
  currentLabel: string;
  /** The current place split at its commas: a country is found by the first part. */
  labelParts: readonly string[];
  /** The parts as the tables write them: a city is found by the second. */
  parts: readonly string[];
  /** The pane asks the server only while shown. */
  active: boolean;
  language: string;
  initialCityQuery: string;
}

export interface WorldCities {
  loading: boolean;
  networkError: boolean;
  /** What failed, for the failure rule: null when the answer was empty. */
  failure: unknown;
  /** Asks again for what failed: the countries, or the cities of the country. */
  retry: () => void;
  countryFilter: string;
  setCountryFilter: (filter: string) => void;
  /** The countries the filter lets through. */
  shownCountries: readonly RegionCountryData[];
  countryCode: string;
  chooseCountry: (code: string) => void;
  country: RegionCountryData | null;
  cityQuery: string;
  setCityQuery: (query: string) => void;
  shownCities: readonly RegionCityData[];
  cityKey: string;
  setCityKey: (key: string) => void;
  selectedCity: RegionCityData | null;
  canConfirm: boolean;
  confirm: () => RegionSelection | null;
}

export function useWorldCities({
  currentLabel,
  labelParts,
  parts,
  active,
  language,
  initialCityQuery,
}: WorldCitiesOptions): WorldCities {
  // Loads still running when the dialog closes are dropped when they finish.
  const open = useMounted();
  const [countries, setCountries] = useState<RegionCountryData[]>([]);
  const [countryFilter, setCountryFilter] = useState('');
  const [countryCode, setCountryCode] = useState('');
  const [cityList, setCityList] = useState<RegionCityData[]>([]);
  // The search the city list answers ('' for the country's whole list).
  const [listQuery, setListQuery] = useState('');
  const [cityQuery, setCityQuery] = useState(initialCityQuery);
  const [cityKey, setCityKey] = useState('');
  const [countriesLoading, setCountriesLoading] = useState(false);
  const [citiesLoading, setCitiesLoading] = useState(false);
  const [networkError, setNetworkError] = useState(false);
  const [failure, setFailure] = useState<unknown>(null);
  const failWith = (problem: unknown) => {
    setFailure(problem);
    setNetworkError(true);
  };
  // Bumped by the retry button: the failed country or city call runs again.
  const [attempt, setAttempt] = useState(0);
  const countryCall = useRef(0);
  const cityCall = useRef(0);
  const cityKeyRef = useRef(cityKey);
  cityKeyRef.current = cityKey;

  useEffect(() => {
    if (!active || countries.length > 0) return;
    const mine = ++countryCall.current;
    setCountriesLoading(true);
    setNetworkError(false);
    const first = labelParts[0] ?? '';
    listRegionCountries(language)
      .then(
        (answer) => {
          if (!open.current || mine !== countryCall.current) return;
          if (!Array.isArray(answer) || answer.length === 0) {
            // No answer at all comes only without the desktop host.
            failWith(answer === undefined ? DESKTOP_HOST_REQUIRED : null);
            return;
          }
          const sorted = byName(answer);
          setCountries(sorted);
          setCountryCode((sorted.find((c) => c.name === first) ?? sorted[0]!).iso);
        },
        (problem: unknown) => {
          if (open.current && mine === countryCall.current) failWith(problem);
        },
      )
      .finally(() => {
        if (open.current && mine === countryCall.current) setCountriesLoading(false);
      });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [active, language, currentLabel, countries.length === 0, attempt]);

  const partsKey = parts.join('\u0000');
  useEffect(() => {
    if (!active || countryCode === '') return undefined;
    const q = cityQuery.trim();
    const search = q.length >= 2;
    const mine = ++cityCall.current;
    const second = parts[1] ?? '';
    const run = () => {
      setCitiesLoading(true);
      setNetworkError(false);
      const request = search ? searchRegionCities(countryCode, language, q) : listRegionCities(countryCode, language);
      request
        .then(
          (answer) => {
            if (!open.current || mine !== cityCall.current) return;
            if (!Array.isArray(answer)) throw DESKTOP_HOST_REQUIRED;
            const sorted = search ? rankSearchResults(answer, q) : byName(answer);
            setCityList(sorted);
            setListQuery(search ? q.toLowerCase() : '');
            const keep = sorted.some((c) => regionCityKey(c) === cityKeyRef.current);
            if (!keep) {
              // A search chooses by itself only a city it names exactly; any
              // other stays for the user to pick, so no look-alike place (and
              // its coordinates) slips in unseen.
              const named = search ? sorted.find((c) => isExactCityMatch(c, q)) : (sorted.find((c) => c.name === second) ?? sorted[0]);
              setCityKey(named ? regionCityKey(named) : '');
            }
          },
        )
        .catch((problem: unknown) => {
          if (!open.current || mine !== cityCall.current) return;
          setCityList([]);
          setListQuery('');
          failWith(problem);
        })
        .finally(() => {
          if (open.current && mine === cityCall.current) setCitiesLoading(false);
        });
    };
    if (!search) {
      run();
      return undefined;
    }
    const timer = setTimeout(run, CITY_SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
    // partsKey stands for parts.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [cityQuery, partsKey, language, active, countryCode, attempt]);

  const country = countries.find((c) => c.iso === countryCode) ?? null;
  const filterNeedle = countryFilter.trim().toLowerCase();
  const shownCountries = useMemo(
    () => (filterNeedle === '' ? countries : countries.filter((c) => `${c.name} ${c.iso}`.toLowerCase().includes(filterNeedle))),
    [countries, filterNeedle],
  );
  const cityNeedle = cityQuery.trim().toLowerCase();
  // Until the server answers what is typed (one letter is never asked, a
  // longer search only after a pause), the list on hand is narrowed by the
  // text here: the list keeps to what was typed instead of drawing a whole
  // country's cities for each keystroke.
  // Each city's text is made once per list, not again for each keystroke.
  const searchTexts = useMemo(() => cityList.map(regionCitySearchText), [cityList]);
  const shownCities = useMemo(
    () =>
      cityNeedle === '' || cityNeedle === listQuery
        ? cityList
        : cityList.filter((_, index) => searchTexts[index]!.includes(cityNeedle)),
    [cityList, searchTexts, cityNeedle, listQuery],
  );
  const selectedCity = cityList.find((c) => regionCityKey(c) === cityKey) ?? null;

  return {
    loading: countriesLoading || citiesLoading,
    networkError,
    failure,
    retry: () => setAttempt((n) => n + 1),
    countryFilter,
    setCountryFilter,
    shownCountries,
    countryCode,
    chooseCountry: (code) => {
      setCountryCode(code);
      setCityKey('');
      setCityQuery('');
    },
    country,
    cityQuery,
    setCityQuery,
    shownCities,
    cityKey,
    setCityKey,
    selectedCity,
    canConfirm: selectedCity !== null,
    confirm: () => {
      if (!selectedCity) return null;
      const countryName = country?.name ?? '';
      return {
        label: [countryName, selectedCity.name].join(','),
        latitude: selectedCity.latitude,
        longitude: selectedCity.longitude,
        timezone: selectedCity.timezone,
        province: '',
        city: selectedCity.name,
        district: '',
        country: countryName,
      };
    },
  };
}
