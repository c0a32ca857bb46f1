// The four-pillar view of a Lunar date (with the late-Zi sect), the secondary
// pillars derived from it, and the start of the luck cycles.

import { BRANCHES, STEMS, pillarAt } from '../ganzhi';
import type { Lunar } from './lunar';
import type { Solar } from './solar';

/** Branches in month order from 寅 (position 1) to 丑 (position 12); position 0 unused. */
export const MONTH_ZHI = ['', '寅', '卯', '辰', '巳', '午', '未', '申', '酉', '戌', '亥', '子', '丑'] as const;

/** The sixty pillars from 甲子. */
export const JIA_ZI: readonly string[] = Array.from({ length: 60 }, (_, i) => pillarAt(i));

/** Entry number 0-59 of a two-character pillar, or −1. */
export function getJiaZiIndex(pillar: string): number {
  return JIA_ZI.indexOf(pillar);
}

const mod = (n: number, m: number): number => ((n % m) + m) % m;

/** Stem of a palace at MONTH_ZHI position s for a year stem index. */
function palaceStem(yearStem: number, s: number): string {
  let c = (yearStem + 1) * 2 + s;
  while (c > 10) c -= 10;
  return STEMS[c - 1]!;
}

/** Position of a branch index in MONTH_ZHI (寅 1 … 丑 12). */
const monthPosition = (branch: number): number => mod(branch - 2, 12) + 1;

export class EightChar {
  private sect: 1 | 2 = 2;

  constructor(private readonly lunar: Lunar) {}

  getLunar(): Lunar {
    return this.lunar;
  }
  /** 1: the late Zi hour (23:00) counts as the next day; 2: it stays on the same day. */
  setSect(sect: number): void {
    this.sect = sect === 1 ? 1 : 2;
  }
  getSect(): 1 | 2 {
    return this.sect;
  }

  getYear(): string {
    return this.lunar.getYearInGanZhiExact();
  }
  getYearGan(): string {
    return STEMS[this.lunar.getYearGanIndexExact()]!;
  }
  getYearZhi(): string {
    return BRANCHES[this.lunar.getYearZhiIndexExact()]!;
  }
  getMonth(): string {
    return this.lunar.getMonthInGanZhiExact();
  }
  getMonthGan(): string {
    return STEMS[this.lunar.getMonthGanIndexExact()]!;
  }
  getMonthZhi(): string {
    return BRANCHES[this.lunar.getMonthZhiIndexExact()]!;
  }
  getDay(): string {
    return this.sect === 1 ? this.lunar.getDayInGanZhiExact() : this.lunar.getDayInGanZhiExact2();
  }
  getDayGan(): string {
    return STEMS[this.sect === 1 ? this.lunar.getDayGanIndexExact() : this.lunar.getDayGanIndexExact2()]!;
  }
  getDayZhi(): string {
    return BRANCHES[this.sect === 1 ? this.lunar.getDayZhiIndexExact() : this.lunar.getDayZhiIndexExact2()]!;
  }
  getTime(): string {
    return this.lunar.getTimeInGanZhi();
  }
  getTimeGan(): string {
    return this.lunar.getTimeGan();
  }
  getTimeZhi(): string {
    return this.lunar.getTimeZhi();
  }

  /** Life palace (命宫). */
  getMingGong(): string {
    const m = monthPosition(this.lunar.getMonthZhiIndexExact());
    const h = monthPosition(this.lunar.getTimeZhiIndex());
    let s = m + h;
    s = s >= 14 ? 26 - s : 14 - s;
    return palaceStem(this.lunar.getYearGanIndexExact(), s) + MONTH_ZHI[s]!;
  }

  /** Body palace (身宫). */
  getShenGong(): string {
    const m = monthPosition(this.lunar.getMonthZhiIndexExact());
    const h = this.lunar.getTimeZhiIndex() + 1;
    let s = m + h;
    if (s > 12) s -= 12;
    return palaceStem(this.lunar.getYearGanIndexExact(), s) + MONTH_ZHI[s]!;
  }

  /** Conception pillar (胎元). */
  getTaiYuan(): string {
    return (
      STEMS[(this.lunar.getMonthGanIndexExact() + 1) % 10]! + BRANCHES[(this.lunar.getMonthZhiIndexExact() + 3) % 12]!
    );
  }

  /** The start of the luck cycles for gender 1 (male) or 0 (female). */
  getYun(gender: number): Yun {
    return new Yun(this, gender === 1 ? 1 : 0);
  }

  toString(): string {
    return `${this.getYear()} ${this.getMonth()} ${this.getDay()} ${this.getTime()}`;
  }
}

/** Hour branch index of a wall-clock time given as HH:MM (子 for 23:00-00:59 and for ""). */
export function getTimeZhiIndex(hm: string): number {
  const t = hm.slice(0, 5);
  if (/^\d\d:\d\d$/.test(t)) {
    for (let i = 1; i < 12; i++) {
      const from = `${String(2 * i - 1).padStart(2, '0')}:00`;
      const to = `${String(2 * i).padStart(2, '0')}:59`;
      if (t >= from && t <= to) return i;
    }
  }
  return 0;
}

/** Hour branch of a Solar for the luck-cycle count, 23:00 counting as 亥. */
function yunHourBranch(s: Solar): number {
  if (s.getHour() === 23) return 11;
  const hm = `${String(s.getHour()).padStart(2, '0')}:${String(s.getMinute()).padStart(2, '0')}`;
  return getTimeZhiIndex(hm);
}

export class Yun {
  private readonly forward: boolean;
  private readonly startYear: number;
  private readonly startMonth: number;
  private readonly startDay: number;
  private readonly startHour = 0;

  constructor(
    private readonly eightChar: EightChar,
    private readonly gender: 0 | 1,
  ) {
    const lunar = eightChar.getLunar();
    const yang = lunar.getYearGanIndexExact() % 2 === 0;
    this.forward = (yang && gender === 1) || (!yang && gender !== 1);
    const birth = lunar.getSolar();
    const jie = this.forward ? lunar.getNextJie(false) : lunar.getPrevJie(false);
    const other = jie.getSolar();
    if (other === null) throw new Error(`no jie around ${birth.toYmdHms()}`);
    const start = this.forward ? birth : other;
    const end = this.forward ? other : birth;
    let r = yunHourBranch(end) - yunHourBranch(start);
    let d = end.subtract(start);
    if (r < 0) {
      r += 12;
      d -= 1;
    }
    // Three days count as a year, one day as four months, a two-hour period as ten days.
    const x = Math.floor((10 * r) / 30);
    const total = 4 * d + x;
    this.startDay = 10 * r - 30 * x;
    this.startYear = Math.floor(total / 12);
    this.startMonth = mod(total, 12);
  }

  getGender(): 0 | 1 {
    return this.gender;
  }
  isForward(): boolean {
    return this.forward;
  }
  getStartYear(): number {
    return this.startYear;
  }
  getStartMonth(): number {
    return this.startMonth;
  }
  getStartDay(): number {
    return this.startDay;
  }
  getStartHour(): number {
    return this.startHour;
  }
  getLunar(): Lunar {
    return this.eightChar.getLunar();
  }
  /** The date-time the first luck period starts. */
  getStartSolar(): Solar {
    return this.getLunar().getSolar().nextYear(this.startYear).nextMonth(this.startMonth).next(this.startDay);
  }
  /** The first n luck periods; index 0 covers the years before the first pillar. */
  getDaYun(n = 10): DaYun[] {
    const list: DaYun[] = [];
    for (let i = 0; i < n; i++) list.push(new DaYun(this, i));
    return list;
  }
}

export class DaYun {
  constructor(
    private readonly yun: Yun,
    private readonly index: number,
  ) {}
  getIndex(): number {
    return this.index;
  }
  getYun(): Yun {
    return this.yun;
  }
  /** The period's pillar; "" for index 0. */
  getGanZhi(): string {
    if (this.index < 1) return '';
    const k = getJiaZiIndex(this.yun.getLunar().getMonthInGanZhiExact());
    const offset = this.yun.isForward() ? this.index : -this.index;
    return JIA_ZI[mod(k + offset, 60)]!;
  }
}
