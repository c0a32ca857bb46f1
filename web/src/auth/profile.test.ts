import { describe, expect, it } from 'vitest';
import {
  accountDisplayName,
  accountInitial,
  accountPlaceLabel,
  checkBindingDestination,
  formatAccountMoment,
  isDraftDirty,
  regionPickerLabel,
  toProfileDraft,
  validateProfileDraft,
  type ProfileDraft,
} from './profile';
import { PROFILE } from './fixtures';


const draft = (patch: Partial<ProfileDraft> = {}): ProfileDraft => ({ ...toProfileDraft(PROFILE), ...patch });

describe('reading the profile', () => {
  it.each([
    ['1995-05-01 08:00', 'Asia/Shanghai', '1995-05-01T16:00'],
    [' 1995-05-01 08:00:59 ', 'Asia/Shanghai', '1995-05-01T16:00'],
    ['1990-05-01T08:00:00.000Z', 'America/New_York', '1990-05-01T04:00'],
    ['1995-05-01T08:00:00+08:00', '', '1995-05-01T08:00'],
    ['not a date', 'Asia/Shanghai', ''],
    [null, 'Asia/Shanghai', ''],
  ])('birthday %j in %j reads as %j', (birthday, zone, local) => {
    const d = toProfileDraft({ ...PROFILE, birthday, birthTimezone: zone });
    expect(d.birthLocal).toBe(local);
    expect(d.birthTimezone).toBe(zone || 'Asia/Shanghai');
  });

  it('is dirty only when a field differs', () => {
    expect(isDraftDirty(PROFILE, draft())).toBe(false);
    expect(isDraftDirty(PROFILE, draft({ nickname: 'Bo' }))).toBe(true);
    expect(isDraftDirty(null, draft())).toBe(false);
  });

  it('derives names, initials and places', () => {
    expect(accountDisplayName({ ...PROFILE, nickname: '  ' })).toBe('ann@example.com');
    expect(accountDisplayName({ ...PROFILE, nickname: '', email: null, phone: null })).toBe('—');
    expect(accountInitial({ ...PROFILE, nickname: 'ébène' }, 'fr')).toBe('É');
    expect(accountPlaceLabel(PROFILE)).toBe('浙江省 · 杭州市 · 西湖区');
    expect(accountPlaceLabel({ ...PROFILE, country: ' Japan ', city: 'Tokyo' })).toBe('Japan · Tokyo');
    expect(regionPickerLabel({ ...PROFILE, district: '' })).toBe('浙江省,杭州市');
  });

  it('formats moments for the locale and keeps unreadable ones', () => {
    expect(formatAccountMoment('', 'en', 'Not set')).toBe('Not set');
    expect(formatAccountMoment('soon', 'en', 'Not set')).toBe('soon');
    expect(formatAccountMoment('2026-03-08T10:00:00.000Z', 'en', 'Not set')).toMatch(/2026/);
  });
});

describe('validating the draft', () => {
  it.each([
    [{ nickname: '  ' }, 'nameRequired'],
    [{ nickname: 'A\u0007B' }, 'nameRequired'],
    [{ nickname: '字'.repeat(51) }, 'nameTooLong'],
    [{ birthTimezone: 'Mars/Olympus' }, 'timezoneInvalid'],
    [{ birthLocal: '1990-02-30T08:00' }, 'birthInvalid'],
    // 02:30 does not exist in New York on the day the clocks go forward.
    [{ birthTimezone: 'America/New_York', birthLocal: '2021-03-14T02:30' }, 'birthInvalid'],
    [{ longitude: '181' }, 'coordinatesInvalid'],
    [{ latitude: 'north' }, 'coordinatesInvalid'],
    [{ isTrueSun: true, longitude: '' }, 'longitudeRequired'],
    [{ city: 'x'.repeat(101) }, 'locationTooLong'],
    [{ province: 'a\u0000' }, 'locationTooLong'],
  ])('%j fails with %s', (patch, failure) => {
    expect(validateProfileDraft(draft(patch))).toEqual({ ok: false, failure });
  });

  it('builds the update with the birthday as a UTC instant', () => {
    const result = validateProfileDraft(draft({ nickname: ' Ann ', isDST: true, city: ' 杭州市 ' }));
    expect(result).toEqual({
      ok: true,
      value: {
        birthTimezone: 'Asia/Shanghai',
        birthday: '1990-05-01T08:00:00.000Z',
        city: '杭州市',
        country: '',
        district: '西湖区',
        gender: 1,
        isDST: true,
        isTrueSun: false,
        latitude: 30.25,
        longitude: 120.1667,
        nickname: 'Ann',
        province: '浙江省',
      },
    });
  });

  it('sends no birthday when the field is empty and drops DST under true solar time', () => {
    const result = validateProfileDraft(draft({ birthLocal: '', isDST: true, isTrueSun: true }));
    expect(result.ok && result.value).toMatchObject({ isDST: false, isTrueSun: true });
    expect(result.ok && 'birthday' in result.value).toBe(false);
  });
});

describe('account bindings', () => {
  it.each([
    [null, 'x', 'account.binding.invalid'],
    ['phone', '12800138000', 'common:signin.invalidChinesePhone'],
    ['phone', '1380013800', 'common:signin.invalidChinesePhone'],
    ['phone', '13800138000', null],
    ['email', 'ann@example', 'common:signin.invalidEmail'],
    ['email', 'ann@example.com', 'account.binding.unchanged'],
    ['email', 'bo@example.com', null],
  ] as const)('%s %j -> %s', (method, destination, key) => {
    expect(checkBindingDestination(method, destination, PROFILE)).toBe(key);
  });
});
