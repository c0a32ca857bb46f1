import { describe, expect, it } from 'vitest';
import type { BiometricRecordData } from '../../base/commands';
import {
  cutToUnits,
  dayTimestamp,
  elapsedSeconds,
  elapsedText,
  filterBiometricRecords,
  mergeBiometricRecord,
  prepareNote,
  secondsLeft,
  statusWord,
  EMPTY_BIOMETRIC_FILTERS,
  PHOTO_FAILURE_TEXTS,
} from './model';

function record(id: number, fields: Partial<BiometricRecordData> = {}): BiometricRecordData {
  return {
    baziId: null,
    baziSnapshot: null,
    createdAt: '2024-05-01T10:00:00.000Z',
    endTime: null,
    estimatedEndTime: null,
    hasImage: true,
    id,
    imageDeletedAt: null,
    language: 'en',
    startTime: null,
    status: 0,
    updatedAt: null,
    userMessage: null,
    ...fields,
  };
}

describe('palm and face rules', () => {
  it('names every status, anything unknown pending', () => {
    expect([3, 2, 1, 0, -1, -2, 7].map(statusWord)).toEqual([
      'archived', 'completed', 'processing', 'pending', 'failed', 'cancelled', 'pending',
    ]);
  });

  it('prepares the note as one line of at most 500 units, never half a surrogate pair', () => {
    expect(prepareNote('  career\n\n and   love  ')).toBe('career and love');
    expect(prepareNote('   \n ')).toBeNull();
    const emoji = '😀'.repeat(250);
    expect(prepareNote(emoji)).toBe(emoji);
    expect(prepareNote(`x${emoji}`)).toBe(`x${'😀'.repeat(249)}`);
    expect(cutToUnits('ab😀', 3)).toBe('ab');
    expect(cutToUnits('ab😀', 4)).toBe('ab😀');
  });

  it('writes a day window as the UTC timestamps the shell checks', () => {
    const start = dayTimestamp('2024-02-29', false);
    const end = dayTimestamp('2024-02-29', true);
    expect(start).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
    expect(Date.parse(end ?? '') - Date.parse(start ?? '')).toBe(86_399_999);
    expect(dayTimestamp('2023-02-29', false)).toBeNull();
    expect(dayTimestamp('', true)).toBeNull();
  });

  it('filters the history locally by status, window and search', () => {
    const list = [
      record(3, { status: 2, userMessage: 'Career' }),
      record(2, { status: 1, createdAt: 'not a time' }),
      record(1, { status: 2, createdAt: '2020-01-01T00:00:00.000Z', baziSnapshot: { bazi: null, birthTime: null, birthTimezone: null, gender: null, name: '阿明' } }),
    ];
    const ids = (f: Partial<typeof EMPTY_BIOMETRIC_FILTERS>) =>
      filterBiometricRecords(list, { ...EMPTY_BIOMETRIC_FILTERS, ...f }, 'palmistry').map((r) => r.id);
    expect(ids({ status: 2 })).toEqual([3, 1]);
    expect(ids({ startDate: '2024-01-01' })).toEqual([3, 2]);
    expect(ids({ search: ' career ' })).toEqual([3]);
    expect(ids({ search: '阿明' })).toEqual([1]);
    // A part of the module word keeps every record.
    expect(ids({ search: 'palm' })).toEqual([3, 2, 1]);
  });

  it('merges by id, highest first, without duplicates', () => {
    const merged = mergeBiometricRecord([record(5), record(3)], record(4));
    expect(mergeBiometricRecord(merged, record(5, { status: 2 })).map((r) => [r.id, r.status])).toEqual([
      [5, 2], [4, 0], [3, 0],
    ]);
  });

  it('estimates and formats times', () => {
    expect(secondsLeft(8)).toBe(110);
    expect(secondsLeft(95)).toBe(15);
    expect(elapsedText(elapsedSeconds('2024-01-01T00:00:00Z', '2024-01-01T00:01:05Z', 0))).toBe('1m 5s');
    expect(elapsedText(elapsedSeconds('2024-01-01T00:00:00Z', '2024-01-01T00:02:00Z', 0))).toBe('2m');
    expect(elapsedText(elapsedSeconds('2024-01-01T00:00:00Z', '2024-01-01T00:00:42Z', 0))).toBe('42s');
    expect(elapsedText(elapsedSeconds('2024-01-01T00:01:00Z', '2024-01-01T00:00:00Z', 0))).toBe('—');
    expect(elapsedText(elapsedSeconds(null, null, 0))).toBe('—');
  });

  it('tells the photo refusals in the tool\'s own words and leaves every other code to the failure rule', () => {
    expect(PHOTO_FAILURE_TEXTS).toEqual({
      BIOMETRIC_IMAGE_READ_FAILED: 'lingji.biometric.unreadableImage',
      BIOMETRIC_IMAGE_INVALID_SIZE: 'lingji.biometric.imageTooLarge',
      BIOMETRIC_IMAGE_INVALID_TYPE: 'lingji.biometric.invalidImage',
    });
  });
});
