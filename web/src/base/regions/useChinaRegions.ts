// The China pane of the birthplace picker: the packaged region tree (and, in
// traditional Chinese, its table of names), the province, city and district
// chosen, and the search over every district.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useMounted } from '../hooks/useMounted';
import {
  CHINA_REGION_NAMES_HANT_URL,
  CHINA_REGIONS_URL,
  CHINA_SEARCH_LIMIT,
  isChinaRegionTree,
  isRegionNameMap,
  regionCenter,
  searchChinaRegions,
  toSimplifiedRegionName,
  toTraditionalRegionName,
  type ChinaRegionNode,
  type RegionNameMap,
} from './chinaRegions';
import { CHINA_TIME_ZONE, type RegionSelection } from './regionSelection';

async function fetchJson(url: string): Promise<unknown> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  return (await response.json()) as unknown;
}

export interface ChinaRegions {
  /** The tables are in, so the pane can be used. */
  ready: boolean;
  /** A table is being fetched. */
  loading: boolean;
  treeLoading: boolean;
  /** A table could not be read, or the chosen district has no place on the map. */
  error: boolean;
  /** A region's name as the window's script writes it. */
  display: (name: string) => string;
  /** The current place's parts, in the simplified names the tables use. */
  parts: readonly string[];
  provinces: readonly ChinaRegionNode[];
  province: ChinaRegionNode | null;
  cities: readonly ChinaRegionNode[];
  city: ChinaRegionNode | null;
  districts: readonly ChinaRegionNode[];
  district: ChinaRegionNode | null;
  center: ReturnType<typeof regionCenter>;
  chooseProvince: (name: string) => void;
  chooseCity: (name: string) => void;
  chooseDistrict: (name: string) => void;
  query: string;
  setQuery: (query: string) => void;
  /** The query is long enough to search (two characters). */
  searching: boolean;
  results: ReturnType<typeof searchChinaRegions>;
  chooseResult: (province: ChinaRegionNode, city: ChinaRegionNode, district: ChinaRegionNode) => void;
  /**
   * The chosen place stands: the pane is ready, a district and a centre are
   * resolved and, while a search is shown, the place is one of its results.
   * The preview shows it and confirm hands back exactly it, never a place
   * left over from before the search.
   */
  canConfirm: boolean;
  /** The chosen district as a selection, or null (and the error shown) when it cannot be placed. */
  confirm: () => RegionSelection | null;
}

/** `labelParts` is the current place split at its commas; the pane fetches its tables while `active`. */
export function useChinaRegions(labelParts: readonly string[], active: boolean, hant: boolean): ChinaRegions {
  // Loads still running when the dialog closes are dropped when they finish.
  const open = useMounted();
  const [tree, setTree] = useState<ChinaRegionNode | null>(null);
  const [treeLoading, setTreeLoading] = useState(false);
  const [error, setError] = useState(false);
  const [nameMap, setNameMap] = useState<RegionNameMap>({});
  const [mapLoading, setMapLoading] = useState(false);
  const [mapReady, setMapReady] = useState(false);
  const [query, setQuery] = useState('');

  const parts = useMemo(
    () => (hant && mapReady && labelParts.length >= 3 ? labelParts.map((p) => toSimplifiedRegionName(nameMap, p)) : labelParts),
    [hant, mapReady, labelParts, nameMap],
  );
  const [provinceName, setProvinceName] = useState(labelParts[0] ?? '');
  const [cityName, setCityName] = useState(labelParts[1] ?? '');
  const [districtName, setDistrictName] = useState(labelParts[2] ?? '');

  const partsKey = parts.join('\u0000');
  useEffect(() => {
    if (parts.length < 3) return;
    setProvinceName(parts[0]!);
    setCityName(parts[1]!);
    setDistrictName(parts[2]!);
    // partsKey stands for parts.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [partsKey]);

  useEffect(() => {
    if (!active || tree !== null) return;
    setTreeLoading(true);
    setError(false);
    fetchJson(CHINA_REGIONS_URL)
      .then(
        (value) => {
          if (!open.current) return;
          if (isChinaRegionTree(value)) setTree(value);
          else setError(true);
        },
        () => {
          if (open.current) setError(true);
        },
      )
      .finally(() => {
        if (open.current) setTreeLoading(false);
      });
    // Only the pane being shown (again) starts a fetch of a missing table.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [active]);

  useEffect(() => {
    if (!hant || !active || mapReady) return;
    setMapLoading(true);
    fetchJson(CHINA_REGION_NAMES_HANT_URL)
      .then(
        (value) => {
          if (!open.current) return;
          if (isRegionNameMap(value)) {
            setNameMap(value);
            setMapReady(true);
          } else setError(true);
        },
        () => {
          if (open.current) setError(true);
        },
      )
      .finally(() => {
        if (open.current) setMapLoading(false);
      });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [hant, active]);

  const ready = tree !== null && (!hant || mapReady);
  const display = useCallback((name: string) => (hant ? toTraditionalRegionName(nameMap, name) : name), [hant, nameMap]);

  const provinces = ready ? (tree.districts ?? []) : [];
  const province = provinces.find((p) => p.name === provinceName) ?? provinces[0] ?? null;
  const cities = province?.districts ?? [];
  const city = cities.find((c) => c.name === cityName) ?? cities[0] ?? null;
  const districts = city?.districts ?? [];
  const district = districts.find((d) => d.name === districtName) ?? districts[0] ?? null;
  const center = regionCenter(province, city, district);

  const searching = query.trim().length >= 2;
  const results = useMemo(
    () => (searching && ready ? searchChinaRegions(tree, query, CHINA_SEARCH_LIMIT, display) : []),
    [searching, ready, tree, query, display],
  );
  const chosenShown =
    !searching || results.some((m) => m.province === province && m.city === city && m.district === district);
  const canConfirm = ready && district !== null && center !== null && chosenShown;

  return {
    ready,
    loading: treeLoading || mapLoading,
    treeLoading,
    error,
    display,
    parts,
    provinces,
    province,
    cities,
    city,
    districts,
    district,
    center,
    chooseProvince: (name) => {
      setProvinceName(name);
      setCityName('');
      setDistrictName('');
    },
    chooseCity: (name) => {
      setCityName(name);
      setDistrictName('');
    },
    chooseDistrict: setDistrictName,
    query,
    setQuery,
    searching,
    results,
    chooseResult: (p, c, d) => {
      setProvinceName(p.name);
      setCityName(c.name);
      setDistrictName(d.name);
      setQuery('');
    },
    canConfirm,
    confirm: () => {
      if (!ready || !province || !city || !district || !chosenShown) return null;
      if (!center) {
        setError(true);
        return null;
      }
      return {
        label: [province.name, city.name, district.name].join(','),
        latitude: center.latitude,
        longitude: center.longitude,
        timezone: CHINA_TIME_ZONE,
        province: province.name,
        city: city.name,
        district: district.name,
        country: '',
      };
    },
  };
}
