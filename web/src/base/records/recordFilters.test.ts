import { describe, expect, it } from 'vitest';
import { toBaziChartRecord } from './chartRecord';
import {
  dayMonthFormat,
  filterRecordsByView,
  relativeTimeFormat,
  relativeTimeLabel,
  searchRecords,
  visibleRecords,
} from './recordFilters';

const NOW = Date.parse('2026-03-01T12:00:00.000Z');
const DAY = 86_400_000;

const records = [
  toBaziChartRecord({ id: 1, name: 'Alice Wong', birthLocation: 'Hong Kong', tags: ['Client'], bazi: '甲子乙丑丙寅丁卯', category: 'friend', updatedAt: new Date(NOW - 30 * DAY).toISOString() }),
  toBaziChartRecord({ id: 2, name: '张三', birthLocation: '北京', bazi: '甲子', category: 'family', updatedAt: new Date(NOW - 30 * DAY - 1).toISOString() }),
  toBaziChartRecord({ id: 3, name: 'Bob', updatedAt: 'not a time', birthTime: '' }),
];

describe('lower-casing for the search', () => {
  // The search lower-cases by the zh-CN rules through the plain conversion;
  // the two agree on every character and in the contexts that change a
  // letter's lower case (a final sigma, a dotted capital I before a mark).
  it('gives what the zh-CN rules give, for every code point and in context', () => {
    const differ: string[] = [];
    for (let c = 0; c <= 0x10ffff; c++) {
      if (c >= 0xd800 && c <= 0xdfff) continue;
      const text = String.fromCodePoint(c);
      if (text.toLowerCase() !== text.toLocaleLowerCase('zh-CN')) differ.push(c.toString(16));
    }
    expect(differ).toEqual([]);
    for (const text of ['ΟΔΟΣ ΣΟΦΟΣ', 'Σ', 'İstanbul', 'I\u0307', 'ǅemal', 'ẞ', 'ΑΣ.', 'ﬃ İİ']) {
      expect(text.toLowerCase()).toBe(text.toLocaleLowerCase('zh-CN'));
    }
  });
});

describe('searchRecords', () => {
  it.each([
    ['  alice   WONG ', [1]],
    ['alice wong', [1]],
    ['client', [1]],
    ['北京', [2]],
    ['', [1, 2, 3]],
    ['nobody', []],
  ])('%j finds %j', (query, ids) => {
    expect(searchRecords(records, query).map((r) => Number(r.id))).toEqual(ids);
  });
});

describe('filterRecordsByView', () => {
  it('keeps "recent" to the millisecond and never an unreadable time', () => {
    expect(filterRecordsByView(records, 'recent', NOW).map((r) => r.id)).toEqual(['1']);
  });
  it('keeps records without a full chart as pending', () => {
    expect(filterRecordsByView(records, 'pending', NOW).map((r) => r.id)).toEqual(['2', '3']);
  });
  it('narrows by category first', () => {
    expect(visibleRecords(records, 'family', '', 'all', NOW).map((r) => r.id)).toEqual(['2']);
    expect(visibleRecords(records, 'default', 'b', 'all', NOW).map((r) => r.id)).toEqual(['3']);
  });
});

describe('relativeTimeLabel', () => {
  it.each([
    [new Date(NOW).toISOString(), 'now'],
    [new Date(NOW - 5 * 60_000).toISOString(), '5 minutes ago'],
    [new Date(NOW - DAY).toISOString(), 'yesterday'],
    ['garbage', 'garbage'],
  ])('%s reads %s', (time, label) => {
    expect(relativeTimeLabel(time, 'en', NOW)).toBe(label);
  });
  it('shows a short date further away', () => {
    expect(relativeTimeLabel('2026-01-15T12:00:00Z', 'en', NOW)).toBe('Jan 15');
  });
});

describe('the formatters of the time labels', () => {
  it('are made once per language and kept apart between languages', () => {
    expect(relativeTimeFormat('en')).toBe(relativeTimeFormat('en'));
    expect(dayMonthFormat('ja')).toBe(dayMonthFormat('ja'));
    expect(relativeTimeFormat('en')).not.toBe(relativeTimeFormat('es'));
    expect(dayMonthFormat('en')).not.toBe(dayMonthFormat('ja'));
    expect(relativeTimeFormat('es').resolvedOptions().locale).toBe('es');
    expect(dayMonthFormat('ja').resolvedOptions().locale).toBe('ja');
  });

  it('label in the language asked, whichever language was asked before', () => {
    const old = new Date(NOW - 40 * DAY).toISOString();
    const english = relativeTimeLabel(old, 'en', NOW);
    const japanese = relativeTimeLabel(old, 'ja', NOW);
    expect(japanese).not.toBe(english);
    expect(relativeTimeLabel(old, 'en', NOW)).toBe(english);
    expect(relativeTimeLabel(new Date(NOW - 5 * 60_000).toISOString(), 'es', NOW)).toBe('hace 5 minutos');
  });
});
