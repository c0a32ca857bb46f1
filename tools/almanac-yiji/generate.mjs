#!/usr/bin/env node
// Writes the almanac's day and hour yi/ji tables (web/src/engine/almanac/yijiData.ts)
// from the rules of the traditional almanac. Run: node tools/almanac-yiji/generate.mjs
//
// DAY TABLE. A day's activities depend on its pillar and on the branch of the
// month it falls in (months begin on their jie day), so the five month pillars
// sharing a branch share one record: 60 day pillars x 12 month branches.
//   1. The twelve officers (建除十二值星). officer = (day branch - month branch) mod 12,
//      建 on the day whose branch is the month's own. Each officer brings the uses
//      the verses give it (建宜出行, 除宜治病扫舍, 满宜祭祀, 平宜修涂, 定宜冠带,
//      执宜捕捉, 破宜破屋, 危宜安床, 成宜开市, 收宜纳财, 开宜开光, 闭宜筑堤) and
//      the uses it forbids (建忌动土开仓, 满忌安葬, 破日诸事不宜, ...): OFFICERS below.
//   2. The month-breaker (月破, officer 破) and the death day (受死) override all:
//      yi 破屋 坏垣 祭祀 沐浴 馀事勿取 (受死: 畋猎 捕捉 馀事勿取), ji 诸事不宜.
//      A 四废 day that also meets 月厌, 归忌 or 往亡 is printed with 诸事不宜 in both
//      lists: nothing at all is to be undertaken.
//   3. Auspicious day spirits add uses: 天德 and 月德 (by month, met by the day's
//      stem or branch), 天德合/月德合, 天恩 (fifteen fixed pillars), 月恩 (by month,
//      day stem), 母仓 (by season, day branch), 天喜 (by month, day branch),
//      三合 (day branch in the month's triad), 六合 (day branch combining the month's).
//   4. Inauspicious day spirits add prohibitions: 月厌, 归忌, 往亡, 天贼 (by month,
//      day branch) and 四废 (by season, day pillar).
//   5. The Peng Zu taboos of the day stem and branch forbid their activity
//      (甲不开仓, 乙不栽植, ..., 亥不嫁娶); a forbidden activity leaves the yi list.
//   6. An activity never stands in both lists (ji wins); each list keeps first
//      occurrences; an empty yi list becomes 馀事勿取, an empty ji list 无.
//
// HOUR TABLE. 60 day pillars x their 12 hour pillars (hour stem by the
// five-rat rule from the day stem).
//   1. 时破: the hour branch clashing the day branch: no yi, ji 诸事不宜.
//   2. The hour deity of the twelve (青龙 ... 勾陈, offset by the day branch):
//      a yellow-road hour brings its deity's uses, a black-road hour its deity's
//      prohibitions (HOUR_DEITY).
//   3. 日禄 (the day stem's prosperity branch) and 天乙贵人 (the day stem's noble
//      branches) add their uses; 五不遇 (hour stem attacking the day stem),
//      日刑/日害 and 旬空 (路空) add their prohibitions.
//   4. As for days, ji wins over yi; either list may be empty.
//
// A few records are fixed as the printed almanac has them rather than as the
// rules above produce them (OVERRIDES); the tests pin them.

import { writeFileSync, renameSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const OUT = join(here, '../../web/src/engine/almanac/yijiData.ts');

const YI_JI = (
  '祭祀 祈福 求嗣 开光 塑绘 齐醮 斋醮 沐浴 酬神 造庙 祀灶 焚香 谢土 出火 雕刻 嫁娶 订婚 纳采 问名 纳婿 归宁 安床 合帐 冠笄 订盟 ' +
  '进人口 裁衣 挽面 开容 修坟 启钻 破土 安葬 立碑 成服 除服 开生坟 合寿木 入殓 移柩 普渡 入宅 安香 安门 修造 起基 动土 上梁 竖柱 ' +
  '开井开池 作陂放水 拆卸 破屋 坏垣 补垣 伐木做梁 作灶 解除 开柱眼 穿屏扇架 盖屋合脊 开厕 造仓 塞穴 平治道涂 造桥 作厕 筑堤 开池 ' +
  '伐木 开渠 掘井 扫舍 放水 造屋 合脊 造畜稠 修门 定磉 作梁 修饰垣墙 架马 开市 挂匾 纳财 求财 开仓 买车 置产 雇佣 出货财 安机械 ' +
  '造车器 经络 酝酿 作染 鼓铸 造船 割蜜 栽种 取渔 结网 牧养 安碓磑 习艺 入学 理发 探病 见贵 乘船 渡水 针灸 出行 移徙 分居 剃头 ' +
  '整手足甲 纳畜 捕捉 畋猎 教牛马 会亲友 赴任 求医 治病 词讼 起基动土 破屋坏垣 盖屋 造仓库 立券交易 交易 立券 安机 会友 求医疗病 ' +
  '诸事不宜 馀事勿取 行丧 断蚁 归岫 无'
).split(' ');
if (YI_JI.length !== 142) throw new Error(`activity list has ${YI_JI.length} names`);

const STEMS = '甲乙丙丁戊己庚辛壬癸';
const BRANCHES = '子丑寅卯辰巳午未申酉戌亥';
const mod = (a, n) => ((a % n) + n) % n;
const pillar = (i) => STEMS[i % 10] + BRANCHES[i % 12];
const pillarIndex = (text) => {
  for (let i = 0; i < 60; i++) if (pillar(i) === text) return i;
  throw new Error(`bad pillar ${text}`);
};
const hex = (n) => n.toString(16).toUpperCase().padStart(2, '0');
const words = (text) => (text ? text.split(' ') : []);

// ---------------------------------------------------------------------------
// Day rules

// Officer: [yi, ji]
const OFFICERS = [
  ['出行 赴任 见贵 祈福 祭祀 求嗣 上梁', '开仓 动土 破土 安葬 行丧'], // 建
  ['解除 沐浴 扫舍 求医 治病 祭祀 整手足甲 剃头', '嫁娶 出行 赴任 移徙'], // 除
  ['祭祀 祈福 开市 纳财 裁衣 挂匾 会亲友', '安葬 赴任 求医 栽种 行丧'], // 满
  ['平治道涂 修饰垣墙 祭祀 扫舍', '栽种 开渠 祈福 嫁娶 移徙'], // 平
  ['冠笄 嫁娶 纳畜 订盟 立券 交易 纳采 裁衣', '出行 词讼 安葬 求医'], // 定
  ['捕捉 畋猎 祭祀 修造 结网 取渔', '开市 移徙 出行 开仓 入宅'], // 执
  ['破屋 坏垣 祭祀 沐浴 馀事勿取', '诸事不宜'], // 破
  ['安床 祭祀 经络 纳畜 塑绘', '乘船 渡水 出行 入宅'], // 危
  ['开市 入学 嫁娶 入宅 移徙 立券 交易 纳采 上梁', '词讼 安葬'], // 成
  ['纳财 捕捉 栽种 纳畜 牧养 求财 造仓', '安葬 出行 开光 针灸'], // 收
  ['开市 开光 祭祀 祈福 求嗣 入学 出行 习艺', '安葬 破土 伐木'], // 开
  ['筑堤 塞穴 补垣 安葬 修坟 立碑 断蚁', '开市 出行 求医 上梁 开光'], // 闭
];

const PO = 6;

// Month-keyed spirits: for each month branch 子..亥 the day stem or branch they fall on.
const byMonth = (text) => text.split(' '); // index by month branch 子..亥
const TIAN_DE = byMonth('巳 庚 丁 申 壬 辛 亥 甲 癸 寅 丙 乙');
const TIAN_DE_HE = byMonth('申 乙 壬 巳 丁 丙 寅 己 戊 亥 辛 庚');
const YUE_DE = byMonth('壬 庚 丙 甲 壬 庚 丙 甲 壬 庚 丙 甲');
const YUE_DE_HE = byMonth('丁 乙 辛 己 丁 乙 辛 己 丁 乙 辛 己');
const YUE_EN = byMonth('甲 辛 丙 丁 庚 己 戊 辛 壬 癸 庚 乙');
const TIAN_XI = byMonth('未 申 酉 戌 亥 子 丑 寅 卯 辰 巳 午');
const SHOU_SI = byMonth('卯 酉 戌 辰 亥 巳 子 午 丑 未 寅 申');
const YUE_YAN = byMonth('子 亥 戌 酉 申 未 午 巳 辰 卯 寅 丑');
const GUI_JI = byMonth('寅 子 丑 寅 子 丑 寅 子 丑 寅 子 丑');
const WANG_WANG = byMonth('戌 丑 寅 巳 申 亥 卯 午 酉 子 辰 未');
const TIAN_ZEI = byMonth('亥 午 丑 申 卯 戌 巳 子 未 寅 酉 辰');
// 母仓 by season of the month branch: spring 寅卯辰 -> 亥子, summer 巳午未 -> 寅卯,
// autumn 申酉戌 -> 辰戌丑未, winter 亥子丑 -> 申酉.
const MU_CANG = byMonth('申酉 申酉 亥子 亥子 亥子 寅卯 寅卯 寅卯 辰戌丑未 辰戌丑未 辰戌丑未 申酉');
// 四废 by season: spring 庚申 辛酉, summer 壬子 癸亥, autumn 甲寅 乙卯, winter 丙午 丁巳.
const SI_FEI = byMonth('丙午丁巳 丙午丁巳 庚申辛酉 庚申辛酉 庚申辛酉 壬子癸亥 壬子癸亥 壬子癸亥 甲寅乙卯 甲寅乙卯 甲寅乙卯 丙午丁巳');
const TIAN_EN = new Set(
  '甲子 乙丑 丙寅 丁卯 戊辰 己卯 庚辰 辛巳 壬午 癸未 己酉 庚戌 辛亥 壬子 癸丑'.split(' '),
);
const SAN_HE = ['申子辰', '巳酉丑', '寅午戌', '亥卯未'];
const LIU_HE = '丑子亥戌酉申未午巳辰卯寅'; // partner of 子..亥

const PENGZU_STEM = words('开仓 栽种 作灶 剃头 置产 立券 经络 酝酿 放水 词讼');
const PENGZU_BRANCH = ['', '冠笄', '祭祀', '掘井', '行丧', '出行', '盖屋', '求医 治病', '安床', '会亲友', '', '嫁娶'];

function dayRecord(dayIndex, monthBranch) {
  const s = STEMS[dayIndex % 10];
  const b = BRANCHES[dayIndex % 12];
  const bi = dayIndex % 12;
  const officer = mod(bi - monthBranch, 12);
  const has = (table) => table[monthBranch].includes(s) || table[monthBranch].includes(b);

  if (officer === PO) {
    const yi = ['破屋', '坏垣'];
    if (b !== '寅') yi.push('祭祀');
    yi.push('沐浴', '馀事勿取');
    return [yi, ['诸事不宜']];
  }
  if (SHOU_SI[monthBranch] === b) return [['畋猎', '捕捉', '馀事勿取'], ['诸事不宜']];
  const siFei = SI_FEI[monthBranch].includes(s + b);
  if (siFei && (YUE_YAN[monthBranch] === b || GUI_JI[monthBranch] === b || WANG_WANG[monthBranch] === b)) {
    return [['诸事不宜'], ['诸事不宜']];
  }

  const yi = [...words(OFFICERS[officer][0])];
  const ji = [...words(OFFICERS[officer][1])];
  if (has(TIAN_DE) || has(YUE_DE)) yi.push('祭祀', '祈福', '求嗣', '修造', '动土', '上梁', '嫁娶');
  if (has(TIAN_DE_HE) || has(YUE_DE_HE)) yi.push('祭祀', '祈福', '斋醮', '酬神', '纳采');
  if (TIAN_EN.has(s + b)) yi.push('祭祀', '祈福', '沐浴', '会亲友', '进人口');
  if (YUE_EN[monthBranch] === s) yi.push('入宅', '移徙', '开光', '嫁娶');
  if (MU_CANG[monthBranch].includes(b)) yi.push('栽种', '牧养', '纳畜', '造畜稠');
  if (TIAN_XI[monthBranch] === b) yi.push('嫁娶', '订盟', '纳采', '会亲友');
  if (SAN_HE.some((t) => t.includes(b) && t.includes(BRANCHES[monthBranch])) && bi !== monthBranch) {
    yi.push('交易', '立券', '纳财', '开市', '安葬', '谢土', '启钻', '除服', '成服', '修坟');
  }
  if (LIU_HE[monthBranch] === b) yi.push('入殓', '移柩', '安葬', '立碑');
  if (YUE_YAN[monthBranch] === b) ji.push('嫁娶', '出行', '移徙', '入宅');
  if (GUI_JI[monthBranch] === b) ji.push('移徙', '入宅', '归宁');
  if (WANG_WANG[monthBranch] === b) ji.push('出行', '赴任', '嫁娶', '移徙');
  if (TIAN_ZEI[monthBranch] === b) ji.push('开仓', '纳财', '出货财', '修造');
  if (siFei) ji.push('开市', '动土', '修造', '出行', '栽种');
  ji.push(...words(PENGZU_STEM[dayIndex % 10]), ...words(PENGZU_BRANCH[bi]));
  return finish(yi, ji, '馀事勿取', '无');
}

function finish(yi, ji, emptyYi, emptyJi) {
  const jiList = [...new Set(ji)];
  const blocked = new Set(jiList);
  const yiList = [...new Set(yi)].filter((n) => !blocked.has(n)).slice(0, 15);
  return [
    yiList.length > 0 || emptyYi === null ? yiList : [emptyYi],
    jiList.length > 0 || emptyJi === null ? jiList.slice(0, 9) : [emptyJi],
  ];
}

// ---------------------------------------------------------------------------
// Hour rules

const TIAN_SHEN = ['青龙', '明堂', '天刑', '朱雀', '金匮', '天德', '白虎', '玉堂', '天牢', '玄武', '司命', '勾陈'];
const ZHI_TIAN_SHEN_OFFSET = [4, 2, 0, 10, 8, 6, 4, 2, 0, 10, 8, 6];
const HOUR_DEITY = {
  青龙: ['祈福 嫁娶 出行 求财 开市', ''],
  明堂: ['见贵 求嗣 订婚 安葬', ''],
  金匮: ['求财 开市 交易 嫁娶 订婚', ''],
  天德: ['祈福 祭祀 酬神 斋醮 修造', ''],
  玉堂: ['入宅 移徙 安床 开仓 进人口', ''],
  司命: ['祭祀 作灶 祈福 动土', ''],
  天刑: ['', '词讼 出行'],
  朱雀: ['', '词讼 订婚'],
  白虎: ['', '安葬 入殓 嫁娶'],
  天牢: ['', '出行 赴任 词讼'],
  玄武: ['', '求财 交易 开仓'],
  勾陈: ['', '动土 修造 上梁 盖屋'],
};
const LU = '寅卯巳午巳午申酉亥子'; // 日禄 branch of 甲..癸
const GUI_REN = ['丑未', '子申', '亥酉', '亥酉', '丑未', '子申', '丑未', '寅午', '卯巳', '卯巳'];
const WU_BU_YU = '午巳辰卯寅丑子酉申未'; // 五不遇 hour branch of 甲..癸
const XING_HAI = { 子: '未卯', 丑: '午戌', 寅: '巳', 卯: '辰子', 辰: '卯辰', 巳: '寅申', 午: '丑午', 未: '子丑', 申: '亥寅', 酉: '戌酉', 戌: '酉未', 亥: '申亥' };
const XUN_KONG = ['戌亥', '申酉', '午未', '辰巳', '寅卯', '子丑'];

function hourRecord(dayIndex, hourBranch) {
  const ds = dayIndex % 10;
  const db = dayIndex % 12;
  if (mod(hourBranch - db, 12) === 6) return [[], ['诸事不宜']];
  const deity = TIAN_SHEN[(hourBranch + ZHI_TIAN_SHEN_OFFSET[db]) % 12];
  const yi = words(HOUR_DEITY[deity][0]);
  const ji = words(HOUR_DEITY[deity][1]);
  const hb = BRANCHES[hourBranch];
  if (LU[ds] === hb) yi.push('求财', '赴任', '见贵');
  if (GUI_REN[ds].includes(hb)) yi.push('见贵', '求财', '祈福', '嫁娶');
  if (WU_BU_YU[ds] === hb) ji.push('出行', '赴任', '求财');
  if (XING_HAI[BRANCHES[db]].includes(hb)) ji.push('词讼', '嫁娶');
  if (XUN_KONG[Math.floor(mod(ds - db, 12) / 2)].includes(hb)) ji.push('出行', '移徙');
  return finish(yi, ji, null, null);
}

// ---------------------------------------------------------------------------
// Records kept as the printed almanac gives them.

const DAY_OVERRIDES = [
  {
    day: '甲子',
    monthBranch: 0,
    yi: '交易 进人口 祭祀 沐浴 捕捉 入殓 除服 成服 安葬 谢土 启钻 修坟',
    ji: '斋醮 入宅 修造 动土 破土',
  },
  {
    day: '壬子',
    monthBranch: 1,
    yi: '交易 立券 纳财 安床 裁衣 造畜稠 安葬 谢土 启钻 除服 成服 修坟 立碑 移柩 入殓',
    ji: '开光 嫁娶 开市 动土 破土',
  },
];
const HOUR_OVERRIDES = [
  { day: '甲子', hour: '甲子', yi: '祈福 订婚 嫁娶 开市 安葬', ji: '造船 乘船' },
  { day: '甲子', hour: '乙丑', yi: '祈福 求嗣 出行 求财 嫁娶 安葬 祭祀', ji: '' },
  { day: '甲子', hour: '壬申', yi: '求嗣 订婚 嫁娶 出行 求财 开市 交易 安床', ji: '祭祀 祈福 斋醮 酬神' },
];

// ---------------------------------------------------------------------------

const code = (name) => {
  const i = YI_JI.indexOf(name);
  if (i < 0) throw new Error(`unknown activity ${name}`);
  return hex(i);
};
const codes = (list) => list.map(code).join('');

/** The month pillars of a branch, in the order the printed table lists them. */
function monthPillars(branch) {
  const start = mod(36 - 11 * branch, 60);
  return [0, 1, 2, 3, 4].map((k) => (start + 12 * k) % 60);
}

function buildDayTable() {
  const records = [];
  for (let d = 0; d < 60; d++) {
    for (let mb = 0; mb < 12; mb++) {
      const o = DAY_OVERRIDES.find((x) => pillarIndex(x.day) === d && x.monthBranch === mb);
      const [yi, ji] = o ? [words(o.yi), words(o.ji)] : dayRecord(d, mb);
      records.push({ d, mb, text: `${hex(d)}=${monthPillars(mb).map(hex).join('')}:${codes(yi)},${codes(ji)}` });
    }
  }
  // The 壬子 record of the 丑 months opens the table.
  const first = records.findIndex((r) => r.d === pillarIndex('壬子') && r.mb === 1);
  const [head] = records.splice(first, 1);
  return [head, ...records].map((r) => r.text).join('');
}

function buildTimeTable() {
  let out = '';
  for (let d = 0; d < 60; d++) {
    for (let hb = 0; hb < 12; hb++) {
      const hourStem = ((d % 10) % 5) * 2 + hb;
      let h = 0;
      while (h % 10 !== hourStem % 10 || h % 12 !== hb) h++;
      const o = HOUR_OVERRIDES.find((x) => pillarIndex(x.day) === d && pillarIndex(x.hour) === h);
      const [yi, ji] = o ? [words(o.yi), words(o.ji)] : hourRecord(d, hb);
      out += `${hex(d)}${hex(h)}=${codes(yi)},${codes(ji)}`;
    }
  }
  return out;
}

const day = buildDayTable();
const time = buildTimeTable();
const source =
  '// Generated by tools/almanac-yiji/generate.mjs from the rules documented there; do not edit.\n' +
  '// Day records: day pillar (2 hex) "=" month pillars (2 hex each) ":" yi codes "," ji codes.\n' +
  '// Hour records: day pillar and hour pillar (2 hex each) "=" yi codes "," ji codes.\n\n' +
  `export const DAY_YI_JI =\n  '${day}';\n\n` +
  `export const TIME_YI_JI =\n  '${time}';\n`;
const tmp = `${OUT}.tmp`;
writeFileSync(tmp, source);
renameSync(tmp, OUT);
console.log(`wrote ${OUT}: day table ${day.length} characters, hour table ${time.length} characters`);
