// The stand-in fills in the pillars of a record saved without them from tables
// written out of this engine (tools/standin/pillars/generate.mjs), and its
// tests compare its answers with births charted here. Both files must be what
// the engine and the record editor give today.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { pillarFixture, termTableSource } from '../../../../tools/standin/pillars/tables.mjs';
import * as calendar from '../../engine/calendar';
import * as records from './chartRecord';

const committed = (path: string): string => readFileSync(new URL(`../../../../${path}`, import.meta.url), 'utf8');
const RUN = 'node tools/standin/pillars/generate.mjs';

describe('the stand-in pillar files', () => {
  it(`hold the engine's term instants and equation of time (else run ${RUN})`, () => {
    expect(termTableSource(calendar) === committed('tools/standin/calendar_tables.inc')).toBe(true);
  });

  it(`hold the births with the pillars the front end charts for them (else run ${RUN})`, () => {
    const fixture = pillarFixture(calendar, records);
    expect(JSON.parse(committed('tests/fixtures/bazi/record_pillars.json'))).toEqual(fixture);
    // What the births are there to show.
    const byName = (part: string) => fixture.find((c) => c.name.includes(part))!.pillars;
    expect(byName('one minute before 立春').slice(0, 4)).toBe('癸卯乙丑');
    expect(byName('the minute after 立春').slice(0, 4)).toBe('甲辰丙寅');
    expect(byName('late Zi 23:30')).toBe('癸卯甲子癸亥甲子');
    expect(byName('23:18 is still')).toBe('癸亥乙丑戊辰甲子');
    expect(byName('the reverse lookup offers')).toBe('甲子丙寅戊辰甲子');
    expect(byName('before the supported years')).toBe('');
  });
});
