import { describe, expect, it } from 'vitest';
import texts from './zh-Hans.json';
import { MAJOR_STARS, READING_FIELDS, STAR_READINGS, localPalaceReference, palaceReadingField } from './index';

// Lengths in characters the workspace's palace sheet is laid out for; a text
// outside them is a truncated or run-on entry.
const LENGTHS = {
  general: [87, 119],
  career: [26, 33],
  relationship: [25, 30],
  wealth: [24, 31],
  health: [25, 32],
} as const;

const ELEMENTS = '金木水火土';

describe('star readings', () => {
  it('hold exactly the fourteen major stars, each with exactly the five fields', () => {
    expect(Object.keys(texts).sort()).toEqual([...MAJOR_STARS].sort());
    const problems = MAJOR_STARS.flatMap((star) => {
      const fields = Object.keys(STAR_READINGS[star]).sort();
      return fields.join() === [...READING_FIELDS].sort().join() ? [] : [`${star}: ${fields.join()}`];
    });
    expect(problems).toEqual([]);
  });

  it('give every field a plain text of the expected length', () => {
    const problems: string[] = [];
    for (const star of MAJOR_STARS) {
      for (const field of READING_FIELDS) {
        const text: unknown = STAR_READINGS[star][field];
        if (typeof text !== 'string') {
          problems.push(`${star}.${field}: not a text`);
          continue;
        }
        const [min, max] = LENGTHS[field];
        const length = [...text].length;
        if (length < min || length > max) problems.push(`${star}.${field}: ${length} characters`);
        if (/[<>*#`\n]|\s{2}/.test(text)) problems.push(`${star}.${field}: markup or stray spacing`);
        if (text !== text.trim()) problems.push(`${star}.${field}: surrounding space`);
      }
    }
    expect(problems).toEqual([]);
  });

  it('open every health text with the star element', () => {
    const wrong = MAJOR_STARS.filter((star) => !new RegExp(`^[${ELEMENTS}]属性，`).test(STAR_READINGS[star].health));
    expect(wrong).toEqual([]);
  });

  it('spell star names in simplified form', () => {
    // The fallback only runs in simplified Chinese; a traditional star name
    // slipping in (天機, 七殺) would read as a typo there.
    const traditional = /[機陽貞陰貪門殺軍輔鉞祿權鈴]/;
    const hits = MAJOR_STARS.flatMap((star) =>
      READING_FIELDS.filter((field) => traditional.test(STAR_READINGS[star][field])).map((field) => `${star}.${field}`),
    );
    expect(hits).toEqual([]);
  });

  it.each([
    ['紫微', 'career', '政界、管理层、独立创业，天生帝王气质，适合独当一面的领导岗位'],
    ['紫微', 'health', '土属性，注意脾胃、消化系统。忌过劳，宜保持规律作息'],
    ['武曲', 'wealth', '财星本命，财运极强，理财能力超群，辰戌位财官双美'],
    ['武曲', 'relationship', '感情直来直往，缺乏情趣，需要温柔伴侣互补，忌感情孤克'],
    ['破军', 'career', '开创型事业、军警、改革、变革管理，适合不断开拓新领域的先驱型工作'],
  ] as const)('keep the fixed text of %s %s', (star, field, text) => {
    expect(STAR_READINGS[star][field]).toBe(text);
  });
});

describe('palaceReadingField', () => {
  it.each([
    ['财帛', 'wealth'],
    ['官禄', 'career'],
    ['夫妻', 'relationship'],
    ['疾厄', 'health'],
    ['命宫', 'general'],
    ['交友', 'general'],
    ['兄弟', 'general'],
    ['大限财帛', 'wealth'],
    ['流年官禄', 'career'],
    ['', 'general'],
  ] as const)('reads %s as %s', (palace, field) => {
    expect(palaceReadingField(palace)).toBe(field);
  });
});

describe('localPalaceReference', () => {
  it('gives one paragraph per major star, in the palace order, from the palace field', () => {
    expect(localPalaceReference('官禄', ['紫微', '天府'])).toBe(
      `紫微\n${texts['紫微'].career}\n\n天府\n${texts['天府'].career}`,
    );
    expect(localPalaceReference('官禄', ['天府', '紫微'])).toBe(
      `天府\n${texts['天府'].career}\n\n紫微\n${texts['紫微'].career}`,
    );
  });

  it('reads the general text for a palace without its own field', () => {
    expect(localPalaceReference('命宫', ['七杀'])).toBe(`七杀\n${texts['七杀'].general}`);
  });

  it.each([
    ['no star at all', []],
    ['only minor stars', ['左辅', '文昌']],
    ['a name that is not a star', ['toString']],
  ] as const)('is empty for a palace with %s', (_label, stars) => {
    expect(localPalaceReference('财帛', stars)).toBe('');
  });

  it('skips stars without an entry and keeps the rest', () => {
    expect(localPalaceReference('疾厄', ['文曲', '太阴'])).toBe(`太阴\n${texts['太阴'].health}`);
  });
});
