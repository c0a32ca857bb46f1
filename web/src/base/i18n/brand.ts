import { SITE_ORIGIN } from '../settings';
import type { UiLocale } from './languages';

// Older feature texts still carry the legacy short product word, the legacy
// site address and, in Japanese and Korean, the Chinese brand word. They are
// rewritten to the product name when the texts are registered.

export const PRODUCT_NAME = 'Kestrane';

// The legacy site address is rewritten to the product web site, the build's
// one site setting.
export const PRODUCT_WEB_SITE = SITE_ORIGIN;
export const LEGACY_OFFICIAL_SITE = 'https://www.pirl.cn';

const LEGACY_WORD_CAPITALS = /(?<![A-Za-z0-9_])PIRL(?![A-Za-z0-9_])/g;
const LEGACY_WORD_INITIAL = /(?<![A-Za-z0-9_])Pirl(?![A-Za-z0-9_])/g;

const CHINESE_BRAND_WORD = '岚杉';

// The two Korean readings of the Chinese brand word (with and without the
// initial-sound rule).
export const KOREAN_BRAND_RENDERINGS: readonly string[] = ['람삼', '남삼'];

// Korean particles attach directly to the noun they follow, so "람삼의" is still
// the brand. Anything else touching the rendering makes it part of an ordinary
// word, which must stay as it is.
const KOREAN_PARTICLES = [
  '으로서', '으로', '에서', '에게', '까지', '부터', '처럼', '보다', '이나', '이랑',
  '의', '은', '는', '이', '가', '을', '를', '에', '와', '과', '로', '도', '만', '나', '랑',
];

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

const KOREAN_BRAND_PATTERN = new RegExp(
  `(?<![\\p{L}\\p{N}_])(?:${KOREAN_BRAND_RENDERINGS.map(escapeRegExp).join('|')})` +
    `(?=(?:${KOREAN_PARTICLES.map(escapeRegExp).join('|')})?(?![\\p{L}\\p{N}_]))`,
  'gu',
);

const SUBSTITUTED_LANGUAGES: ReadonlySet<UiLocale> = new Set<UiLocale>(['en', 'es', 'ja', 'ko', 'th']);

/**
 * Rewrites legacy brand words in one feature text of a non-Chinese language.
 * Runs on every text of the start language before the first draw, and few of
 * them hold a legacy word: each rewrite is tried only on a text that holds its
 * word, since the lookaround patterns are costly in the page's engine.
 */
export function substituteBrand(text: string, locale: UiLocale): string {
  if (!SUBSTITUTED_LANGUAGES.has(locale)) return text;
  let result = text;
  if (result.includes('PIRL')) result = result.replace(LEGACY_WORD_CAPITALS, PRODUCT_NAME);
  if (result.includes('Pirl')) result = result.replace(LEGACY_WORD_INITIAL, PRODUCT_NAME);
  if (LEGACY_OFFICIAL_SITE !== PRODUCT_WEB_SITE && result.includes(LEGACY_OFFICIAL_SITE)) {
    result = result.split(LEGACY_OFFICIAL_SITE).join(PRODUCT_WEB_SITE);
  }
  if (locale === 'ja') {
    if (result.includes(CHINESE_BRAND_WORD)) result = result.split(CHINESE_BRAND_WORD).join(PRODUCT_NAME);
  } else if (locale === 'ko') {
    if (KOREAN_BRAND_RENDERINGS.some((word) => result.includes(word))) result = result.replace(KOREAN_BRAND_PATTERN, PRODUCT_NAME);
  }
  return result;
}
