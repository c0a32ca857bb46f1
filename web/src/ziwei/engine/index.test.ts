import { afterEach, describe, expect, it } from 'vitest';
import { config, currentDayDivide, timeToIndex } from './index';

describe('time index', () => {
  it.each([
    ['23:40', 12],
    ['00:10', 0],
    ['01:59', 1],
    ['02:00', 1],
    ['03:00', 2],
    ['22:00', 11],
  ])('%s is time index %i', (clock, index) => {
    expect(timeToIndex(Number(clock.slice(0, 2)))).toBe(index);
  });
});

describe('config', () => {
  afterEach(() => config({ dayDivide: 'forward' }));

  it('starts at "forward", keeps the value when the key is left out and refuses others', () => {
    expect(currentDayDivide()).toBe('forward');
    config({ dayDivide: 'current' });
    config({});
    expect(currentDayDivide()).toBe('current');
    expect(() => config({ dayDivide: 'later' as never })).toThrow(/dayDivide/);
    expect(currentDayDivide()).toBe('current');
  });
});
