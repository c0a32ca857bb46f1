import { describe, expect, it } from 'vitest';
import en from '../locales/en/qimenText.json';
import es from '../locales/es/qimenText.json';
import ja from '../locales/ja/qimenText.json';
import ko from '../locales/ko/qimenText.json';
import th from '../locales/th/qimenText.json';
import zhHans from '../locales/zh-Hans/qimenText.json';
import zhHant from '../locales/zh-Hant/qimenText.json';
import engineEn from '../engine/divination/qimen/texts/en';
import {
  BAND_KEYS,
  DOOR_KEYS,
  GEJU_NAME_KEYS,
  KEYING_STEMS,
  QIMEN_PURPOSES,
  SPIRIT_KEYS,
  STAR_FEATURE_KEYS,
  TEMPLATE_KEYS,
} from '../engine/divination/qimen/texts/schema';
import engineZhHans from '../engine/divination/qimen/texts/zh-Hans';

// The qimenText namespace as the screens load it, checked against the
// composer's schema: every language must carry every phrase the chart view
// asks for, with the placeholders the view fills in.

const TABLES = { 'zh-Hans': zhHans, 'zh-Hant': zhHant, en, es, ja, ko, th } as const;
type Language = keyof typeof TABLES;
const LANGUAGES = Object.keys(TABLES) as Language[];

const flatten = (value: unknown, prefix = ''): Record<string, string> =>
  typeof value === 'string'
    ? { [prefix]: value }
    : Object.assign({}, ...Object.entries(value as object).map(([k, v]) => flatten(v, prefix ? `${prefix}.${k}` : k)));

const placeholders = (text: string) => [...text.matchAll(/\{\{\s*(\w+)\s*\}\}/g)].map((m) => m[1]).sort();

const PAIRS = KEYING_STEMS.flatMap((heaven) => KEYING_STEMS.map((earth) => heaven + earth));

// Every key the composer reads, from the schema's own lists.
const EXPECTED_KEYS = [
  ...BAND_KEYS.map((k) => `gongAdvice.${k}`),
  ...['1', '2', '3', '4', '5', '6', '7', '8', '9'].map((k) => `gongYi.${k}`),
  ...PAIRS.map((p) => `keyingName.${p}`),
  ...PAIRS.map((p) => `keyingExplain.${p}`),
  ...['ji', 'ping', 'xiong'].map((k) => `keyingJiXiong.${k}`),
  ...DOOR_KEYS.map((k) => `menFeature.${k}`),
  ...SPIRIT_KEYS.map((k) => `shenFeature.${k}`),
  ...STAR_FEATURE_KEYS.map((k) => `xingFeature.${k}`),
  ...QIMEN_PURPOSES.map((k) => `yongShenTip.${k}`),
  ...QIMEN_PURPOSES.map((k) => `purpose.${k}`),
  ...GEJU_NAME_KEYS.map((k) => `gejuName.${k}`),
  ...TEMPLATE_KEYS.map((k) => `tpl.${k}`),
].sort();

const flat = Object.fromEntries(LANGUAGES.map((language) => [language, flatten(TABLES[language])])) as Record<
  Language,
  Record<string, string>
>;

describe('qimenText namespace', () => {
  it('holds the composer\'s 265 phrases', () => {
    expect(EXPECTED_KEYS).toHaveLength(265);
  });

  it.each(LANGUAGES)('%s has exactly the composer\'s keys, each with a text', (language) => {
    expect(Object.keys(flat[language]).sort()).toEqual(EXPECTED_KEYS);
    const empty = EXPECTED_KEYS.filter((key) => flat[language][key]!.trim() === '' && !key.endsWith('Join'));
    expect(empty).toEqual([]);
  });

  // After changing the engine's texts: node tools/qimen-text/generate.mjs
  it('matches the engine\'s Chinese and English texts', () => {
    expect(zhHans).toEqual(engineZhHans);
    expect(en).toEqual(engineEn);
  });

  it.each([
    ['zh-Hans', '、'],
    ['zh-Hant', '、'],
    ['ja', '、'],
    ['en', ', '],
    ['es', ', '],
    ['ko', ', '],
    ['th', ', '],
  ] as const)('%s joins sentences with one space and formation names with %j', (language, listJoin) => {
    expect(TABLES[language].tpl.sentenceJoin).toBe(' ');
    expect(TABLES[language].tpl.gejuListJoin).toBe(listJoin);
  });

  it.each(LANGUAGES)('%s names and explains all 81 ordered stem pairs', (language) => {
    const texts = flat[language];
    const missing = PAIRS.filter((pair) => !texts[`keyingName.${pair}`] || !texts[`keyingExplain.${pair}`]);
    expect(missing).toEqual([]);
    // The first and the last pair, written heaven stem first.
    expect(flat[language]['keyingName.戊戊']).toBeTruthy();
    expect(flat[language]['keyingName.癸癸']).toBeTruthy();
  });

  it('gives each stem pair a name of its own within a language, save the pairs the tradition names alike', () => {
    for (const language of LANGUAGES) {
      const names = PAIRS.map((pair) => flat[language][`keyingName.${pair}`]!);
      // Two pairs share a name in every language exactly when they share it in the Chinese table.
      const chinese = PAIRS.map((pair) => flat['zh-Hans'][`keyingName.${pair}`]!);
      const clashes = PAIRS.filter(
        (_, i) => names.indexOf(names[i]!) !== i && chinese.indexOf(chinese[i]!) === i,
      );
      expect(clashes, language).toEqual([]);
    }
  });

  it.each(LANGUAGES.filter((language) => language !== 'zh-Hans'))(
    '%s keeps every placeholder of every template',
    (language) => {
      const changed = EXPECTED_KEYS.filter(
        (key) => placeholders(flat[language][key]!).join() !== placeholders(flat['zh-Hans'][key]!).join(),
      );
      expect(changed).toEqual([]);
    },
  );

  it('quotes the known texts of the reading', () => {
    expect([zhHans.keyingName.戊戊, en.keyingName.戊戊]).toEqual(['青龙伏吟', 'Qing Long Fu Yin']);
    expect([zhHans.keyingExplain.戊戊, en.keyingExplain.戊戊]).toEqual([
      '凡事闭塞，静守为吉',
      'All affairs are blocked; quiet guarding is auspicious',
    ]);
    expect([zhHans.tpl.tianDiPan, en.tpl.tianDiPan]).toEqual([
      '天盘{{tian}}加地盘{{di}}。',
      'Heaven Plate {{tian}} over Earth Plate {{di}}.',
    ]);
    expect([zhHans.tpl.relShengRu, en.tpl.relShengRu]).toEqual([
      '{{o}}生{{s}}，得生有力。',
      '{{o}} generates {{s}}, receiving generation and strength.',
    ]);
    expect(zhHant.keyingName.戊戊).toBe('青龍伏吟');
  });

  // The stem-pair names in each language's own script: a name copied over
  // from another language shows up here.
  it.each([
    ['zh-Hans', /^\p{Script=Han}+$/u],
    ['zh-Hant', /^\p{Script=Han}+$/u],
    ['ja', /^\p{Script=Han}+$/u],
    ['ko', /^\p{Script=Hangul}+$/u],
    ['th', /^\p{Script=Thai}+$/u],
    ['en', /^[A-Z][a-zü]+(?: [A-Z][a-zü]+)*$/u],
    ['es', /^[A-Z][a-zü]+(?: [A-Z][a-zü]+)*$/u],
  ] as const)('%s writes the stem-pair and formation names in its own script', (language, pattern) => {
    const names = [...PAIRS.map((pair) => `keyingName.${pair}`), ...GEJU_NAME_KEYS.map((k) => `gejuName.${k}`)];
    const off = names.filter((key) => !pattern.test(flat[language][key]!));
    expect(off).toEqual([]);
  });

  it('writes traditional Chinese with traditional characters only', () => {
    // Simplified forms whose traditional form differs, among those the namespace's subjects call for.
    const simplified = new Set([
      ...'门龙阴阳宫马贵会网盖户狱伤惊开辅冲腾财运业学时书关动进长车见为与万从乐习产亲众优',
      ...'传体侠兑兴养内农决况减击则刚创别劝办务劳势区医华协单卖卫历压变叶号吗员问闭闲间闻',
      ...'险随隐难须顺领颇风飞驿验鸟齐罗陈张缠娇矫复转迹祸谋讼讯诉词诏释获败贼赌础盗钱银锁',
      ...'镇阵队阶际',
    ]);
    const found = Object.entries(flat['zh-Hant']).flatMap(([key, text]) =>
      [...text].filter((character) => simplified.has(character)).map((character) => `${key}: ${character}`),
    );
    expect(found).toEqual([]);
  });

  it('writes Korean in Hangul, with Chinese characters only to name the five elements', () => {
    const found = Object.entries(flat.ko).filter(([, text]) =>
      /\p{Script=Han}/u.test(text.replace(/\((?:水|木|火|土|金)\)/g, '')),
    );
    expect(found).toEqual([]);
  });
});
