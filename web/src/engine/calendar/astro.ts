// The astronomical core of the calendar: ΔT, the Sun's apparent longitude from a
// truncated VSOP87D, the Moon's longitude from a truncated ELP series, and the
// inversions that turn a longitude back into a moment. Every moment here is a day
// number d counted from J2000.0 on the UTC+8 clock: d + 2451545 is the Julian day
// of the UTC+8 wall clock, and ⌊d + 0.5⌋ names its calendar day.
//
// Days before 1960 are taken from a low-precision formula plus a table of day
// corrections (data/corrections.ts, written by tools/lunar-corrections/generate.mjs),
// because the calendar then in force was not computed with modern ephemerides nor,
// before 1929, on this clock; from 1960 on the fast approximations are used and
// refined with the full series only where the day could change, or taken from the
// precise instants where a year's table computes those anyway.

import { EARTH_L } from './data/vsop87d-earth';
import { EARTH_WAVE_STAGES } from './data/vsop87d-earth-waves';
import { MOON_L } from './data/elp-moon';
import { MOON_CORRECTIONS, TERM_CORRECTIONS } from './data/corrections';

export const J2000 = 2451545;
export const SECOND_PER_RAD = 648000 / Math.PI;
export const SECOND_PER_DAY = 86400;
export const ONE_THIRD = 1 / 3;
const PI2 = Math.PI * 2;
const PI_12 = Math.PI / 12;

// ---------------------------------------------------------------------------
// Cosine and sine for the planetary and lunar series, which evaluate several hundred
// cosines per solar term. The argument is reduced to the nearest of 1024 points
// around the circle, whose cosine and sine come from a table, and a short polynomial
// covers the remaining |r| ≤ π/1024: a few times faster than Math.cos on the
// arguments of these series. The results are within one unit in the last place of
// Math.cos and Math.sin; scaled by the small amplitudes of the series, that lies far
// below the last bit of the instants and days computed from their sums.
//
// The reduction x − q·2π/1024 uses 2π/1024 split in three parts (Cody and Waite):
// the first holds 21 significant bits, so q times it is exact for any q below 2³²,
// which keeps the remainder exact for the arguments these series produce (below
// 10⁶ radians in the supported years).

const STEPS = 1024;
const MASK = STEPS - 1;
const STEP = (2 * Math.PI) / STEPS;
const INV_STEP = STEPS / (2 * Math.PI);
/** 1.5·2⁵²: adding and subtracting it rounds a double below 2⁵¹ to an integer. */
const ROUND = 6755399441055744;
/** Past this the three-part reduction is no longer exact; Math.cos takes over. */
const LIMIT = 1e6;

const words = new Float64Array(1);
const halves = new Uint32Array(words.buffer);
words[0] = STEP;
halves[0] = 0;
const STEP_HI = words[0]!;
const STEP_MID = STEP - STEP_HI;
/** (2π − 2·Math.PI)/1024: the part of 2π that the double Math.PI misses. */
const STEP_LO = 2.4492935982947064e-16 / STEPS;

/** cos and sin of k·2π/1024, interleaved. */
const TABLE = new Float64Array(2 * STEPS);
(() => {
  const put = (k: number, c: number, s: number): void => {
    const i = ((k % STEPS) + STEPS) % STEPS;
    TABLE[2 * i] = c;
    TABLE[2 * i + 1] = s;
  };
  // Only the first octant is computed; the rest follows by symmetry, exactly, so
  // every entry carries the small error of an angle below π/4.
  const o = STEPS / 8;
  for (let k = 0; k <= o; k++) {
    const a = k * STEP;
    const c = Math.cos(a);
    const s = Math.sin(a);
    put(k, c, s);
    put(2 * o - k, s, c);
    put(2 * o + k, -s, c);
    put(4 * o - k, -c, s);
    put(4 * o + k, -c, -s);
    put(6 * o - k, -s, -c);
    put(6 * o + k, s, -c);
    put(8 * o - k, c, -s);
  }
})();

// The series loops below repeat the body of cosine inline: they are where the
// engine spends its time, and the call, even when inlined by the compiler, keeps a
// range check per term that the loops make once per evaluation instead.

function cosine(x: number): number {
  if (!(x < LIMIT && x > -LIMIT)) return Math.cos(x);
  const q = x * INV_STEP + ROUND - ROUND;
  const r = x - q * STEP_HI - q * STEP_MID - q * STEP_LO;
  const i = (q & MASK) << 1;
  const r2 = r * r;
  // cos r − 1 and sin r; the next terms are below 10⁻¹⁷.
  const cm = -r2 * (0.5 - r2 * (1 / 24));
  const sr = r * (1 - r2 * (1 / 6 - r2 * (1 / 120)));
  const c = TABLE[i]!;
  const s = TABLE[i + 1]!;
  return c + (c * cm - s * sr);
}

function sine(x: number): number {
  if (!(x < LIMIT && x > -LIMIT)) return Math.sin(x);
  const q = x * INV_STEP + ROUND - ROUND;
  const r = x - q * STEP_HI - q * STEP_MID - q * STEP_LO;
  const i = (q & MASK) << 1;
  const r2 = r * r;
  const cm = -r2 * (0.5 - r2 * (1 / 24));
  const sr = r * (1 - r2 * (1 / 6 - r2 * (1 / 120)));
  const c = TABLE[i]!;
  const s = TABLE[i + 1]!;
  return s + (s * cm + c * sr);
}

// ---------------------------------------------------------------------------
// ΔT (TT − UT) in seconds

// y0, a0, a1, a2, a3 per row; the last row only closes the one before it.
const DT_TABLE: readonly number[] = [
  -4000, 108371.7, -13036.8, 392.0, 0.0,
  -500, 17201.0, -627.82, 16.17, -0.3413,
  -150, 12200.6, -346.41, 5.403, -0.1593,
  150, 9113.8, -328.13, -1.647, 0.0377,
  500, 5707.5, -391.41, 0.915, 0.3145,
  900, 2203.4, -283.45, 13.034, -0.1778,
  1300, 490.1, -57.35, 2.085, -0.0072,
  1600, 120.0, -9.81, -1.532, 0.1403,
  1700, 10.2, -0.91, 0.51, -0.037,
  1800, 13.4, -0.72, 0.202, -0.0193,
  1830, 7.8, -1.81, 0.416, -0.0247,
  1860, 8.3, -0.13, -0.406, 0.0292,
  1880, -5.4, 0.32, -0.183, 0.0173,
  1900, -2.3, 2.06, 0.169, -0.0135,
  1920, 21.2, 1.69, -0.304, 0.0167,
  1940, 24.2, 1.22, -0.064, 0.0031,
  1960, 33.2, 0.51, 0.231, -0.0109,
  1980, 51.0, 1.29, -0.026, 0.0032,
  2000, 63.87, 0.1, 0, 0,
  2005, 64.7, 0.21, 0, 0,
  2012, 66.8, 0.22, 0, 0,
  2016, 68.1024, 0.5456, -0.0542, -0.001172,
  2020, 69.3612, 0.0422, -0.0502, 0.006216,
  2024, 69.1752, -0.0335, -0.0048, 0.000811,
  2028, 69.0206, -0.0275, 0.0055, -0.000014,
  2032, 68.9981, 0.0163, 0.0054, 0.000006,
  2036, 69.1498, 0.0599, 0.0053, 0.000026,
  2040, 69.4751, 0.1035, 0.0051, 0.000046,
  2044, 69.9737, 0.1469, 0.005, 0.000066,
  2048, 70.6451, 0.1903, 0.0049, 0.000085,
  2050, 71.0457, 0, 0, 0,
];
const DT_ROWS = DT_TABLE.length / 5;

function extrapolatedDeltaT(y: number): number {
  const t = (y - 1820) / 100;
  return -20 + 31 * t * t;
}

// How far the parabola lies from the table's last value in 2050.
const JOIN_GAP = extrapolatedDeltaT(2050) - 71.0457;

/** ΔT in seconds for a decimal year. */
export function deltaTSeconds(y: number): number {
  // The years beyond the table are worked out on every call, and both
  // comparisons made: the compiler then meets no untried operation when a
  // caller compiled on the table's years reaches a later one (which would send
  // it back to slower code for a while, as the first tables of 2050-2200 did).
  const t = (y - 1820) / 100;
  const parabola = -20 + 31 * t * t;
  // Joins the parabola to the table's last value.
  const joined = parabola - (JOIN_GAP * (2150 - y)) / 100;
  const beyondJoin = y > 2150;
  const beyondTable = y >= 2050;
  if (beyondJoin) return parabola;
  if (beyondTable) return joined;
  // The last row (before the closing one) that begins at or before y, else the first.
  let i = 0;
  let last = DT_ROWS - 2;
  while (i < last) {
    const mid = (i + last + 1) >> 1;
    if (DT_TABLE[mid * 5]! <= y) i = mid;
    else last = mid - 1;
  }
  const o = i * 5;
  const y0 = DT_TABLE[o]!;
  const y1 = DT_TABLE[o + 5]!;
  const x = (10 * (y - y0)) / (y1 - y0);
  return DT_TABLE[o + 1]! + x * (DT_TABLE[o + 2]! + x * (DT_TABLE[o + 3]! + x * DT_TABLE[o + 4]!));
}

/** ΔT in days at a count of days of dynamical time from J2000.0. */
export function deltaTDays(d: number): number {
  return deltaTSeconds(d / 365.2425 + 2000) / SECOND_PER_DAY;
}

// ---------------------------------------------------------------------------
// The Sun

/**
 * The groups of a series (one per power of time) joined in one array, with the row
 * at which each group starts and one more entry closing the last. The evaluation
 * then walks a single typed array held by this module.
 */
function joinGroups(groups: readonly Float64Array[], stride: number): { rows: Float64Array; first: Int32Array } {
  const rows = new Float64Array(groups.reduce((n, g) => n + g.length, 0));
  const first = new Int32Array(groups.length + 1);
  let at = 0;
  groups.forEach((g, k) => {
    rows.set(g, at);
    first[k] = at / stride;
    at += g.length;
  });
  first[groups.length] = at / stride;
  return { rows, first };
}

/** The largest |value| of one column of a joined series. */
function maxAbs(rows: Float64Array, stride: number, column: number): number {
  let m = 0;
  for (let j = column; j < rows.length; j += stride) m = Math.max(m, Math.abs(rows[j]!));
  return m;
}

/** Rows A, B, C of the series L0 … L5. */
const EARTH = joinGroups(EARTH_L, 3);
const EARTH_ROWS = EARTH.rows;
const EARTH_FIRST = EARTH.first;
const EARTH_GROUPS = EARTH_FIRST.length - 1;
const EARTH_MAX_RATE = maxAbs(EARTH_ROWS, 3, 2);

/** The number of terms of group k that earthLongitude(t, n) sums. */
function termsUsed(k: number, n: number): number {
  const held = EARTH_FIRST[k + 1]! - EARTH_FIRST[k]!;
  if (n < 0) return held;
  const m = k === 0 ? n : Math.ceil((Math.floor((3 * n * held) / (EARTH_FIRST[1]! - EARTH_FIRST[0]!) + 0.5) + 3) / 3);
  return m > held ? held : m;
}

/**
 * Heliocentric ecliptic longitude of the Earth (radians, not reduced), t in Julian
 * centuries of TT from J2000.0. n < 0 uses every term held; otherwise L0 uses its
 * first n terms and the later series proportionally fewer.
 */
export function earthLongitude(t: number, n: number): number {
  const tau = t / 10;
  // The module's arrays are read through locals, which V8 runs measurably faster.
  const rows = EARTH_ROWS;
  const table = TABLE;
  const first = EARTH_FIRST;
  const groups = EARTH_GROUPS;
  // Every argument B + C·τ stays within the exact range of the reduction.
  const fast = Math.abs(tau) * EARTH_MAX_RATE < LIMIT / 2;
  let v = 0;
  let tn = 1;
  for (let k = 0; k < groups; k++) {
    const from = first[k]!;
    let sum = 0;
    const end = (from + termsUsed(k, n)) * 3;
    if (fast) {
      for (let j = from * 3; j < end; j += 3) {
        const x = rows[j + 1]! + rows[j + 2]! * tau;
        const q = x * INV_STEP + ROUND - ROUND;
        const r = x - q * STEP_HI - q * STEP_MID - q * STEP_LO;
        const i = (q & MASK) << 1;
        const r2 = r * r;
        const cm = -r2 * (0.5 - r2 * (1 / 24));
        const sr = r * (1 - r2 * (1 / 6 - r2 * (1 / 120)));
        const c = table[i]!;
        sum += rows[j]! * (c + (c * cm - table[i + 1]! * sr));
      }
    } else {
      for (let j = from * 3; j < end; j += 3) sum += rows[j]! * cosine(rows[j + 1]! + rows[j + 2]! * tau);
    }
    v += sum * tn;
    tn *= tau;
  }
  // From the dynamical frame of VSOP87 to FK5.
  v += (-0.0728 - 2.7702 * tau - 1.1019 * tau * tau - 0.0996 * tau * tau * tau) / SECOND_PER_RAD;
  return v;
}

// The series by waves, for the two evaluations of a precise term time: S(t, 10) and
// S(t, all). The 376 terms have only 189 distinct frequencies, and most of them are
// the sum of two others (the theory's frequencies are sums of multiples of the
// planets' mean motions), so the cosine and sine of C·τ of such a frequency follow
// from those of its two parts by one complex product; only a few dozen need the
// cosine kernel. The order of evaluation, and which frequencies are sums of which,
// is worked out once by tools/earth-waves/generate.mjs (data/vsop87d-earth-waves.ts).
// A term is then A·cos B·cos Cτ − A·sin B·sin Cτ, with A·cos B and A·sin B worked
// out once.
//
// The terms, their groups and their order within each group are those of
// earthLongitude; only the rounding of each term differs, by a unit or so in its
// last place. The sums keep that order because the first term of L1 (the Earth's
// mean motion) makes its sum large enough for the rounding of each addition to reach
// the last bits of a term instant. So kept, the instants of the supported years come
// out the same to the bit as with earthLongitude, bar a few in ten thousand that
// move by a unit in the last place of their Julian days (a few tens of microseconds).
//
// The arrays are module constants read by one function: the compiler then treats
// them as fixed, which makes the loops markedly faster than over arrays passed in.

/** L0 terms of the first Newton step of a precise term time. */
const FIRST_STEP_TERMS = 10;

/**
 * The series prepared for evaluation by waves. Wave 0 is the constant (cosine 1,
 * sine 0); then come the two stages of EARTH_WAVE_STAGES (the first step's
 * frequencies, then the others). In a stage the waves from s.from to s.products
 * take the cosine kernel at their frequencies in `rate`, and each wave from there to
 * s.to is the product of the two earlier ones at `left` and `right`. A wave's
 * position (in `left`, `right` and `wave`) is that of its cosine among the
 * interleaved cosines and sines, twice its number. Term j has A·cos B and A·sin B at
 * j of `aCos` and `aSin` and its wave's position at `wave[j]`. The terms of group k,
 * in the order of EARTH_ROWS, run from first[k] to first[k + 1], padded with a zero
 * term (0·cos 0 − 0·sin 0, which adds nothing) to an even count; the first step sums
 * the firstStep[k] at their head.
 */
const EARTH_WAVES = (() => {
  const order: number[] = [0];
  const parts = new Map<number, readonly [number, number]>();
  const bounds: { from: number; products: number; to: number }[] = [];
  for (const { kernel, sums } of EARTH_WAVE_STAGES) {
    const from = order.length;
    order.push(...kernel);
    const products = order.length;
    for (const [c, a, b] of sums) {
      order.push(c);
      parts.set(c, [a, b]);
    }
    bounds.push({ from, products, to: order.length });
  }
  const count = order.length;
  const position = new Map<number, number>(order.map((c, at) => [c, 2 * at]));
  const rate = Float64Array.from(order);
  const left = new Int32Array(count);
  const right = new Int32Array(count);
  order.forEach((c, at) => {
    const two = parts.get(c);
    if (two) {
      left[at] = position.get(two[0])!;
      right[at] = position.get(two[1])!;
    }
  });
  const padded: number[] = [];
  const first = new Int32Array(EARTH_GROUPS + 1);
  const firstStep = new Int32Array(EARTH_GROUPS);
  for (let k = 0; k < EARTH_GROUPS; k++) {
    first[k] = padded.length;
    firstStep[k] = termsUsed(k, FIRST_STEP_TERMS);
    for (let j = EARTH_FIRST[k]!; j < EARTH_FIRST[k + 1]!; j++) padded.push(j);
    if ((padded.length - first[k]!) % 2 === 1) padded.push(-1);
  }
  first[EARTH_GROUPS] = padded.length;
  const aCos = new Float64Array(padded.length);
  const aSin = new Float64Array(padded.length);
  const wave = new Int32Array(padded.length);
  padded.forEach((j, at) => {
    if (j < 0) return;
    aCos[at] = EARTH_ROWS[3 * j]! * Math.cos(EARTH_ROWS[3 * j + 1]!);
    aSin[at] = EARTH_ROWS[3 * j]! * Math.sin(EARTH_ROWS[3 * j + 1]!);
    wave[at] = position.get(EARTH_ROWS[3 * j + 2]!)!;
  });
  return { count, bounds, rate, left, right, aCos, aSin, wave, first, firstStep };
})();
const WAVE_BOUNDS = Int32Array.from(EARTH_WAVES.bounds.flatMap((b) => [b.from, b.products, b.to]));
const WAVE_RATE = EARTH_WAVES.rate;
const WAVE_LEFT = EARTH_WAVES.left;
const WAVE_RIGHT = EARTH_WAVES.right;
const TERM_A_COS = EARTH_WAVES.aCos;
const TERM_A_SIN = EARTH_WAVES.aSin;
const TERM_WAVE = EARTH_WAVES.wave;
const TERM_FIRST = EARTH_WAVES.first;
const FIRST_STEP_TERMS_OF = EARTH_WAVES.firstStep;
/** The cosines and sines of C·τ of the waves at the last evaluation, interleaved. */
const WAVE_CS = new Float64Array(2 * EARTH_WAVES.count);
WAVE_CS[0] = 1;

/** Where earthWaves leaves its sum. */
const WAVES_SUM = new Float64Array(1);

/**
 * earthLongitude(t, −1) when `whole`, else earthLongitude(t, 10) (the series of the
 * first Newton step of a precise term time), by way of the waves.
 */
export function earthLongitudeByWaves(t: number, whole: boolean): number {
  earthWaves(t, whole);
  return WAVES_SUM[0]!;
}

/**
 * earthLongitudeByWaves, its sum left in WAVES_SUM[0]. The term solver calls this
 * one: a number returned from a call the compiler does not inline (this function is
 * too large for that) is boxed on the heap, and these boxes, several per term,
 * were most of what a table allocated.
 */
function earthWaves(t: number, whole: boolean): void {
  const tau = t / 10;
  if (!(Math.abs(tau) * EARTH_MAX_RATE < LIMIT / 2)) {
    WAVES_SUM[0] = earthLongitude(t, whole ? -1 : FIRST_STEP_TERMS);
    return;
  }
  // The module's arrays are read through locals, which V8 runs measurably faster.
  const z = WAVE_CS;
  const table = TABLE;
  const rate = WAVE_RATE;
  const left = WAVE_LEFT;
  const right = WAVE_RIGHT;
  const bounds = WAVE_BOUNDS;
  const stages = whole ? bounds.length : 3;
  for (let s = 0; s < stages; s += 3) {
    const products = bounds[s + 1]!;
    const to = bounds[s + 2]!;
    for (let f = bounds[s]!; f < products; f++) {
      const x = rate[f]! * tau;
      const q = x * INV_STEP + ROUND - ROUND;
      const r = x - q * STEP_HI - q * STEP_MID - q * STEP_LO;
      const i = (q & MASK) << 1;
      const r2 = r * r;
      const cm = -r2 * (0.5 - r2 * (1 / 24));
      const sr = r * (1 - r2 * (1 / 6 - r2 * (1 / 120)));
      const c = table[i]!;
      const sn = table[i + 1]!;
      z[2 * f] = c + (c * cm - sn * sr);
      z[2 * f + 1] = sn + (sn * cm + c * sr);
    }
    for (let f = products; f < to; f++) {
      const a = left[f]!;
      const b = right[f]!;
      const ca = z[a]!;
      const sa = z[a + 1]!;
      const cb = z[b]!;
      const sb = z[b + 1]!;
      z[2 * f] = ca * cb - sa * sb;
      z[2 * f + 1] = sa * cb + ca * sb;
    }
  }
  const aCos = TERM_A_COS;
  const aSin = TERM_A_SIN;
  const wave = TERM_WAVE;
  const first = TERM_FIRST;
  const firstStep = FIRST_STEP_TERMS_OF;
  const groups = EARTH_GROUPS;
  let v = 0;
  let tn = 1;
  for (let k = 0; k < groups; k++) {
    let sum = 0;
    const end = whole ? first[k + 1]! : first[k]! + firstStep[k]!;
    // Two terms a pass, added one after the other as earthLongitude adds them.
    let j = first[k]!;
    for (; j + 1 < end; j += 2) {
      const f = wave[j]!;
      const g = wave[j + 1]!;
      const x = aCos[j]! * z[f]! - aSin[j]! * z[f + 1]!;
      const y = aCos[j + 1]! * z[g]! - aSin[j + 1]! * z[g + 1]!;
      sum += x;
      sum += y;
    }
    if (j < end) sum += aCos[j]! * z[wave[j]!]! - aSin[j]! * z[wave[j]! + 1]!;
    v += sum * tn;
    tn *= tau;
  }
  v += (-0.0728 - 2.7702 * tau - 1.1019 * tau * tau - 0.0996 * tau * tau * tau) / SECOND_PER_RAD;
  WAVES_SUM[0] = v;
}

// p, q, r, A of the nutation in longitude; amplitudes in 0.01″.
const NUTATION = new Float64Array([
  2.1824, -33.75705, 0.000036, -1720,
  3.5069, 1256.66393, 0.000011, -132,
  1.3375, 16799.4182, -0.000051, -23,
  4.3649, -67.5141, 0.000072, 21,
  0.04, -628.302, 0, -14,
  2.36, 8328.691, 0, 7,
  3.46, 1884.966, 0, -5,
  5.44, 16833.175, 0, -4,
  3.69, 25128.11, 0, -3,
  3.55, 628.362, 0, 2,
]);

/**
 * The terms the Sun's apparent longitude adds to the series, and its speed: the
 * nutation in longitude at SUN[0] and the aberration at SUN[1] (radians), the speed
 * at SUN[2] (radians per Julian century). They are worked out together because the
 * term solver needs all three at each Newton step: their fourteen sines go through
 * one loop over the cosine table, and the results stay in a typed array, where a
 * call returning each would box it on the heap.
 */
const SUN = new Float64Array(3);
/** The nutation's ten arguments, then the four of the speed. */
const SUN_ARGS = new Float64Array(14);
const SUN_SINES = new Float64Array(14);

function sunCorrections(t: number): void {
  const t2 = t * t;
  const rows = NUTATION;
  const args = SUN_ARGS;
  const sines = SUN_SINES;
  const table = TABLE;
  for (let i = 0; i < 40; i += 4) args[i >> 2] = rows[i]! + rows[i + 1]! * t + rows[i + 2]! * t2;
  const f = 628.307585 * t;
  args[10] = 1.527 + f;
  args[11] = 1.48 + f * 2;
  args[12] = 5.82 + f;
  args[13] = 4.21 + f;
  // sine(x), inline.
  for (let k = 0; k < 14; k++) {
    const x = args[k]!;
    if (!(x < LIMIT && x > -LIMIT)) {
      sines[k] = Math.sin(x);
      continue;
    }
    const q = x * INV_STEP + ROUND - ROUND;
    const r = x - q * STEP_HI - q * STEP_MID - q * STEP_LO;
    const i = (q & MASK) << 1;
    const r2 = r * r;
    const cm = -r2 * (0.5 - r2 * (1 / 24));
    const sr = r * (1 - r2 * (1 / 6 - r2 * (1 / 120)));
    const c = table[i]!;
    const sn = table[i + 1]!;
    sines[k] = sn + (sn * cm + c * sr);
  }
  let d = (rows[3]! - 1.742 * t) * sines[0]!;
  for (let k = 1; k < 10; k++) d += rows[4 * k + 3]! * sines[k]!;
  SUN[0] = d / 100 / SECOND_PER_RAD;
  SUN[1] = solarAberration(t);
  SUN[2] = 628.332 + 21 * sines[10]! + 0.44 * sines[11]! + 0.129 * sines[12]! * t + 0.00055 * sines[13]! * t * t;
}

/** Nutation in longitude, radians. */
export function nutationLongitude(t: number): number {
  sunCorrections(t);
  return SUN[0]!;
}

/** Annual aberration of the Sun's longitude, radians. */
export function solarAberration(t: number): number {
  const t2 = t * t;
  const v = -0.043126 + 628.301955 * t - 0.000002732 * t2;
  const e = 0.016708634 - 0.000042037 * t - 0.0000001267 * t2;
  return (-20.49552 * (1 + e * cosine(v))) / SECOND_PER_RAD;
}

/** Apparent geocentric longitude of the Sun, radians, growing by 2π a year. */
export function solarApparentLongitude(t: number, n: number): number {
  return earthLongitude(t, n) + nutationLongitude(t) + solarAberration(t) + Math.PI;
}

/** Speed of the Sun in longitude, radians per Julian century. */
export function solarSpeed(t: number): number {
  sunCorrections(t);
  return SUN[2]!;
}

/**
 * Recently found term times by longitude. A year's table shares seven terms with
 * the tables of the years beside it, and a term day near midnight needs the same
 * precise time as the table entry, so each term is solved once while tables of
 * neighbouring years are built. Slot k mod 64 holds the term of longitude k·π/12:
 * a little more than two years of terms, without allocating anything per lookup.
 */
const RECENT_SLOTS = 64;
const recentLongitudes = new Float64Array(RECENT_SLOTS).fill(Number.NaN);
const recentTimes = new Float64Array(RECENT_SLOTS);
/** The instants (termInstant) of the recent times. */
const recentInstants = new Float64Array(RECENT_SLOTS);

/** The slot of longitude w among the recent terms, holding its time once this returns. */
function recentSlot(w: number): number {
  const slot = Math.round(w / PI_12) & (RECENT_SLOTS - 1);
  if (recentLongitudes[slot] !== w) solveTerm(w, slot);
  return slot;
}

/**
 * Solves the term of longitude w into a slot of the recent terms: two Newton steps
 * on the Sun's apparent longitude (solarApparentLongitude), the first with the
 * series cut to FIRST_STEP_TERMS, the second with all of it, both by way of the
 * waves. It hands its results over in the slot's typed arrays rather than as return
 * values, so that no number is boxed on the way.
 */
function solveTerm(w: number, slot: number): void {
  let t = (w - 1.75347 - Math.PI) / 628.3319653318;
  earthWaves(t, false);
  sunCorrections(t);
  t += (w - (WAVES_SUM[0]! + SUN[0]! + SUN[1]! + Math.PI)) / SUN[2]!;
  earthWaves(t, true);
  sunCorrections(t);
  t += (w - (WAVES_SUM[0]! + SUN[0]! + SUN[1]! + Math.PI)) / SUN[2]!;
  const d = 36525 * t;
  recentLongitudes[slot] = w;
  recentTimes[slot] = t;
  recentInstants[slot] = d - deltaTDays(d) + ONE_THIRD;
}

function solarLongitudeTime(w: number): number {
  return recentTimes[recentSlot(w)]!;
}

/** The moment (UTC+8 day number) at which the Sun's apparent longitude reaches w. */
export function termInstant(w: number): number {
  return recentInstants[recentSlot(w)]!;
}

const NEAR_DAY = new Float64Array(1);
const NEAR_INSTANT = new Float64Array(1);

/** The precise instant of the term nearest an approximate day d0. */
export function termNear(d0: number): number {
  NEAR_DAY[0] = d0;
  termsNear(NEAR_DAY, 1, NEAR_INSTANT);
  return NEAR_INSTANT[0]!;
}

/**
 * termNear of each of the first `count` days of `near`, into `out`. A year's table
 * takes its instants through one call of this: with the work of a whole table in one
 * loop, the compiler takes it up within a few tables, where a function called once
 * per term would run unoptimized for many times as long.
 */
export function termsNear(near: Float64Array, count: number, out: Float64Array): void {
  const instants = recentInstants;
  for (let i = 0; i < count; i++) {
    const d0 = near[i]!;
    const w = Math.floor(((d0 + 293) / 365.2422) * 24) * PI_12;
    let s = instants[recentSlot(w)]!;
    if (s - d0 > 5) s = instants[recentSlot(w - PI_12)]!;
    else if (s - d0 < -5) s = instants[recentSlot(w + PI_12)]!;
    out[i] = s;
  }
}

function solarLongitudeTimeFast(w: number): number {
  let t = (w - 1.75347 - Math.PI) / 628.3319653318;
  t -=
    (0.000005297 * t * t +
      0.0334166 * cosine(4.669257 + 628.307585 * t) +
      0.0002061 * cosine(2.67823 + 628.307585 * t) * t) /
    628.3319653318;
  t +=
    (w -
      earthLongitude(t, 8) -
      Math.PI +
      (20.5 + 17.2 * sine(2.1824 - 33.75705 * t)) / SECOND_PER_RAD) /
    628.3319653318;
  return t;
}

/**
 * The moment (UTC+8 day number) of the term of longitude w by the low-precision
 * formula that, with the day corrections, gives the term days before 1960.
 */
export function termInstantLow(w: number): number {
  let t = (w - 4.895062166) / 628.3319653318;
  t -=
    (53 * t * t +
      334116 * cosine(4.67 + 628.307585 * t) +
      2061 * cosine(2.678 + 628.3076 * t) * t) /
    628.3319653318 /
    1e7;
  const l =
    48950621.66 +
    6283319653.318 * t +
    53 * t * t +
    334166 * cosine(4.669257 + 628.307585 * t) +
    3489 * cosine(4.6261 + 1256.61517 * t) +
    2060.6 * cosine(2.67823 + 628.307585 * t) * t -
    994 -
    834 * sine(2.1824 - 33.75705 * t);
  t -= (l / 1e7 - w) / 628.332 + (32 * (t + 1.8) * (t + 1.8) - 20) / SECOND_PER_DAY / 36525;
  return 36525 * t + ONE_THIRD;
}

/** True when a UTC+8 day number lies within `seconds` of a midnight. */
function nearMidnight(d: number, seconds: number): boolean {
  const f = d + 0.5 - Math.floor(d + 0.5);
  const limit = seconds / SECOND_PER_DAY;
  return f < limit || f > 1 - limit;
}

function termHigh(w: number): number {
  const t = solarLongitudeTimeFast(w) * 36525;
  let d = t - deltaTDays(t) + ONE_THIRD;
  if (nearMidnight(d, 1200)) {
    d = solarLongitudeTime(w) * 36525 - deltaTDays(d) + ONE_THIRD;
  }
  return d;
}

/** Julian day from which the modern method gives term and new-moon days (1960-01-01). */
export const MODERN_FROM = 2436935;
const TERM_TABLE_FROM = 2322147.76;
const TERM_STEP = 365.2422 / 24;
const MOON_TABLE_FROM = 1947168;
const LUNATION = 29.5306;

function dayCorrection(table: Readonly<Record<number, 1 | 2>>, index: number): number {
  const c = table[index];
  return c === 1 ? 1 : c === 2 ? -1 : 0;
}

/** The longitude (a multiple of π/12) of the term nearest Julian day jd. */
export function termLongitudeNear(jd: number): number {
  return Math.floor(((jd + 7 - 2451259) / 365.2422) * 24) * PI_12;
}

const ONE_DAY: number[] = [0];

/** The calendar day (integer day number) of the term nearest day d. */
export function termDay(d: number): number {
  termDaysAt(d, 0, 1, false, ONE_DAY);
  return ONE_DAY[0]!;
}

/**
 * The calendar days of the terms nearest days first, first + span, … (`count` of
 * them) into `out` from its start: termDay of each or, with `fromInstants`, the
 * day of the term's precise instant, for a year's table, which wants those instants
 * anyway. From 1960 on, that instant names the same day as termHigh: its fast
 * approximation lies within eight minutes of the instant over the supported years,
 * so where it is over 20 minutes from midnight both fall on one day, and nearer
 * midnight termHigh takes the instant itself, only with ΔT evaluated some eight
 * hours off (at the approximation's UTC+8 day rather than the instant's dynamical
 * time), which moves it by a few milliseconds at most. Within two seconds of
 * midnight the day is left to termHigh. Before 1960 both are termDay.
 *
 * The days of a whole table go through one call, for the reason termsNear gives.
 */
export function termDaysAt(first: number, span: number, count: number, fromInstants: boolean, out: number[]): void {
  for (let c = 0; c < count; c++) {
    const d = first + span * c;
    const jd = d + J2000;
    const w = termLongitudeNear(jd);
    let day: number;
    if (jd >= MODERN_FROM) {
      if (fromInstants) {
        const s = recentInstants[recentSlot(w)]!;
        day = nearMidnight(s, 2) ? Math.floor(termHigh(w) + 0.5) : Math.floor(s + 0.5);
      } else {
        day = Math.floor(termHigh(w) + 0.5);
      }
    } else if (jd >= TERM_TABLE_FROM - 7) {
      const index = Math.floor((jd - TERM_TABLE_FROM + 7) / TERM_STEP);
      day = Math.floor(termInstantLow(w) + 0.5) + dayCorrection(TERM_CORRECTIONS, index);
    } else {
      throw new RangeError('solar terms before 1645 are not supported');
    }
    out[c] = day;
  }
}

// ---------------------------------------------------------------------------
// The Moon

/** Rows A, φ0 … φ4 of the four groups. */
const MOON = joinGroups(MOON_L, 6);
const MOON_ROWS = MOON.rows;
const MOON_FIRST = MOON.first;
const MOON_GROUPS = MOON_FIRST.length - 1;

/** Geocentric ecliptic longitude of the Moon (radians, not reduced) of date. */
export function moonLongitude(t: number, n: number): number {
  const t2 = t * t;
  const t3 = t2 * t;
  const t4 = t3 * t;
  const t5 = t4 * t;
  let arcsec =
    5028.792262 * t + 1.1124406 * t2 + 0.00007699 * t3 - 0.000023479 * t4 - 0.0000000178 * t5;
  if (t > 10) {
    const b = t - 10;
    arcsec += -0.866 + 1.43 * b + 0.054 * b * b;
  }
  const g0 = MOON_FIRST[1]! - MOON_FIRST[0]!;
  // Within a few centuries of J2000 every argument stays in the exact range of the reduction.
  const fast = Math.abs(t) < 5;
  let tn = 1;
  for (let k = 0; k < MOON_GROUPS; k++) {
    const from = MOON_FIRST[k]!;
    const held = MOON_FIRST[k + 1]! - from;
    let m = held;
    if (n >= 0) {
      m = k === 0 ? n : Math.ceil((Math.floor((6 * n * held) / g0 + 0.5) + 6) / 6);
      if (m > held) m = held;
    }
    let sum = 0;
    const end = (from + m) * 6;
    const w = MOON_ROWS;
    if (fast) {
      for (let j = from * 6; j < end; j += 6) {
        const x = w[j + 1]! + w[j + 2]! * t + w[j + 3]! * t2 + w[j + 4]! * t3 + w[j + 5]! * t4;
        const q = x * INV_STEP + ROUND - ROUND;
        const r = x - q * STEP_HI - q * STEP_MID - q * STEP_LO;
        const i = (q & MASK) << 1;
        const r2 = r * r;
        const cm = -r2 * (0.5 - r2 * (1 / 24));
        const sr = r * (1 - r2 * (1 / 6 - r2 * (1 / 120)));
        const c = TABLE[i]!;
        sum += w[j]! * (c + (c * cm - TABLE[i + 1]! * sr));
      }
    } else {
      for (let j = from * 6; j < end; j += 6) {
        sum += w[j]! * cosine(w[j + 1]! + w[j + 2]! * t + w[j + 3]! * t2 + w[j + 4]! * t3 + w[j + 5]! * t4);
      }
    }
    arcsec += sum * tn;
    tn *= t;
  }
  const mean =
    3.81034409 + 8399.684730072 * t - 0.00003319 * t2 + 0.0000000311 * t3 - 0.0000000002033 * t4;
  return mean + arcsec / SECOND_PER_RAD;
}

/** Speed of the Moon in longitude, radians per Julian century. */
export function moonSpeed(t: number): number {
  return (
    8399.71 -
    914 * sine(0.7848 + 8328.691425 * t + 0.0001523 * t * t) -
    179 * sine(2.543 + 15542.7543 * t) -
    160 * sine(0.1874 + 7214.0629 * t) -
    62 * sine(3.14 + 16657.3828 * t) -
    34 * sine(4.827 + 16866.9323 * t) -
    22 * sine(4.9 + 23871.4457 * t) -
    12 * sine(2.59 + 14914.4523 * t) -
    7 * sine(0.23 + 6585.7609 * t) -
    5 * sine(0.9 + 25195.624 * t) -
    5 * sine(2.32 - 7700.3895 * t) -
    5 * sine(3.88 + 8956.9934 * t) -
    5 * sine(0.49 + 7771.3771 * t)
  );
}

/** Longitude of the Moon minus the apparent longitude of the Sun, radians. */
function moonSunDifference(t: number, nMoon: number, nSun: number): number {
  return (
    moonLongitude(t, nMoon) -
    0.0000034 -
    (earthLongitude(t, nSun) + solarAberration(t) + Math.PI)
  );
}

function moonSunTime(w: number): number {
  let t = (w + 1.08472) / 7771.37714500204;
  t += (w - moonSunDifference(t, 3, 3)) / 7771.37714500204;
  const v = moonSpeed(t) - solarSpeed(t);
  t += (w - moonSunDifference(t, 20, 10)) / v;
  t += (w - moonSunDifference(t, -1, 60)) / v;
  return t;
}

function moonSunTimeFast(w: number): number {
  let t = (w + 1.08472) / 7771.37714500204;
  let t2 = t * t;
  t -=
    (-0.00003309 * t2 +
      0.10976 * cosine(0.784758 + 8328.6914246 * t + 0.000152292 * t2) +
      0.02224 * cosine(0.1874 + 7214.0628654 * t - 0.00021848 * t2) -
      0.03342 * cosine(4.669257 + 628.307585 * t)) /
    7771.37714500204;
  t2 = t * t;
  const c =
    moonLongitude(t, 20) -
    (4.8950632 +
      628.3319653318 * t +
      0.000005297 * t2 +
      0.0334166 * cosine(4.669257 + 628.307585 * t) +
      0.0002061 * cosine(2.67823 + 628.307585 * t) * t +
      0.000349 * cosine(4.6261 + 1256.61517 * t) -
      20.5 / SECOND_PER_RAD);
  const v =
    7771.38 -
    914 * sine(0.7848 + 8328.691425 * t + 0.0001523 * t2) -
    179 * sine(2.543 + 15542.7543 * t) -
    160 * sine(0.1874 + 7214.0629 * t);
  t += (w - c) / v;
  return t;
}

/**
 * The moment (UTC+8 day number) of the new moon of Moon-Sun difference w by the
 * low-precision formula that, with the day corrections, gives the new-moon days
 * before 1960.
 */
export function newMoonInstantLow(w: number): number {
  let t = (w + 1.08472) / 7771.37714500204;
  const t2 = t * t;
  t -=
    (-0.0000331 * t2 +
      0.10976 * cosine(0.785 + 8328.6914 * t) +
      0.02224 * cosine(0.187 + 7214.0629 * t) -
      0.03342 * cosine(4.669 + 628.3076 * t)) /
      7771.37714500204 +
    (32 * (t + 1.8) * (t + 1.8) - 20) / SECOND_PER_DAY / 36525;
  return 36525 * t + ONE_THIRD;
}

function newMoonHigh(w: number): number {
  const t = moonSunTimeFast(w) * 36525;
  let d = t - deltaTDays(t) + ONE_THIRD;
  if (nearMidnight(d, 1800)) {
    d = moonSunTime(w) * 36525 - deltaTDays(d) + ONE_THIRD;
  }
  return d;
}

/** The precise moment (UTC+8 day number) of the new moon of Moon-Sun difference w. */
export function newMoonInstant(w: number): number {
  const d = moonSunTime(w) * 36525;
  return d - deltaTDays(d) + ONE_THIRD;
}

/** The Moon-Sun difference (a multiple of 2π) of the new moon nearest Julian day jd. */
export function newMoonDifferenceNear(jd: number): number {
  return Math.floor((jd + 14 - 2451551) / LUNATION) * PI2;
}

/** The calendar day (integer day number) of the new moon nearest day d. */
export function newMoonDay(d: number): number {
  const jd = d + J2000;
  const w = newMoonDifferenceNear(jd);
  if (jd >= MODERN_FROM) return Math.floor(newMoonHigh(w) + 0.5);
  if (jd >= MOON_TABLE_FROM - 14) {
    const index = Math.floor((jd - MOON_TABLE_FROM + 14) / LUNATION);
    return Math.floor(newMoonInstantLow(w) + 0.5) + dayCorrection(MOON_CORRECTIONS, index);
  }
  throw new RangeError('new moons before AD 619 are not supported');
}

/** Index into the term correction table of the term computed for day d. */
export function termCorrectionIndex(d: number): number {
  return Math.floor((d + J2000 - TERM_TABLE_FROM + 7) / TERM_STEP);
}

/** Index into the new-moon correction table of the new moon computed for day d. */
export function moonCorrectionIndex(d: number): number {
  return Math.floor((d + J2000 - MOON_TABLE_FROM + 14) / LUNATION);
}
