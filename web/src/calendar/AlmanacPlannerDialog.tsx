// The date finder and favourites dialog: pick an activity, yi or ji and a
// range; see every matching date; keep recent queries and favourites.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import {
  DATE_FORMAT_ERROR,
  PlannerError,
  addMonthsToDateKey,
  findAuspiciousDates,
  parseDateKey,
  type PlannerDate,
} from '../engine/almanac';
import { SUPPORTED_MAX_YEAR, SUPPORTED_MIN_YEAR } from '../engine/calendar';
import {
  clearAlmanacFavorites,
  recordAlmanacQuery,
  toggleAlmanacFavorite,
  type AlmanacState,
} from '../base/commands';
import { DateField, LineIcon, failureMessage, onTabListKeyDown, tabIndexOf } from '../base';
import {
  defaultActivityKey,
  findActivity,
  isFavorited,
  listActivities,
  recentShortcuts,
  searchActivities,
  type ActivityEntry,
} from './activities/dictionary';
import { formatDate, useAlmanacText } from './text';
import { useDialogFocus } from '../base/hooks/useDialogFocus';
import { useBusyAction } from '../base/hooks/useBusyAction';

export type PlannerTab = 'planner' | 'favorites';

export interface AlmanacPlannerDialogProps {
  initialActivityKey?: string;
  initialTab?: PlannerTab;
  initialType?: 0 | 1;
  onClose: () => void;
  onNotify: (text: string) => void;
  onSelectDate: (dateKey: string) => void;
  onStateChange: (state: AlmanacState) => void;
  referenceDateKey: string;
  state: AlmanacState;
}

/** The error code the error line shows for a failed search. */
export function plannerErrorCode(failure: unknown): string {
  if (failure instanceof PlannerError) return failure.code;
  if (failure instanceof Error && failure.message === DATE_FORMAT_ERROR) return 'INVALID_DATE';
  if (failure instanceof Error) return 'DATE_OUTSIDE_CALENDAR';
  return 'INVALID_ALMANAC_DATE_RANGE';
}

function safeEndKey(referenceDateKey: string): string {
  try {
    return addMonthsToDateKey(referenceDateKey, 3);
  } catch {
    return referenceDateKey;
  }
}

export function AlmanacPlannerDialog({
  initialActivityKey,
  initialTab = 'planner',
  initialType = 0,
  onClose,
  onNotify,
  onSelectDate,
  onStateChange,
  referenceDateKey,
  state,
}: AlmanacPlannerDialogProps) {
  const { tx, language } = useAlmanacText();
  const [tab, setTab] = useState<PlannerTab>(initialTab);
  const [type, setType] = useState<0 | 1>(initialType);
  const [query, setQuery] = useState('');
  const [category, setCategory] = useState('');
  const [selectedKey, setSelectedKey] = useState(initialActivityKey ?? '');
  const [startKey, setStartKey] = useState(referenceDateKey);
  const [endKey, setEndKey] = useState(() => safeEndKey(referenceDateKey));
  const [weekendOnly, setWeekendOnly] = useState(false);
  // One favourite change at a time.
  const toggleAction = useBusyAction();
  const toggling = toggleAction.busy;
  const [clearArmed, setClearArmed] = useState(false);

  const dialogRef = useRef<HTMLElement>(null);
  const closeRef = useRef<HTMLButtonElement>(null);
  useDialogFocus(dialogRef, onClose, closeRef);

  // Keep a known activity selected: the current one, a recent query, a featured entry or the first.
  useEffect(() => {
    const next = defaultActivityKey(language, state, type, selectedKey);
    if (next !== selectedKey) setSelectedKey(next);
  }, [language, state, type, selectedKey]);

  const selected = selectedKey === '' ? undefined : findActivity(language, selectedKey);
  const recents = useMemo(() => recentShortcuts(language, state, type), [language, state, type]);
  const featured = useMemo(() => listActivities(language).filter((e) => e.feature), [language]);
  const categories = useMemo(() => searchActivities(language).map((g) => g.category), [language]);
  const groups = useMemo(
    () => searchActivities(language, query).filter((g) => category === '' || g.category === category),
    [language, query, category],
  );

  const search = useMemo((): { results: PlannerDate[]; error: string } => {
    if (!selected) return { results: [], error: '' };
    try {
      return {
        results: findAuspiciousDates({ activityKey: selected.key, startDateKey: startKey, endDateKey: endKey, type, weekendOnly }),
        error: '',
      };
    } catch (failure) {
      return { results: [], error: plannerErrorCode(failure) };
    }
  }, [selected, startKey, endKey, type, weekendOnly]);

  const choose = (entry: ActivityEntry) => {
    setSelectedKey(entry.key);
    recordAlmanacQuery(entry.key, type).then(onStateChange, (failure: unknown) =>
      onNotify(failureMessage(failure, tx('almanac.planner.localSaveFailed'), { local: true })),
    );
  };

  const toggleFavorite = useCallback(
    (dateKey: string, activityKey: string, favType: number) => {
      void toggleAction.run(
        async () => {
          const answer = await toggleAlmanacFavorite({ activityKey, dateKey, type: favType });
          onStateChange(answer.state);
          onNotify(tx(answer.favorited ? 'common:yiji.favoriteSuccess' : 'common:yiji.unfavoriteSuccess'));
        },
        (failure) => onNotify(failureMessage(failure, tx('common:yiji.favoriteFailed'), { local: true })),
      );
    },
    [onNotify, onStateChange, toggleAction, tx],
  );

  const clearFavorites = () => {
    if (!clearArmed) {
      setClearArmed(true);
      return;
    }
    clearAlmanacFavorites().then(
      (next) => {
        onStateChange(next);
        setClearArmed(false);
        onNotify(tx('almanac.planner.favoritesCleared'));
      },
      (failure: unknown) => onNotify(failureMessage(failure, tx('almanac.planner.localSaveFailed'), { local: true })),
    );
  };

  const pick = (dateKey: string) => {
    onSelectDate(dateKey);
    onClose();
  };

  const yiJiClass = (t: number) => (t === 0 ? 'is-yi' : 'is-ji');
  const typeText = (t: number) => tx(t === 0 ? 'common:yiji.auspicious' : 'common:yiji.inauspicious');
  const distance = (days: number) =>
    days === 0
      ? tx('common:date.today')
      : days > 0
        ? tx('common:date.daysLater', { days })
        : tx('common:date.daysAgo', { days: Math.abs(days) });

  const entryButton = (entry: ActivityEntry, key: string) => (
    <button
      key={key}
      type="button"
      className={`activity-chip${entry.key === selectedKey ? ' active' : ''}`}
      aria-pressed={entry.key === selectedKey}
      onClick={() => choose(entry)}
    >
      {entry.label}
    </button>
  );

  const referenceFavorited = selected ? isFavorited(state, referenceDateKey, selected.key, type) : false;

  return (
    <div
      className="almanac-backdrop"
      role="presentation"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <section ref={dialogRef} className="almanac-dialog planner-dialog" role="dialog" aria-modal="true" aria-labelledby="planner-title">
        <header className="almanac-dialog-head">
          <span className="planner-seal" aria-hidden="true">
            择
          </span>
          <div>
            <p className="eyebrow">{tx('almanac.planner.eyebrow')}</p>
            <h2 id="planner-title">{tx('almanac.planner.title')}</h2>
            <p className="muted">{tx('almanac.planner.description')}</p>
          </div>
          <button ref={closeRef} type="button" className="dialog-close" aria-label={tx('ziweiDesktop.cancel')} onClick={onClose}>
            ×
          </button>
        </header>

        <div className="planner-tabs" role="tablist" onKeyDown={onTabListKeyDown}>
          <button type="button" role="tab" aria-selected={tab === 'planner'} tabIndex={tabIndexOf(tab === 'planner')} className={tab === 'planner' ? 'active' : ''} onClick={() => setTab('planner')}>
            {tx('common:yiji.selectAuspicious')}
          </button>
          <button type="button" role="tab" aria-selected={tab === 'favorites'} tabIndex={tabIndexOf(tab === 'favorites')} className={tab === 'favorites' ? 'active' : ''} onClick={() => setTab('favorites')}>
            {tx('common:yiji.myFavorite')} <span className="count">{state.favorites.length}</span>
          </button>
        </div>

        {tab === 'planner' ? (
          <div className="planner-body">
            <div className="planner-column planner-activities">
              <div className="type-switch" role="group">
                {([0, 1] as const).map((t) => (
                  <button key={t} type="button" aria-pressed={type === t} className={type === t ? `active ${yiJiClass(t)}` : ''} onClick={() => setType(t)}>
                    {typeText(t)}
                  </button>
                ))}
              </div>
              <label className="field">
                <span>{tx('almanac.planner.search')}</span>
                <input type="search" value={query} placeholder={tx('almanac.planner.search')} onChange={(e) => setQuery(e.target.value)} />
              </label>
              <label className="field">
                <span>{tx('almanac.planner.category')}</span>
                <select value={category} onChange={(e) => setCategory(e.target.value)}>
                  <option value="">{tx('almanac.planner.allCategories')}</option>
                  {categories.map((c) => (
                    <option key={c} value={c}>
                      {c}
                    </option>
                  ))}
                </select>
              </label>
              {query === '' && category === '' && (
                <>
                  {recents.length > 0 && (
                    <div className="activity-group">
                      <h3>{tx('common:yiji.recentQueries')}</h3>
                      <div className="chip-row">{recents.map((e, i) => entryButton(e, `recent-${i}-${e.key}`))}</div>
                    </div>
                  )}
                  <div className="activity-group">
                    <h3>{tx('almanac.planner.featured')}</h3>
                    <div className="chip-row">{featured.map((e) => entryButton(e, `featured-${e.key}`))}</div>
                  </div>
                </>
              )}
              {groups.length === 0 ? (
                <p className="muted">{tx('common:yiji.noContent')}</p>
              ) : (
                groups.map((g) => (
                  <div key={g.category} className="activity-group">
                    <h3>{g.category}</h3>
                    <div className="chip-row">{g.items.map((e) => entryButton(e, `entry-${e.key}`))}</div>
                  </div>
                ))
              )}
            </div>

            <div className="planner-column planner-results">
              {selected && (
                <div className={`activity-definition ${yiJiClass(type)}`}>
                  <p className="eyebrow">{selected.category}</p>
                  <h3>
                    {selected.label} <span className="muted">{selected.key}</span>
                  </h3>
                  <p>{selected.note}</p>
                  <button
                    type="button"
                    className="secondary-button"
                    disabled={toggling}
                    onClick={() => toggleFavorite(referenceDateKey, selected.key, type)}
                  >
                    <LineIcon name="heart" size={14} />{' '}
                    {referenceFavorited
                      ? tx('common:yiji.removeFavorite')
                      : tx('almanac.planner.favoriteCurrent', { date: referenceDateKey })}
                  </button>
                </div>
              )}
              <div className="range-row">
                <label className="field">
                  <span>{tx('common:yiji.startTime')}</span>
                  <DateField value={startKey} max={endKey} onChange={setStartKey} />
                </label>
                <label className="field">
                  <span>{tx('common:yiji.endTime')}</span>
                  <DateField value={endKey} min={startKey} onChange={setEndKey} />
                </label>
                <label className="check">
                  <input type="checkbox" checked={weekendOnly} onChange={(e) => setWeekendOnly(e.target.checked)} />
                  {tx('common:yiji.weekendOnly')}
                </label>
              </div>
              <div className="result-summary">
                <span className="eyebrow">{tx('almanac.planner.resultEyebrow')}</span>
                <strong>{tx('almanac.planner.resultCount', { count: search.results.length })}</strong>
                <span className="muted">{tx('almanac.planner.rangeLimit')}</span>
              </div>
              {search.error !== '' && (
                <p className="planner-error" role="alert">
                  {tx(`almanac.planner.error.${search.error}`, { from: SUPPORTED_MIN_YEAR, to: SUPPORTED_MAX_YEAR })}
                </p>
              )}
              {search.error === '' && selected && search.results.length === 0 && (
                <p className="muted">{tx('almanac.planner.noDates')}</p>
              )}
              <ul className="result-list">
                {search.results.map((r) => {
                  const fav = isFavorited(state, r.dateKey, selectedKey, type);
                  return (
                    <li key={r.dateKey} className="result-row">
                      <button type="button" className="result-main" onClick={() => pick(r.dateKey)}>
                        <span className="result-date">
                          <strong>{formatDate(r.date, language, { day: 'numeric', month: 'short' })}</strong>
                          <small>{formatDate(r.date, language, { weekday: 'short', year: 'numeric' })}</small>
                        </span>
                        <span className="result-lines">
                          <span>
                            {r.lunarMonthName}
                            {tx('almanac.monthSuffix')}
                            {r.lunarDayName} · {r.dayGanZhi}
                          </span>
                          <small>
                            {tx('almanac.deity')} {r.dayTianShen} · {r.dayTianShenLuck} {tx('almanac.jianchu')} {r.zhiXing} ·{' '}
                            {tx('almanac.stars')} {r.xiu}
                            {r.xiuLuck}
                          </small>
                        </span>
                        <span className="result-distance">{distance(r.daysFromToday)}</span>
                      </button>
                      <button
                        type="button"
                        className={`heart-button${fav ? ' active' : ''}`}
                        disabled={toggling}
                        aria-label={tx(fav ? 'common:yiji.removeFavorite' : 'common:yiji.addFavorite')}
                        title={tx(fav ? 'common:yiji.removeFavorite' : 'common:yiji.addFavorite')}
                        onClick={() => toggleFavorite(r.dateKey, selectedKey, type)}
                      >
                        <LineIcon name="heart" size={15} />
                      </button>
                    </li>
                  );
                })}
              </ul>
            </div>
          </div>
        ) : (
          <div className="favorites-body">
            <div className="favorites-head">
              <div>
                <p className="eyebrow">{tx('common:yiji.favorite')}</p>
                <h3>{tx('common:yiji.myFavorite')}</h3>
              </div>
              {state.favorites.length > 0 && (
                <button type="button" className={`secondary-button${clearArmed ? ' armed' : ''}`} onClick={clearFavorites}>
                  {tx(clearArmed ? 'common:notes.emptyAllConfirm' : 'common:notes.emptyAll')}
                </button>
              )}
            </div>
            {state.favorites.length === 0 ? (
              <div className="empty-favorites">
                <strong>{tx('common:notes.emptyFavorite')}</strong>
                <p className="muted">{tx('almanac.planner.emptyFavoritesDescription')}</p>
              </div>
            ) : (
              <ul className="favorite-list">
                {state.favorites.map((f, i) => {
                  const entry = findActivity(language, f.activityKey);
                  if (!entry) return null;
                  let dateText = f.dateKey;
                  try {
                    dateText = formatDate(parseDateKey(f.dateKey), language, { dateStyle: 'medium' });
                  } catch {
                    // A stored key that is no date is shown as it is.
                  }
                  return (
                    <li key={`${f.dateKey}-${f.activityKey}-${f.type}-${i}`} className={`favorite-row ${yiJiClass(f.type)}`}>
                      <button type="button" className="favorite-main" onClick={() => pick(f.dateKey)}>
                        <span className="favorite-type">{typeText(f.type)}</span>
                        <strong>{entry.label}</strong>
                        <small>{entry.note}</small>
                        <span className="favorite-date">{dateText}</span>
                      </button>
                      <button
                        type="button"
                        className="heart-button active"
                        disabled={toggling}
                        aria-label={tx('common:yiji.removeFavorite')}
                        onClick={() => toggleFavorite(f.dateKey, f.activityKey, f.type)}
                      >
                        <LineIcon name="trash" size={14} />
                      </button>
                    </li>
                  );
                })}
              </ul>
            )}
          </div>
        )}
      </section>
    </div>
  );
}
