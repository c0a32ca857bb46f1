import { afterEach, describe, expect, it } from 'vitest';
import { castInstantOf, castWallClockOf, parseLocalDateTime } from './castTime';
import { castMeihuaByTime, readingFromMeihuaRecord } from './meihua';
import { castXiaoLiuRenByTime, xiaoLiuRenFromRecord } from './xiaoliuren';

const zoneBefore = process.env.TZ;
afterEach(() => {
  process.env.TZ = zoneBefore;
});

const ZONES = ['Asia/Shanghai', 'UTC', 'America/Los_Angeles', 'Pacific/Kiritimati'];

describe('a saved time cast', () => {
  it('stores a cast made in China at its true instant', () => {
    process.env.TZ = 'Asia/Shanghai';
    expect(castInstantOf(parseLocalDateTime('2024-05-01T09:00')!)).toBe('2024-05-01T01:00:00.000Z');
  });

  it.each(ZONES)('made at 09:00 on a computer in %s reopens with the same wall clock and cast in every zone', (savedIn) => {
    process.env.TZ = savedIn;
    const cast = parseLocalDateTime('2024-05-01T09:00')!;
    const meihua = castMeihuaByTime(cast, 'zh-Hans');
    const xiaoliuren = castXiaoLiuRenByTime(cast);
    const qikeTime = castInstantOf(cast)!;
    for (const openedIn of ZONES) {
      process.env.TZ = openedIn;
      expect(castWallClockOf(qikeTime), openedIn).toBe('2024-05-01T09:00');
      const reading = readingFromMeihuaRecord({ method: 1, qikeTime }, 'zh-Hans')!;
      expect([reading.base.name, reading.changed.name], openedIn).toEqual([meihua.base.name, meihua.changed.name]);
      expect(xiaoLiuRenFromRecord({ method: 2, qikeTime }), openedIn).toEqual(xiaoliuren);
    }
  });

  it('reads nothing from a text that is no instant', () => {
    expect(castWallClockOf('yesterday')).toBeNull();
    expect(readingFromMeihuaRecord({ method: 1, qikeTime: 'yesterday' }, 'en')).toBeUndefined();
  });
});
