// The words of a qimen chart in the reader's language. The engine hands over
// Chinese terms and palace readings; every text here is looked up by a key
// built from that term, with the Chinese text of the chart (or the composer's
// own Chinese phrase) as the default, so a missing translation never shows a
// key.
import { localizeElement, localizeGanZhi, localizeSolarTerm, type Language } from '../../engine/bazi/localize';
import type { GeJu, PalaceAnalysis, PalaceSummary } from '../../engine/divination/qimen/analysis';
import type { QimenPan } from '../../engine/divination/qimen/engine';
import { xunHeadOf, type PalaceId } from '../../engine/divination/qimen/tables';
import { ELEMENT_COLOURS, ELEMENT_TEXT_COLOURS } from '../../base/styles/elementColours';
import zhHansComposer from '../../engine/divination/qimen/texts/zh-Hans';

/** The i18next lookup the chart uses: a namespaced key, its default and the placeholder values. */
export type QimenTranslate = (key: string, options: { defaultValue: string } & Record<string, unknown>) => string;

export type Tone = 'ji' | 'xiong' | 'ping';

/** The grid rows from the top: south above, east on the left. */
export const LO_SHU_ROWS: readonly (readonly PalaceId[])[] = [
  ['4', '9', '2'],
  ['3', '5', '7'],
  ['8', '1', '6'],
];

export const PALACE_TRIGRAMS: Readonly<Record<PalaceId, string>> = {
  '1': '坎',
  '2': '坤',
  '3': '震',
  '4': '巽',
  '5': '中',
  '6': '乾',
  '7': '兑',
  '8': '艮',
  '9': '离',
};

type ElementCode = 'mu' | 'huo' | 'tu' | 'jin' | 'shui';

const STEM_ELEMENTS: Readonly<Record<string, ElementCode>> = {
  甲: 'mu',
  乙: 'mu',
  丙: 'huo',
  丁: 'huo',
  戊: 'tu',
  己: 'tu',
  庚: 'jin',
  辛: 'jin',
  壬: 'shui',
  癸: 'shui',
};

export const QIMEN_BRANCH_ELEMENTS: Readonly<Record<string, ElementCode>> = {
  子: 'shui',
  丑: 'tu',
  寅: 'mu',
  卯: 'mu',
  辰: 'tu',
  巳: 'huo',
  午: 'huo',
  未: 'tu',
  申: 'jin',
  酉: 'jin',
  戌: 'tu',
  亥: 'shui',
};

// Inks for the chart's small words (the tone badges, the void and horse
// markers, the duty star and door): dark enough to read at 12px on the white
// and tinted cells and on a badge's own tint.
export const TONE_COLOURS: Readonly<Record<Tone, string>> = { ji: '#306a50', xiong: '#98453d', ping: '#535961' };
export const MARKER_COLOURS = { void: '#6f5688', horse: '#8c5123', duty: '#7d5a06' } as const;

const ELEMENT_CHARACTERS: Readonly<Record<ElementCode, string>> = { mu: '木', huo: '火', tu: '土', jin: '金', shui: '水' };

function elementOf(character: string): ElementCode | undefined {
  if (Object.hasOwn(STEM_ELEMENTS, character)) return STEM_ELEMENTS[character];
  if (Object.hasOwn(QIMEN_BRANCH_ELEMENTS, character)) return QIMEN_BRANCH_ELEMENTS[character];
  return undefined;
}

/**
 * The colour of a stem or branch character by its element, in the shared
 * palette: the bright hue for a large glyph (18 px and more), the darker ink
 * of the same hue for smaller text. Other characters keep the text colour.
 */
export function ganZhiColour(character: string, size: 'large' | 'text' = 'text'): string | undefined {
  const element = elementOf(character);
  if (element === undefined) return undefined;
  const palette = size === 'large' ? ELEMENT_COLOURS : ELEMENT_TEXT_COLOURS;
  return palette[ELEMENT_CHARACTERS[element]];
}

export function toneOfJiXiong(key: string | undefined): Tone {
  if (key === 'da_ji' || key === 'xiao_ji') return 'ji';
  if (key === 'da_xiong' || key === 'xiao_xiong') return 'xiong';
  return 'ping';
}

/** Chinese, Japanese and Korean readers see the glossary's terms in the grid as well. */
export function isCjkLocale(locale: string): boolean {
  return /^(zh|ja|ko)/i.test(locale);
}

const LODGED_PAIR = '禽芮';

/** The composer's Chinese phrase for a qimenText key, used as the default of every lookup. */
function composerDefault(key: string): string {
  const dot = key.indexOf('.');
  const group = (zhHansComposer as unknown as Record<string, Record<string, string>>)[key.slice(0, dot)];
  const value = group && Object.hasOwn(group, key.slice(dot + 1)) ? group[key.slice(dot + 1)] : undefined;
  return value ?? '';
}

export interface QimenChartText {
  language: Language;
  cjk: boolean;
  ganZhi(text: string): string;
  solarTerm(name: string): string;
  element(code: string): string;
  glossary(term: string): string;
  gridTerm(term: string): string;
  palaceLabel(gong: string): string;
  palaceName(gongName: string): string;
  direction(direction: string): string;
  judgement(key: string, panText?: string): string;
  qimen(key: string, defaultValue: string, values?: Record<string, unknown>): string;
  /** A qimenText phrase with the composer's Chinese as its default (or the given one). */
  phrase(key: string, values?: Record<string, unknown>, defaultValue?: string): string;
  keyingName(tian: string, di: string, fallback?: string): string;
  keyingExplain(tian: string, di: string, fallback?: string): string;
  decadeHead(hourPillar: string): string;
}

/** The store events after which a text looked up before may read differently. */
interface TextStore {
  on(event: 'loaded', listener: () => void): void;
  store: { on(event: 'added' | 'removed', listener: () => void): void };
}

const lookedUpByStore = new WeakMap<TextStore, Map<string, Map<string, string>>>();

/**
 * The texts of one language already looked up in `store`, kept across charts:
 * a chart asks for a few hundred texts on every draw, each lookup in the text
 * tables costs tens of microseconds, and the texts only change when tables
 * are added or loaded, which empties the keeping.
 */
export function lookedUpTexts(store: TextStore, language: string): Map<string, string> {
  let languages = lookedUpByStore.get(store);
  if (!languages) {
    const held = new Map<string, Map<string, string>>();
    const forget = () => held.clear();
    store.on('loaded', forget);
    store.store.on('added', forget);
    store.store.on('removed', forget);
    lookedUpByStore.set(store, held);
    languages = held;
  }
  let texts = languages.get(language);
  if (!texts) {
    texts = new Map();
    languages.set(language, texts);
  }
  return texts;
}

export function chartText(
  translate: QimenTranslate,
  locale: string,
  looked: Map<string, string> = new Map(),
): QimenChartText {
  const t: QimenTranslate = (key, options) => {
    const id = `${key}\u0000${JSON.stringify(options)}`;
    let value = looked.get(id);
    if (value === undefined) {
      value = translate(key, options);
      looked.set(id, value);
    }
    return value;
  };
  const language = locale as Language;
  const cjk = isCjkLocale(locale);
  const qimen = (key: string, defaultValue: string, values: Record<string, unknown> = {}) =>
    t(`qimen:${key}`, { ...values, defaultValue });
  const phrase = (key: string, values: Record<string, unknown> = {}, defaultValue?: string) =>
    t(`qimenText:${key}`, { ...values, defaultValue: defaultValue ?? composerDefault(key) });
  const glossary = (term: string): string => {
    if (!term) return '';
    if (term === LODGED_PAIR) return glossary('天禽') + glossary('天芮');
    return qimen(`glossary.${term}`, term);
  };
  const ganZhi = (text: string) => localizeGanZhi(text, language);
  return {
    language,
    cjk,
    ganZhi,
    solarTerm: (name) => localizeSolarTerm(name, language),
    element: (code) => {
      const character = Object.hasOwn(ELEMENT_CHARACTERS, code) ? ELEMENT_CHARACTERS[code as ElementCode] : code;
      return character ? localizeElement(character, language) : '';
    },
    glossary,
    gridTerm: (term) => {
      if (!term) return '';
      if (cjk) return glossary(term);
      return term === LODGED_PAIR ? '禽芮' : term;
    },
    palaceLabel: (gong) => {
      const trigram = Object.hasOwn(PALACE_TRIGRAMS, gong) ? PALACE_TRIGRAMS[gong as PalaceId] : gong;
      return qimen(`gong.${trigram}`, trigram);
    },
    palaceName: (gongName) => (gongName ? qimen(`gong.${gongName}`, gongName) : ''),
    direction: (direction) => (direction ? qimen(`direction.${direction}`, direction) : ''),
    judgement: (key, panText) => (key ? qimen(`jiXiong.${key}`, panText || key) : panText || ''),
    qimen,
    phrase,
    keyingName: (tian, di, fallback = '') => phrase(`keyingName.${tian}${di}`, {}, fallback || composerDefault(`keyingName.${tian}${di}`)),
    keyingExplain: (tian, di, fallback = '') =>
      phrase(`keyingExplain.${tian}${di}`, {}, fallback || composerDefault(`keyingExplain.${tian}${di}`)),
    decadeHead: (hourPillar) => xunHeadOf(hourPillar),
  };
}

/** The relation of a star or door to its palace as a sentence, or nothing for an unknown relation. */
function relationSentence(text: QimenChartText, relation: string, subject: string): string {
  const template: Record<string, string> = {
    比和: 'tpl.relBiHe',
    克入: 'tpl.relKeRu',
    克出: 'tpl.relKeChu',
    生入: 'tpl.relShengRu',
    生出: 'tpl.relShengChu',
  };
  const key = Object.hasOwn(template, relation) ? template[relation] : undefined;
  if (!key) return '';
  return text.phrase(key, { s: subject, o: text.phrase('tpl.objGong') });
}

function featureOf(text: QimenChartText, family: string, term: string, panFeature: string): string {
  if (!term) return panFeature;
  return text.phrase(`${family}.${term}`, {}, panFeature || composerDefault(`${family}.${term}`));
}

export function starFeature(text: QimenChartText, reading: PalaceAnalysis): string {
  // The lodged pair has no text of its own: the chart's Chinese sentence says
  // it travels as 天芮, so every other language reads it as 天芮.
  if (reading.xing === LODGED_PAIR && text.language !== 'zh-Hans') {
    return featureOf(text, 'xingFeature', '天芮', reading.xingFeature);
  }
  return featureOf(text, 'xingFeature', reading.xing, reading.xingFeature);
}

export function doorFeature(text: QimenChartText, reading: PalaceAnalysis): string {
  return featureOf(text, 'menFeature', reading.men, reading.menFeature);
}

export function spiritFeature(text: QimenChartText, reading: PalaceAnalysis): string {
  return featureOf(text, 'shenFeature', reading.shen, reading.shenFeature);
}

/** The reading of one palace, sentence by sentence in the composer's order. */
export function palaceNarrative(text: QimenChartText, reading: PalaceAnalysis): string {
  const parts: string[] = [];
  const push = (sentence: string) => {
    if (sentence) parts.push(sentence);
  };
  push(text.phrase(`gongYi.${reading.gongNumber}`));
  if (reading.xing) {
    const star = text.glossary(reading.xing);
    const name = reading.xingAlias
      ? text.phrase('tpl.xingWithAlias', { name: star, alias: text.glossary(reading.xingAlias) })
      : star;
    push(text.phrase('tpl.xingRuGong', { name, feature: starFeature(text, reading) }));
  }
  if (reading.men) push(text.phrase('tpl.menLinGong', { name: text.glossary(reading.men), feature: doorFeature(text, reading) }));
  if (reading.shen)
    push(text.phrase('tpl.shenLinGong', { name: text.glossary(reading.shen), feature: spiritFeature(text, reading) }));
  if (reading.tianGan && reading.diGan) {
    const tian = text.ganZhi(reading.tianGan);
    const di = text.ganZhi(reading.diGan);
    const pattern = reading.keYing;
    push(
      pattern
        ? text.phrase('tpl.tianDiPanKeYing', {
            tian,
            di,
            name: text.keyingName(pattern.tianGan, pattern.diGan, pattern.name),
            jiXiong: text.phrase(`keyingJiXiong.${pattern.jiXiong}`),
            explain: text.keyingExplain(pattern.tianGan, pattern.diGan, pattern.explain),
          })
        : text.phrase('tpl.tianDiPan', { tian, di }),
    );
  }
  push(relationSentence(text, reading.xingGongRel, text.phrase('tpl.subjXing')));
  push(reading.menPo ? text.phrase('tpl.menPo') : relationSentence(text, reading.menGongRel, text.phrase('tpl.subjMen')));
  if (reading.kongWang) push(text.phrase('tpl.kongWang'));
  if (reading.yiMa) push(text.phrase('tpl.yiMa'));
  const closing = `tpl.zongDuan_${reading.jiXiong}`;
  push(text.phrase(closing, {}, composerDefault(closing) || reading.explain));
  return parts.join(text.phrase('tpl.sentenceJoin', {}, ' '));
}

/** The title of a formation: a stem pattern by its pair, the others by their kind. */
export function formationTitle(text: QimenChartText, formation: GeJu): string {
  if (formation.kind === 'keying' && formation.tianGan && formation.diGan) {
    return text.keyingName(formation.tianGan, formation.diGan, formation.name);
  }
  if (formation.kind && formation.kind !== 'keying') {
    return text.phrase(`gejuName.${formation.kind}`, {}, formation.name);
  }
  return formation.name;
}

export function formationExplanation(text: QimenChartText, formation: GeJu): string {
  const tian = text.ganZhi(formation.tianGan ?? '');
  const di = text.ganZhi(formation.diGan ?? '');
  const gongName = text.palaceName(formation.gongName ?? '');
  const templated = (key: string, values: Record<string, unknown>) => text.phrase(key, values, formation.explain);
  switch (formation.kind) {
    case 'keying':
      if (formation.gongName && formation.tianGan && formation.diGan) {
        return templated('tpl.gejuKeying', {
          gongName,
          tian,
          di,
          explain: text.keyingExplain(formation.tianGan, formation.diGan, formation.explain),
        });
      }
      return formation.explain;
    case 'deshi':
      return templated('tpl.gejuDeshi', { gongName, tian, di, benXun: text.ganZhi(formation.benXun ?? '') });
    case 'deshiWeiCi':
      return templated('tpl.gejuDeshiWeiCi', {
        gongName,
        tian,
        di,
        benXun: text.ganZhi(formation.benXun ?? ''),
        keyingName: text.keyingName(formation.tianGan ?? '', formation.diGan ?? '', ''),
      });
    case 'jixing':
      return templated('tpl.gejuJixing', { gongName, tian, di });
    case 'rumu':
      return templated('tpl.gejuRumu', { gongName, tian, di });
    case 'wubuyu':
      return templated('tpl.gejuWubuyu', {
        dayGan: text.ganZhi(formation.dayGan ?? ''),
        timeGan: text.ganZhi(formation.timeGan ?? ''),
      });
    case 'fuyin':
      return templated('tpl.gejuFuyin', {});
    case 'fanyin':
      return templated('tpl.gejuFanyin', {});
    default:
      return formation.explain;
  }
}

function summaryValues(text: QimenChartText, summary: PalaceSummary) {
  return {
    dir: text.direction(summary.direction),
    gongName: text.palaceName(summary.gongName),
    jiXiongText: text.judgement(summary.jiXiong, summary.jiXiongText),
  };
}

/** The useful god's name: a single stem as a stem, anything else from the glossary. */
export function yongShenName(text: QimenChartText, name: string): string {
  return name.length === 1 && Object.hasOwn(STEM_ELEMENTS, name) ? text.ganZhi(name) : text.glossary(name);
}

export function yongShenTip(text: QimenChartText, pan: Pick<QimenPan, 'analysis' | 'basicInfo'>): string {
  const god = pan.analysis.yongShen;
  if (!god) return '';
  const word = god.matter || pan.basicInfo.purpose;
  return word ? text.phrase(`yongShenTip.${word}`, {}, god.tip) : god.tip;
}

/** The overview's suggestions, built from the chart's analysis in the reader's language. */
export function suggestionList(text: QimenChartText, pan: Pick<QimenPan, 'analysis' | 'basicInfo' | 'geju' | 'jiuGongAnalysis'>): string[] {
  const { analysis } = pan;
  const list: string[] = [];
  if (analysis.zhiFu) {
    list.push(
      text.phrase(
        'tpl.sugZhiFu',
        { ...summaryValues(text, analysis.zhiFu), advice: text.phrase(`gongAdvice.${analysis.zhiFu.jiXiong}`) },
        analysis.suggestions[0] ?? '',
      ),
    );
  }
  if (analysis.zhiShi) {
    const same = analysis.zhiFu !== null && analysis.zhiShi.gong === analysis.zhiFu.gong;
    list.push(
      same
        ? text.phrase('tpl.sugZhiShiSame', summaryValues(text, analysis.zhiShi))
        : text.phrase('tpl.sugZhiShi', {
            ...summaryValues(text, analysis.zhiShi),
            advice: text.phrase(`gongAdvice.${analysis.zhiShi.jiXiong}`),
          }),
    );
  }
  const best = analysis.bestGong && Object.hasOwn(pan.jiuGongAnalysis, analysis.bestGong)
    ? pan.jiuGongAnalysis[analysis.bestGong as PalaceId]
    : undefined;
  if (best) {
    list.push(
      text.phrase('tpl.sugBestGong', {
        dir: text.direction(best.direction),
        gongName: text.palaceName(best.gongName),
        jiXiongText: text.judgement(best.jiXiong, best.jiXiongText),
      }),
    );
  }
  const god = analysis.yongShen;
  if (god) {
    const word = pan.basicInfo.purpose || god.matter || '';
    list.push(
      text.phrase('tpl.sugYongShen', {
        ...summaryValues(text, god),
        purpose: word ? text.phrase(`purpose.${word}`, {}, word) : text.phrase('tpl.sugYongShenNoPurpose'),
        name: yongShenName(text, god.name),
        tip: yongShenTip(text, pan),
      }),
    );
  }
  for (const [tone, key] of [
    ['ji', 'tpl.sugJiGe'],
    ['xiong', 'tpl.sugXiongGe'],
  ] as const) {
    const titles = [...new Set(pan.geju.filter((g) => g.jiXiong === tone).map((g) => formationTitle(text, g)))];
    if (titles.length > 0) {
      list.push(text.phrase(key, { list: titles.join(text.phrase('tpl.gejuListJoin', {}, text.cjk ? '、' : ', ')) }));
    }
  }
  const kept = list.filter((line) => line.trim() !== '');
  return kept.length > 0 ? kept : [...analysis.suggestions];
}
