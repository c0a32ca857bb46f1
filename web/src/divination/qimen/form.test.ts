import { describe, expect, it } from 'vitest';
import { calculateQimen } from '../../engine/divination/qimen';
import {
  buildQimenSaveInput,
  newClientRef,
  panOfRecord,
  qimenFormError,
  qimenInput,
  qimenPurpose,
  settingsOfPan,
  DEFAULT_QIMEN_SETTINGS,
  type QimenFormInput,
} from './form';
import { settingsOfPreferences } from './useQimenSettings';

describe('the checks before a cast', () => {
  const valid: QimenFormInput = {
    category: 'career',
    matter: 'New post?',
    dateTime: '2024-03-10T10:00',
    trueSolarEnabled: false,
    trueSolarLongitude: null,
  };
  it.each<[string, Partial<QimenFormInput>, string | null]>([
    ['a complete form', {}, null],
    ['no category', { category: '' }, 'qimen:form.categoryEmpty'],
    ['a matter of blanks only', { matter: ' \n\t ' }, 'qimen:form.matterEmpty'],
    ['an empty moment', { dateTime: '' }, 'workshop.validation.dateTime'],
    ['a moment that is no date', { dateTime: '2024-02-30T10:00' }, 'workshop.validation.dateTime'],
    ['a moment before the calendar years', { dateTime: '1799-12-31T12:00' }, 'workshop.validation.dateRange'],
    ['a moment after the calendar years', { dateTime: '2201-01-01T00:00' }, 'workshop.validation.dateRange'],
    ['the first calendar year', { dateTime: '1800-06-01T12:00' }, null],
    ['true solar time without a place', { trueSolarEnabled: true }, 'workshop.qimen.locationRequired'],
    ['true solar time with a longitude', { trueSolarEnabled: true, trueSolarLongitude: 116.4 }, null],
    // The first failing check is the one reported.
    ['nothing filled in', { category: '', matter: '', dateTime: '' }, 'qimen:form.categoryEmpty'],
    ['no matter and no date', { matter: '', dateTime: 'x' }, 'qimen:form.matterEmpty'],
  ])('%s', (_name, change, expected) => {
    expect(qimenFormError({ ...valid, ...change })).toBe(expected);
  });
});

describe('purposes', () => {
  it.each([
    ['lawsuit', '事业'],
    ['partnership', '事业'],
    ['findPerson', '失物'],
    ['loveMarriage', '婚姻'],
    ['studyExam', '学业'],
    ['investment', '财运'],
    ['homeProperty', '综合'],
    ['unknown', '综合'],
    ['', '综合'],
  ])('%s gives %s', (id, purpose) => {
    expect(qimenPurpose(id)).toBe(purpose);
  });
});

describe('the engine input', () => {
  const date = new Date(2024, 2, 10, 10, 0);
  it('sends the place only while true solar time is on, and always the next day for late Zi', () => {
    const place = { trueSolarCity: 'Beijing', trueSolarLongitude: 116.4 };
    expect(qimenInput(date, 'lawsuit', { ...DEFAULT_QIMEN_SETTINGS, ...place })).toEqual({
      date,
      dingJuMethod: 'chaibu',
      lateZiSect: 1,
      location: '',
      purpose: '事业',
    });
    expect(
      qimenInput(date, 'travel', { ...DEFAULT_QIMEN_SETTINGS, ...place, trueSolarEnabled: true, dingJuMethod: 'zhirun' }),
    ).toEqual({
      date,
      dingJuMethod: 'zhirun',
      lateZiSect: 1,
      location: 'Beijing',
      purpose: '出行',
      trueSolar: { cityName: 'Beijing', longitude: 116.4 },
    });
  });
});

describe('the saved record', () => {
  const pan = calculateQimen({ date: new Date(2024, 2, 10, 10, 0), lateZiSect: 1, purpose: '事业' });

  it('takes a fresh client reference each time', () => {
    const first = newClientRef(1_700_000_000_000);
    const second = newClientRef(1_700_000_000_000);
    expect(first).toMatch(/^qm_1700000000000_[0-9a-f]{12}$/);
    expect(second).toMatch(/^qm_1700000000000_[0-9a-f]{12}$/);
    expect(second).not.toBe(first);
  });

  it('carries the entered clock time in UTC with milliseconds, the trimmed matter and the purpose', () => {
    const moment = new Date(Date.UTC(2024, 2, 10, 2, 0));
    expect(buildQimenSaveInput(pan, 'lawsuit', '  Court case  ', moment, 'qm_1_000000000000')).toEqual({
      categoryKey: 'lawsuit',
      clientRef: 'qm_1_000000000000',
      divineAt: '2024-03-10T02:00:00.000Z',
      lateZiSect: 1,
      matter: 'Court case',
      pan,
      purpose: '事业',
    });
  });

  it('reads the chart back only when it holds what the chart view draws', () => {
    expect(panOfRecord({ pan })).toBe(pan);
    expect(panOfRecord({ pan: {} })).toBeNull();
    expect(panOfRecord({ pan: { ...pan, jiuGongAnalysis: null } })).toBeNull();
    expect(panOfRecord({ pan: null })).toBeNull();
  });

  it("restores a saved chart's method and true-solar place", () => {
    const placed = calculateQimen({
      date: new Date(2024, 2, 10, 10, 0),
      lateZiSect: 1,
      dingJuMethod: 'zhirun',
      trueSolar: { cityName: 'Lhasa', longitude: 91.1 },
      location: 'Lhasa',
    });
    expect(settingsOfPan(placed, true)).toEqual({
      dingJuMethod: 'zhirun',
      showAnGan: true,
      trueSolarCity: 'Lhasa',
      trueSolarEnabled: true,
      trueSolarLongitude: 91.1,
    });
    expect(settingsOfPan(pan, false)).toEqual(DEFAULT_QIMEN_SETTINGS);
  });
});

describe('settings read from the preferences', () => {
  it.each([
    ['nothing', undefined, DEFAULT_QIMEN_SETTINGS],
    [
      'stored values',
      {
        qimenDingJuMethod: 'zhirun',
        qimenShowAnGan: true,
        qimenTrueSolarCity: 'Chengdu',
        qimenTrueSolarEnabled: true,
        qimenTrueSolarLongitude: 104.07,
      },
      { dingJuMethod: 'zhirun', showAnGan: true, trueSolarCity: 'Chengdu', trueSolarEnabled: true, trueSolarLongitude: 104.07 },
    ],
    [
      'an unknown method and a longitude off the globe',
      { qimenDingJuMethod: 'other', qimenTrueSolarLongitude: 400 },
      DEFAULT_QIMEN_SETTINGS,
    ],
  ])('%s', (_name, preferences, expected) => {
    expect(settingsOfPreferences(preferences)).toEqual(expected);
  });
});
