// Display forms of the chart's terms in the seven interface languages. The
// analysis speaks simplified Chinese; Korean gets Hangul readings, traditional
// Chinese a character map, and en/es/ko/th translated relation words. Every
// other term stays in Chinese in every language.

/** The interface language, already normalised by the shell. */
export type Language = 'zh-Hans' | 'zh-Hant' | 'en' | 'es' | 'ja' | 'ko' | 'th';

function table(source: string): Readonly<Record<string, string>> {
  const out: Record<string, string> = {};
  for (const entry of source.split(',')) {
    const [term, reading] = entry.trim().split(' ');
    out[term!] = reading!;
  }
  return out;
}

function lookup(map: Readonly<Record<string, string>>, key: string): string | undefined {
  return Object.hasOwn(map, key) ? map[key] : undefined;
}

export const KOREAN_GANZHI = table(
  '甲 갑, 乙 을, 丙 병, 丁 정, 戊 무, 己 기, 庚 경, 辛 신, 壬 임, 癸 계, ' +
    '子 자, 丑 축, 寅 인, 卯 묘, 辰 진, 巳 사, 午 오, 未 미, 申 신, 酉 유, 戌 술, 亥 해',
);

/** One-character ten-god abbreviations used in compact cells. */
export const TEN_GOD_ABBREVIATIONS = table(
  '比 比肩, 劫 劫财, 食 食神, 伤 伤官, 才 偏财, 财 正财, 杀 七杀, 官 正官, 枭 偏印, 印 正印',
);

export const KOREAN_TEN_GODS = table(
  '比肩 비견, 劫财 겁재, 食神 식신, 伤官 상관, 偏财 편재, 正财 정재, 七杀 칠살, 正官 정관, 偏印 편인, 正印 정인, 日主 일간',
);

export const KOREAN_GROWTH_STAGES = table(
  '长生 장생, 沐浴 목욕, 冠带 관대, 临官 임관, 帝旺 제왕, 衰 쇠, 病 병, 死 사, 墓 묘, 绝 절, 胎 태, 养 양',
);

export const KOREAN_SHENSHA = table(
  '天德贵人 천덕귀인, 月德贵人 월덕귀인, 天乙贵人 천을귀인, 华盖 화개, 太极贵人 태극귀인, 驿马 역마, ' +
    '文昌贵人 문창귀인, 魁罡 괴강, 国印贵人 국인귀인, 学堂 학당, 词馆 사관, 将星 장성, 金神 금신, 羊刃 양인, ' +
    '天罗 천라, 地网 지망, 阴阳差错 음양차착, 四废 사폐, 劫煞 겁살, 金舆 금여, 亡神 망신, 桃花 도화, ' +
    '福星贵人 복성귀인, 天医 천의, 丧门 상문, 吊客 조객, 披麻 피마, 孤辰 고진, 寡宿 과숙, 红鸾 홍란, 天喜 천희, ' +
    '禄神 록신, 空亡 공망',
);

export const KOREAN_NAYIN = table(
  '海中金 해중금, 炉中火 노중화, 大林木 대림목, 路旁土 노방토, 剑锋金 검봉금, 山头火 산두화, 涧下水 간하수, ' +
    '城头土 성두토, 白蜡金 백랍금, 杨柳木 양류목, 泉中水 천중수, 屋上土 옥상토, 霹雳火 벽력화, 松柏木 송백목, ' +
    '长流水 장류수, 沙中金 사중금, 山下火 산하화, 平地木 평지목, 壁上土 벽상토, 金箔金 금박금, 佛灯火 복등화, ' +
    '天河水 천하수, 大驿土 대역토, 钗钏金 채천금, 桑柘木 상자목, 大溪水 대계수, 沙中土 사중토, 天上火 천상화, ' +
    '石榴木 석류목, 大海水 대해수',
);

export const KOREAN_ELEMENTS = table('金 금, 木 목, 水 수, 火 화, 土 토');

export const KOREAN_SEASON_STATES = table('旺 왕, 相 상, 休 휴, 囚 수, 死 사');

export const KOREAN_SOLAR_TERMS = table(
  '立春 입춘, 雨水 우수, 惊蛰 경칩, 春分 춘분, 清明 청명, 谷雨 곡우, 立夏 입하, 小满 소만, 芒种 망종, ' +
    '夏至 하지, 小暑 소서, 大暑 대서, 立秋 입추, 处暑 처서, 白露 백로, 秋分 추분, 寒露 한로, 霜降 상강, ' +
    '立冬 입동, 小雪 소설, 大雪 대설, 冬至 동지, 小寒 소한, 大寒 대한',
);

/**
 * Simplified to traditional, one character at a time. It covers every
 * character of the chart's terms (stems and branches, ten gods, growth stages,
 * shensha, Na Yin, elements, seasonal states, solar terms and relation words)
 * that is written differently in traditional script. Characters whose
 * traditional form depends on the word (谷, 冲) are mapped as these terms use them.
 */
export const TRADITIONAL_CHARACTERS = table(
  '长 長, 临 臨, 绝 絕, 养 養, 财 財, 伤 傷, 杀 殺, 华 華, 盖 蓋, 冲 沖, 国 國, 学 學, 将 將, 驿 驛, ' +
    '马 馬, 罗 羅, 舆 輿, 禄 祿, 剑 劍, 贵 貴, 极 極, 阴 陰, 阳 陽, 错 錯, 废 廢, 医 醫, 鸾 鸞, 门 門, ' +
    '网 網, 馆 館, 锋 鋒, 炉 爐, 涧 澗, 杨 楊, 雳 靂, 松 松, 流 流, 灯 燈, 钗 釵, 钏 釧, ' +
    // Missing from the first version of the map, which left these terms in mixed scripts.
    '红 紅, 丧 喪, 头 頭, 带 帶, 会 會, 惊 驚, 蛰 蟄, 谷 穀, 满 滿, 种 種, 处 處, 词 詞, 蜡 蠟',
);

/** Relation words in table order; replacement goes longest first, ties in this order. */
export const RELATION_WORDS: readonly {
  word: string;
  en: string;
  es: string;
  ko: string;
  th: string;
}[] = [
  { word: '三刑', en: 'Triple punishment', es: 'Triple castigo', ko: '삼형', th: 'สามโทษ' },
  { word: '三会', en: 'Triple meeting', es: 'Triple reunión', ko: '삼회', th: 'สามพบ' },
  { word: '三合', en: 'Triple combination', es: 'Triple combinación', ko: '삼합', th: 'สามรวม' },
  { word: '半合', en: 'Half combination', es: 'Media combinación', ko: '반합', th: 'ครึ่งรวม' },
  { word: '拱合', en: 'Arched combination', es: 'Combinación arqueada', ko: '공합', th: 'โค้งรวม' },
  { word: '拱会', en: 'Arched meeting', es: 'Reunión arqueada', ko: '공회', th: 'โค้งพบ' },
  { word: '暗合', en: 'Hidden combination', es: 'Combinación oculta', ko: '암합', th: 'ซ่อนรวม' },
  { word: '自刑', en: 'Self-punishment', es: 'Autocastigo', ko: '자형', th: 'โทษตนเอง' },
  { word: '害(穿)', en: 'Harm', es: 'Daño', ko: '해(천)', th: 'ทำร้าย' },
  { word: '相冲', en: 'Clash', es: 'Choque', ko: '상충', th: 'ปะทะ' },
  { word: '相合', en: 'Combination', es: 'Combinación', ko: '상합', th: 'รวม' },
  { word: '刑', en: 'Punishment', es: 'Castigo', ko: '형', th: 'โทษ' },
  { word: '合', en: 'Combination', es: 'Combinación', ko: '합', th: 'รวม' },
  { word: '破', en: 'Break', es: 'Ruptura', ko: '파', th: 'ทำลาย' },
];

// Stable sort keeps table order within each length.
const WORDS_LONGEST_FIRST = [...RELATION_WORDS].sort((a, b) => [...b.word].length - [...a.word].length);

export function toTraditional(text: string): string {
  let out = '';
  for (const ch of text) out += lookup(TRADITIONAL_CHARACTERS, ch) ?? ch;
  return out;
}

export function localizeGanZhi(text: string, language: Language): string {
  if (language !== 'ko') return text;
  let out = '';
  for (const ch of text) out += lookup(KOREAN_GANZHI, ch) ?? ch;
  return out;
}

/** Korean from its table, traditional through the map, the name itself elsewhere. */
function localizeName(name: string, language: Language, korean: Readonly<Record<string, string>>): string {
  if (language === 'ko') return lookup(korean, name) ?? name;
  if (language === 'zh-Hant') return toTraditional(name);
  return name;
}

function expandTenGod(name: string): string {
  return lookup(TEN_GOD_ABBREVIATIONS, name) ?? name;
}

export function localizeTenGod(name: string, language: Language): string {
  return localizeName(expandTenGod(name), language, KOREAN_TEN_GODS);
}

export function localizeGrowthStage(name: string, language: Language): string {
  // 建 is the older name of 临官.
  const stage = name === '建' ? '临官' : name;
  return localizeName(expandTenGod(stage), language, KOREAN_GROWTH_STAGES);
}

export function localizeShenSha(name: string, language: Language): string {
  return localizeName(name, language, KOREAN_SHENSHA);
}

export function localizeNayin(name: string, language: Language): string {
  return localizeName(name, language, KOREAN_NAYIN);
}

export function localizeElement(element: string, language: Language): string {
  return language === 'ko' ? (lookup(KOREAN_ELEMENTS, element) ?? element) : element;
}

export function localizeSolarTerm(name: string, language: Language): string {
  return localizeName(name, language, KOREAN_SOLAR_TERMS);
}

export function localizeSeasonState(state: string, language: Language): string {
  return localizeName(state, language, KOREAN_SEASON_STATES);
}

const CJK = /[\u3400-\u9fff]/u;
const LATIN_START = /[A-Za-zÁÉÍÓÚáéíóú]/u;
const THAI = /\p{Script=Thai}/u;

/** Puts " · " after the first CJK character that is directly followed by a character `next` accepts. */
function separateOnce(text: string, next: RegExp): string {
  const chars = [...text];
  for (let i = 0; i + 1 < chars.length; i++) {
    if (CJK.test(chars[i]!) && next.test(chars[i + 1]!)) {
      return [...chars.slice(0, i + 1), ' · ', ...chars.slice(i + 1)].join('');
    }
  }
  return text;
}

export function localizeRelation(text: string, language: Language): string {
  let r = localizeGanZhi(text, language);
  if (language === 'en' || language === 'es' || language === 'ko' || language === 'th') {
    for (const w of WORDS_LONGEST_FIRST) r = r.split(w.word).join(w[language]);
  }
  if (language === 'en' || language === 'es') return separateOnce(r, LATIN_START);
  if (language === 'th') return separateOnce(r, THAI);
  if (language === 'zh-Hant') return toTraditional(r);
  return r;
}
