import { describe, expect, it } from 'vitest';
import AGREED_TEXTS from './agreedTexts.json';
import { flattenTexts } from './flatten';
import { DESKTOP_NS, LOCALE_TABLES } from './resources';

// The simplified Chinese and English texts of the Lingji tools, the academy,
// the feedback center, the messages and the report archive, as agreed word for
// word: a rewording in a table shows up here. A null side is agreed in the
// other language only. The other five languages translate these.
const rows = AGREED_TEXTS as [string, string | null, string | null][];

function lookUp(locale: 'zh-Hans' | 'en', fullKey: string): unknown {
  const split = fullKey.indexOf(':');
  const namespace = split < 0 ? DESKTOP_NS : fullKey.slice(0, split);
  const key = split < 0 ? fullKey : fullKey.slice(split + 1);
  const table = LOCALE_TABLES.find((entry) => entry.locale === locale && entry.namespace === namespace);
  return table ? flattenTexts(table.texts, locale, false)[key] : undefined;
}

describe('agreed texts', () => {
  it('lists each key once', () => {
    const keys = rows.map(([key]) => key);
    expect(keys.filter((key, i) => keys.indexOf(key) !== i)).toEqual([]);
  });

  it.each(rows)('%s reads as agreed', (key, zhHans, en) => {
    if (zhHans !== null) expect(lookUp('zh-Hans', key)).toBe(zhHans);
    if (en !== null) expect(lookUp('en', key)).toBe(en);
  });
});
