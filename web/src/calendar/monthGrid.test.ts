import { describe, expect, it } from 'vitest';
import { parseDateKey, toDateKey } from '../engine/almanac';
import { buildMonthGrid, dayAfterKey, hourSlotOf, secondaryDayText, shiftMonth } from './monthGrid';
import { sessionFailureText } from '../base/failures/sessionFailure';
import {
  defaultNoteMoment,
  fromDateTimeInputValue,
  noteDayRange,
  noteScoreBand,
  noteScoreColor,
  toDateTimeInputValue,
} from './notes';

describe('buildMonthGrid', () => {
  it('starts a month that begins on Sunday in the top-left cell and always has 42 cells', () => {
    const cells = buildMonthGrid(2026, 1, 'ganzhi', parseDateKey('2026-02-10'));
    expect(cells).toHaveLength(42);
    expect(cells[0]!.dateKey).toBe('2026-02-01');
    expect(cells.filter((c) => !c.isCurrentMonth).map((c) => c.dateKey)).toHaveLength(14);
    expect(cells.find((c) => c.isToday)!.dateKey).toBe('2026-02-10');
    expect(cells.every((c) => c.date.getHours() === 12)).toBe(true);
  });

  it('shows 1 January 2000 with its festival and each mode’s secondary line', () => {
    const cell = buildMonthGrid(2000, 0, 'ganzhi').find((c) => c.dateKey === '2000-01-01')!;
    expect(cell).toMatchObject({ festival: '元旦节', lunarDay: '廿五', lunarDayNumber: 25, secondary: '戊午' });
    const d = parseDateKey('2000-01-01');
    expect(secondaryDayText(d, 'buddhist')).toBe('掠刷大夫降');
    expect(secondaryDayText(d, 'taoist')).toBe('');
  });

  it('prefers a Buddhist other festival to the festival entries', () => {
    // 2025-03-18 is the nineteenth of the second lunar month.
    expect(secondaryDayText(parseDateKey('2025-03-18'), 'buddhist')).toBe('观世音菩萨圣诞');
  });

  it('leaves cells outside the calendar blank', () => {
    const cells = buildMonthGrid(1800, 0, 'ganzhi');
    expect(cells[0]!.dateKey).toBe('1799-12-29');
    expect(cells[0]).toMatchObject({ inCalendar: false, lunarDay: '', secondary: '' });
    expect(cells.find((c) => c.dateKey === '1800-01-01')!.inCalendar).toBe(true);
  });
});

describe('date moves', () => {
  it.each([
    [0, 'earlyZi'],
    [1, 'chou'],
    [2, 'chou'],
    [12, 'wu'],
    [21, 'hai'],
    [22, 'hai'],
    [23, 'lateZi'],
  ])('hour %i starts on slot %s', (hour, key) => {
    expect(hourSlotOf(hour)).toBe(key);
  });

  it.each([
    ['2025-01-31', 1, '2025-02-28'],
    ['2024-01-31', 1, '2024-02-29'],
    ['2025-03-31', -1, '2025-02-28'],
    ['2025-03-31', 1, '2025-04-30'],
    ['2025-12-15', 1, '2026-01-15'],
  ])('%s moved %i month(s) is %s', (key, delta, expected) => {
    expect(toDateKey(shiftMonth(parseDateKey(key), delta))).toBe(expected);
  });
});

describe('dayAfterKey', () => {
  // 2026-03-31 is a Tuesday.
  it.each([
    ['ArrowLeft', false, '2026-03-30'],
    ['ArrowRight', false, '2026-04-01'],
    ['ArrowUp', false, '2026-03-24'],
    ['ArrowDown', false, '2026-04-07'],
    ['Home', false, '2026-03-29'],
    ['End', false, '2026-04-04'],
    ['PageUp', false, '2026-02-28'],
    ['PageDown', false, '2026-04-30'],
    ['PageUp', true, '2025-03-31'],
    ['PageDown', true, '2027-03-31'],
  ])('%s (shift %s) from Tuesday 2026-03-31 goes to %s', (key, shift, expected) => {
    expect(toDateKey(dayAfterKey(parseDateKey('2026-03-31'), key, shift)!)).toBe(expected);
  });

  it('crosses a year and a leap day', () => {
    expect(toDateKey(dayAfterKey(parseDateKey('2026-01-01'), 'ArrowLeft')!)).toBe('2025-12-31');
    expect(toDateKey(dayAfterKey(parseDateKey('2024-03-29'), 'PageUp')!)).toBe('2024-02-29');
    expect(toDateKey(dayAfterKey(parseDateKey('2024-02-29'), 'PageDown', true)!)).toBe('2025-02-28');
  });

  it('ignores other keys', () => {
    expect(dayAfterKey(parseDateKey('2026-03-31'), 'Enter')).toBeNull();
    expect(dayAfterKey(parseDateKey('2026-03-31'), 'a')).toBeNull();
  });
});

describe('note helpers', () => {
  it.each([
    [100, 'excellent', '#258457'],
    [90, 'excellent', '#258457'],
    [89, 'good', '#4b77a8'],
    [75, 'good', '#4b77a8'],
    [60, 'better', '#4a8f95'],
    [50, 'average', '#b28839'],
    [45, 'average', '#b28839'],
    [30, 'worse', '#bc6735'],
    [15, 'poor', '#b74747'],
    [14, 'terrible', '#77716c'],
    [0, 'terrible', '#77716c'],
  ])('score %i is %s', (score, band, color) => {
    expect(noteScoreBand(score)).toBe(band);
    expect(noteScoreColor(score)).toBe(color);
  });

  it('writes day ranges and moments as 24-character UTC timestamps', () => {
    const day = parseDateKey('2025-06-01');
    const { startAt, endAt } = noteDayRange(day);
    expect([startAt.length, endAt.length]).toEqual([24, 24]);
    expect(new Date(endAt).getTime() - new Date(startAt).getTime()).toBe(86_399_999);
    const now = new Date(2025, 5, 1, 9, 41, 17);
    expect(toDateTimeInputValue(defaultNoteMoment(day, now))).toBe('2025-06-01T09:41');
    expect(toDateTimeInputValue(defaultNoteMoment(parseDateKey('2025-06-02'), now))).toBe('2025-06-02T00:00');
    expect(toDateTimeInputValue('not a date')).toBe('');
    expect(toDateTimeInputValue(fromDateTimeInputValue('2025-06-01T23:05'))).toBe('2025-06-01T23:05');
    expect(fromDateTimeInputValue('')).toBe('');
  });

  it.each([
    ['AUTH_EXPIRED', 'expired'],
    ['AUTH_REQUIRED: gone', 'expired'],
    ['AUTH_SESSION_CHANGED', 'changed'],
    ['The note does not exist.', 'text'],
    ['笔记不存在', 'text'],
    ['x'.repeat(240), 'text'],
    // The shell's own texts give way to the screen's text in the user's language.
    ['CALENDAR_NOTES_NETWORK_ERROR', 'fallback'],
    ['CALENDAR_NOTE_SAVE_NETWORK_ERROR', 'fallback'],
    ['CALENDAR_NOTE_DELETE_FAILED', 'fallback'],
    ['CALENDAR_NOTE_INVALID_RESPONSE', 'fallback'],
    ['INVALID_CALENDAR_NOTE_TITLE', 'fallback'],
    ['日历笔记暂不可用（502）', 'fallback'],
    ['无法读取日历笔记删除结果', 'fallback'],
    ['日历笔记保存返回了无法识别的结果', 'fallback'],
    ['invalid args `input` for command `save_calendar_note`: missing field `title`', 'fallback'],
    ['   ', 'fallback'],
    ['x'.repeat(241), 'fallback'],
    [{}, 'fallback'],
    ['', 'fallback'],
  ] as const)('tells %j of a note command by the one failure rule (%s)', (failure, kind) => {
    let expiries = 0;
    const t = (key: string) => `<${key}>`;
    const text = sessionFailureText(typeof failure === 'string' ? new Error(failure) : failure, 'fallback', t, () => (expiries += 1));
    const shown = { expired: '<record.sessionExpired>', changed: '<record.sessionChanged>', text: String(failure), fallback: 'fallback' }[kind];
    expect([text, expiries]).toEqual([shown, kind === 'expired' ? 1 : 0]);
  });
});
