// The local star reference the workspace falls back to when the server's palace
// reading fails in simplified Chinese. The workspace imports this module
// dynamically, so the texts stay out of the main bundle until that moment.
import texts from './zh-Hans.json';

export const READING_FIELDS = ['general', 'career', 'relationship', 'wealth', 'health'] as const;
export type ReadingField = (typeof READING_FIELDS)[number];
export type StarReading = Readonly<Record<ReadingField, string>>;

export const MAJOR_STARS = [
  '紫微', '天机', '太阳', '武曲', '天同', '廉贞', '天府',
  '太阴', '贪狼', '巨门', '天相', '天梁', '七杀', '破军',
] as const;
export type MajorStar = (typeof MAJOR_STARS)[number];

export const STAR_READINGS: Readonly<Record<MajorStar, StarReading>> = texts;

// Checked in order: a palace name carries at most one of these, but the order
// keeps the choice fixed should a layer prefix ever add another.
const FIELD_BY_PALACE: readonly (readonly [string, ReadingField])[] = [
  ['财帛', 'wealth'],
  ['官禄', 'career'],
  ['夫妻', 'relationship'],
  ['疾厄', 'health'],
];

/** The reading field that speaks to a palace, from its name (layer prefixes such as 大限 are allowed). */
export function palaceReadingField(palaceName: string): ReadingField {
  for (const [part, field] of FIELD_BY_PALACE) {
    if (palaceName.includes(part)) return field;
  }
  return 'general';
}

function isMajorStar(name: string): name is MajorStar {
  return Object.hasOwn(STAR_READINGS, name);
}

/**
 * The local reference for one palace: for each major star, in the palace's
 * order, its name, a line break and its text for the palace's field, the
 * paragraphs joined by a blank line. A palace without a known major star
 * gives the empty string, which the caller treats as "no reference".
 */
export function localPalaceReference(palaceName: string, majorStars: readonly string[]): string {
  const field = palaceReadingField(palaceName);
  return majorStars
    .filter(isMajorStar)
    .map((star) => `${star}\n${STAR_READINGS[star][field]}`)
    .join('\n\n');
}
