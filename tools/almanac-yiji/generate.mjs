#!/usr/bin/env node
// Writes the almanac's day and hour yi/ji tables (web/src/engine/almanac/yijiData.ts)
// by the classical method of day selection. Run: node tools/almanac-yiji/generate.mjs
//
// THE METHOD
// A day is judged by the spirits that stand on it: the officer of the twelve
// (建除十二神), the month's auspicious and inauspicious spirits (月神, read off the
// month tables by the day's stem, branch or pillar) and the seasonal spirits.
// Each spirit carries the affairs it favours and the affairs it forbids, in the
// classical wording (see AFFAIRS below for how each classical affair is printed
// with our activity names). The lists are combined by precedence:
//   1. 月破 (the officer 破, the day clashing the month) forbids everything; only
//      the demolition affairs and the bath and offering stay: yi 破屋 坏垣 祭祀
//      沐浴 馀事勿取, ji 诸事不宜 (祭祀 not on a 寅 day, whose Peng Zu taboo forbids it).
//   2. 四废 (the season's dead pillars) leaves nothing to undertake: yi and ji both
//      read 诸事不宜. 受死 leaves only hunting and catching: yi 畋猎 捕捉 馀事勿取,
//      ji 诸事不宜.
//   3. Otherwise the yi are the affairs of the officer and of every auspicious
//      spirit of the day, the ji those of the officer, of every inauspicious
//      spirit and the two Peng Zu taboos of the day stem and branch.
//   4. A day of great virtue (天德, 月德, 天德合, 月德合, 天愿, 天赦, 月恩) lifts the
//      prohibitions of the lesser inauspicious spirits (the black-road deity, 九空,
//      土符, 血忌, 月害, 归忌, 往亡); the greater ones (月厌, 月煞, 月刑, 劫煞, 灾煞, and
//      天贼, against which no virtue guards the granary and the goods),
//      the officer's and Peng Zu's still hold. This is the rule of the 宜忌 and 公规
//      chapters of 协纪辨方书 (宜忌等第): 德 covers the minor 凶神 but not those that
//      strike the month itself.
//   5. What is forbidden is never also favoured (ji wins); each list keeps first
//      occurrences in spirit order (virtues first, then the other auspicious month
//      and season spirits, then the officer, then a yellow-road deity; for ji the
//      officer, then the spirits, then Peng Zu); at most DAY_YI_MAX yi and DAY_JI_MAX ji are
//      printed; an empty yi list prints 馀事勿取, an empty ji list 无.
// Year spirits (岁德, 岁破, 太岁 ...) are keyed by the year's branch, which the
// day table, keyed by the day and month pillars only, cannot carry; they are
// left out, as in the daily almanacs that print one record per day and month.
//
// THE TABLES AND THEIR SOURCES
// Month tables are written from the first month (寅) to the twelfth (丑), as the
// classical books print them. Unless noted, each table is the one of
// 协纪辨方书 (钦定, 1739), chapters 义例 (each spirit, with what it favours and
// forbids) and 月表 (the spirits of each month); the same tables stand in
// 象吉通书 and 鳌头通书, which the 协纪 cites and corrects.
//   天德 天德合 月德 月德合 月恩 天愿 天恩 天赦 母仓 四相 时德 天喜 天医 天马 驿马 月空
//   五富 益后 续世 民日 官日 鸣吠 鸣吠对: 协纪辨方书, 义例 (吉神) and 月表.
//   天喜: 正月戌, 二月亥 ... 十二月酉 (always the month's 成 day: 协纪, 义例 天喜).
//   天贼: 正月辰, 二月酉, 三月寅, 四月未, 五月子, 六月巳, 七月戌, 八月卯, 九月申,
//     十月丑, 十一月午, 十二月亥 (five branches on each month: 协纪, 义例 天贼).
//   月厌 月煞 月刑 月害 劫煞 灾煞 血忌 土符 九空 归忌 往亡 四废: 协纪辨方书, 义例 (凶神).
//   黄道黑道 (青龙 ... 勾陈) by the month's starting branch: 协纪辨方书, 义例, and the
//     通书 table of the twelve deities.
//   受死: 象吉通书 (the 协纪's 辨伪 chapter records it as a popular spirit; the daily
//     almanacs keep it).
//   Officer uses: the verses of the twelve officers (建除) as 象吉通书 gives them.
//   Peng Zu taboos: 彭祖百忌 (甲不开仓 ... 亥不嫁娶).
//
// AFFAIRS: how each classical affair is printed with our activity names
//   祭祀 -> 祭祀 焚香          祈福 -> 祈福 酬神          求嗣 -> 求嗣
//   斋醮 -> 斋醮 齐醮 普渡     开光 -> 开光 塑绘 安香     雕刻 -> 雕刻
//   造庙 -> 造庙               祀灶 -> 祀灶               谢土 -> 谢土
//   出火 -> 出火               上官赴任 -> 赴任           见贵 -> 见贵
//   入学 -> 入学 习艺          冠带 -> 冠笄               结婚姻 -> 订婚 订盟
//   纳采问名 -> 纳采 问名      嫁娶 -> 嫁娶 纳婿 合帐     归宁 -> 归宁
//   进人口 -> 进人口 雇佣      移徙 -> 移徙 入宅 分居     归岫 -> 归岫
//   安床 -> 安床               沐浴 -> 沐浴               剃头 -> 剃头 理发
//   整容 -> 整手足甲 挽面 开容 疗病 -> 求医 治病 求医疗病 探病
//   针灸 -> 针灸               裁制 -> 裁衣               解除 -> 解除
//   修造动土 -> 修造 动土 起基 起基动土
//   竖柱上梁 -> 竖柱 上梁 定磉 架马 作梁 开柱眼 穿屏扇架
//   盖屋 -> 盖屋 盖屋合脊 合脊 造屋                      修仓库 -> 造仓 造仓库
//   经络 -> 经络               酝酿 -> 酝酿 作染          开市 -> 开市 挂匾
//   立券交易 -> 立券 交易 立券交易 买车                   纳财 -> 纳财 求财
//   开仓库出货财 -> 开仓 出货财                           修置产室 -> 置产
//   开渠穿井 -> 开渠 掘井 开井开池 开池                   作陂放水 -> 作陂放水 放水
//   安碓磑 -> 安碓磑 安机械 安机                           鼓铸 -> 鼓铸
//   造车器 -> 造车器           补垣塞穴 -> 补垣 塞穴 断蚁                筑堤 -> 筑堤
//   扫舍宇 -> 扫舍             修饰垣墙 -> 修饰垣墙       平治道涂 -> 平治道涂 造桥
//   破屋坏垣 -> 破屋 坏垣 破屋坏垣 拆卸                   伐木 -> 伐木 伐木做梁
//   捕捉 -> 捕捉 结网          畋猎 -> 畋猎 取渔          栽种 -> 栽种
//   牧养纳畜 -> 牧养 纳畜 教牛马 造畜稠                   割蜜 -> 割蜜
//   破土 -> 破土               安葬 -> 安葬 行丧          入殓移柩 -> 入殓 移柩
//   成除服 -> 成服 除服        启攒 -> 启钻 修坟 立碑     寿器 -> 开生坟 合寿木
//   作灶 -> 作灶               安门 -> 安门 修门          作厕 -> 作厕 开厕
//   造船 -> 造船               乘船渡水 -> 乘船 渡水      出行 -> 出行
//   会亲友 -> 会亲友 会友      词讼 -> 词讼
// 买车 stands with 立券交易 (a purchase under contract) and 探病 with 疗病 (the
// days for the sick); 归岫 (withdrawing to the hills) is printed on the days of
// the quiet officers 危 and 闭. 开井 alone is no classical affair and is never
// printed; 开井开池 is. Each spirit prints its characteristic affairs, not every
// affair its chapter allows, so that a day's list stays readable.
//
// THE HOUR TABLE (60 day pillars x their 12 hour pillars; hour stem by the
// five-rat rule) follows the same method with the hour spirits of 协纪辨方书
// (义例, the spirits of the hours) and of the 通书 hour tables:
//   1. 时破 (the hour clashing the day branch): no yi, ji 诸事不宜.
//   2. The hour deity of the twelve (offset by the day branch): each deity carries
//      its own yi and ji (HOUR_DEITY).
//   3. 日禄, 天乙贵人, 六合, 三合, 长生 and 干合 (the hour stem combining the day
//      stem) add their uses; 五不遇 (the hour stem attacking the day stem),
//      路空 (截路空亡), 旬空, 日刑 and 日害 add their prohibitions.
//   4. ji wins over yi; either list may be empty. Only the 33 hour activities occur.
//
// RECORDS KEPT AS PRINTED (DAY_OVERRIDES, HOUR_OVERRIDES), and why:
//   - day 甲子 in the 子 months: the rules give the same day (建 with 天赦, 天愿,
//     天恩 and 月恩, so the funeral affairs stand and 动土 破土 修造 are forbidden)
//     but the printed row picks and orders its twelve affairs by a reading of its
//     own; the rules' record is consistent with it (nothing favoured here is
//     forbidden there, and the reverse) and the printed one is kept.
//   - day 壬子 in the 丑 months (闭, with 鸣吠对, 六合, 天恩 and 续世): as above, the
//     printed selection and order.
//   - hours 甲子 and 乙丑 of a 甲子 day: the rules give their deities (金匮; 天德
//     with 贵人 and 六合); the printed rows' selection and order (and 造船 乘船
//     forbidden at the hour of the day's own branch) are kept.
//   - hour 壬申 of a 甲子 day: the printed row forbids the offerings and prayers in
//     the 路空 hour and still favours 出行, where the rules forbid 出行 (路空) and
//     favour 祈福 (青龙); the two readings of 截路空亡 differ and the printed one is kept.
// The script checks that no override contradicts its rules' record in a way the
// list above does not state, and prints the differences.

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
// Classical affairs and the activity names they are printed with.

const AFFAIRS = {
  祭祀: '祭祀 焚香', 祈福: '祈福 酬神', 求嗣: '求嗣', 斋醮: '斋醮 齐醮 普渡', 开光: '开光 塑绘 安香', 雕刻: '雕刻',
  造庙: '造庙', 祀灶: '祀灶', 谢土: '谢土', 出火: '出火', 上官赴任: '赴任', 见贵: '见贵', 入学: '入学 习艺',
  冠带: '冠笄', 结婚姻: '订婚 订盟', 纳采问名: '纳采 问名', 嫁娶: '嫁娶 纳婿 合帐', 归宁: '归宁',
  进人口: '进人口 雇佣', 移徙: '移徙 入宅 分居', 归岫: '归岫', 安床: '安床', 沐浴: '沐浴', 剃头: '剃头 理发',
  整容: '整手足甲 挽面 开容', 疗病: '求医 治病 求医疗病 探病', 针灸: '针灸', 裁制: '裁衣', 解除: '解除',
  修造动土: '修造 动土 起基 起基动土', 竖柱上梁: '竖柱 上梁 定磉 架马 作梁 开柱眼 穿屏扇架',
  盖屋: '盖屋 盖屋合脊 合脊 造屋', 修仓库: '造仓 造仓库', 经络: '经络', 酝酿: '酝酿 作染', 开市: '开市 挂匾',
  立券交易: '立券 交易 立券交易 买车', 纳财: '纳财 求财', 开仓库出货财: '开仓 出货财', 修置产室: '置产',
  开渠穿井: '开渠 掘井 开井开池 开池', 作陂放水: '作陂放水 放水', 安碓磑: '安碓磑 安机械 安机', 鼓铸: '鼓铸',
  造车器: '造车器', 补垣塞穴: '补垣 塞穴 断蚁', 筑堤: '筑堤', 扫舍宇: '扫舍', 修饰垣墙: '修饰垣墙',
  平治道涂: '平治道涂 造桥', 破屋坏垣: '破屋 坏垣 破屋坏垣 拆卸', 伐木: '伐木 伐木做梁', 捕捉: '捕捉 结网',
  畋猎: '畋猎 取渔', 栽种: '栽种', 牧养纳畜: '牧养 纳畜 教牛马 造畜稠', 割蜜: '割蜜', 破土: '破土',
  安葬: '安葬 行丧', 入殓移柩: '入殓 移柩', 成除服: '成服 除服', 启攒: '启钻 修坟 立碑', 寿器: '开生坟 合寿木',
  作灶: '作灶', 安门: '安门 修门', 作厕: '作厕 开厕', 造船: '造船', 乘船渡水: '乘船 渡水', 出行: '出行',
  会亲友: '会亲友 会友', 词讼: '词讼',
};

/** The activity names of a text of classical affairs. */
function printed(text) {
  return words(text).flatMap((affair) => {
    const names = AFFAIRS[affair];
    if (names === undefined) throw new Error(`no printing for the affair ${affair}`);
    return words(names);
  });
}

// ---------------------------------------------------------------------------
// Day spirits

/** A month table written from the first month (寅) on, indexed by month branch 子..亥. */
const monthTable = (text) => {
  const byMonth = text.split(' ');
  if (byMonth.length !== 12) throw new Error(`month table ${text}`);
  return [...BRANCHES].map((_, b) => byMonth[mod(b - 2, 12)]);
};
/** A season table (spring, summer, autumn, winter), indexed by month branch. */
const seasonTable = (text) => {
  const bySeason = text.split(' ');
  return [...BRANCHES].map((_, b) => bySeason[Math.floor(mod(b - 2, 12) / 3)]);
};
const pillarSet = (text) => new Set(text.split(' '));

// Auspicious month spirits. Each spirit: its table, how the day meets it, its affairs.
const TIAN_DE = monthTable('丁 申 壬 辛 亥 甲 癸 寅 丙 乙 巳 庚');
const TIAN_DE_HE = monthTable('壬 巳 丁 丙 寅 己 戊 亥 辛 庚 申 乙');
const YUE_DE = monthTable('丙 甲 壬 庚 丙 甲 壬 庚 丙 甲 壬 庚');
const YUE_DE_HE = monthTable('辛 己 丁 乙 辛 己 丁 乙 辛 己 丁 乙');
const YUE_EN = monthTable('丙 丁 庚 己 戊 辛 壬 癸 庚 乙 甲 辛');
const TIAN_YUAN = monthTable('甲午 甲戌 乙酉 丙子 丁丑 戊午 甲寅 丙辰 辛卯 戊辰 甲子 癸未');
const TIAN_SHE = seasonTable('戊寅 甲午 戊申 甲子');
const TIAN_XI = monthTable('戌 亥 子 丑 寅 卯 辰 巳 午 未 申 酉');
const TIAN_YI = monthTable('丑 寅 卯 辰 巳 午 未 申 酉 戌 亥 子'); // 天医
const TIAN_MA = monthTable('午 申 戌 子 寅 辰 午 申 戌 子 寅 辰');
const YI_MA = monthTable('申 巳 寅 亥 申 巳 寅 亥 申 巳 寅 亥');
const YUE_KONG = monthTable('壬 庚 丙 甲 壬 庚 丙 甲 壬 庚 丙 甲');
const WU_FU = monthTable('亥 寅 巳 申 亥 寅 巳 申 亥 寅 巳 申');
const YI_HOU = monthTable('子 午 丑 未 寅 申 卯 酉 辰 戌 巳 亥');
const XU_SHI = monthTable('丑 未 寅 申 卯 酉 辰 戌 巳 亥 午 子');
const MU_CANG = seasonTable('亥子 寅卯 辰戌丑未 申酉');
const SI_XIANG = seasonTable('丙丁 戊己 壬癸 甲乙');
const SHI_DE = seasonTable('午 辰 子 寅');
const MIN_RI = seasonTable('午 酉 子 卯');
const GUAN_RI = seasonTable('卯 午 酉 子');
const TIAN_EN = pillarSet('甲子 乙丑 丙寅 丁卯 戊辰 己卯 庚辰 辛巳 壬午 癸未 己酉 庚戌 辛亥 壬子 癸丑');
const MING_FEI = pillarSet('庚午 壬申 癸酉 壬午 甲申 乙酉 丙申 丁酉 壬寅 丙午 己酉 庚申 辛酉');
const MING_FEI_DUI = pillarSet('丙寅 丁卯 丙子 辛卯 甲午 庚子 癸卯 壬子 甲寅 乙卯 庚寅');
const SAN_HE = ['申子辰', '巳酉丑', '寅午戌', '亥卯未'];
const LIU_HE = '丑子亥戌酉申未午巳辰卯寅'; // partner of 子..亥

// Inauspicious month spirits.
const YUE_YAN = monthTable('戌 酉 申 未 午 巳 辰 卯 寅 丑 子 亥');
const YUE_SHA = monthTable('丑 戌 未 辰 丑 戌 未 辰 丑 戌 未 辰');
const YUE_XING = monthTable('巳 子 辰 申 午 丑 寅 酉 未 亥 卯 戌');
const YUE_HAI = monthTable('巳 辰 卯 寅 丑 子 亥 戌 酉 申 未 午');
const JIE_SHA = monthTable('亥 申 巳 寅 亥 申 巳 寅 亥 申 巳 寅');
const ZAI_SHA = monthTable('子 酉 午 卯 子 酉 午 卯 子 酉 午 卯');
const XUE_JI = monthTable('丑 未 寅 申 卯 酉 辰 戌 巳 亥 午 子');
const TU_FU = monthTable('丑 巳 酉 寅 午 戌 卯 未 亥 辰 申 子');
const JIU_KONG = monthTable('辰 丑 戌 未 卯 子 酉 午 寅 亥 申 巳');
const TIAN_ZEI = monthTable('辰 酉 寅 未 子 巳 戌 卯 申 丑 午 亥');
const GUI_JI = monthTable('丑 寅 子 丑 寅 子 丑 寅 子 丑 寅 子');
const WANG_WANG = monthTable('寅 巳 申 亥 卯 午 酉 子 辰 未 戌 丑');
const SHOU_SI = monthTable('戌 辰 亥 巳 子 午 丑 未 寅 申 卯 酉');
const SI_FEI = seasonTable('庚申辛酉 壬子癸亥 甲寅乙卯 丙午丁巳');

// The twelve deities of the yellow and black roads (黄道黑道), counted from the
// month's starting place (ZHI_TIAN_SHEN_OFFSET of the month branch): what each
// favours or forbids on its day.
const ZHI_TIAN_SHEN_OFFSET = [4, 2, 0, 10, 8, 6, 4, 2, 0, 10, 8, 6];
const DAY_DEITY = [
  ['青龙', '黄道', '祈福 嫁娶 出行 移徙 开市', ''],
  ['明堂', '黄道', '见贵 上官赴任 入学 安床', ''],
  ['天刑', '黑道', '', '词讼 出行'],
  ['朱雀', '黑道', '', '词讼 嫁娶'],
  ['金匮', '黄道', '嫁娶 求嗣 纳财 开市', ''],
  ['天德', '黄道', '祭祀 祈福 祀灶 修造动土', ''],
  ['白虎', '黑道', '', '安葬 嫁娶'],
  ['玉堂', '黄道', '移徙 安床 开仓库出货财 修仓库', ''],
  ['天牢', '黑道', '', '出行 上官赴任'],
  ['玄武', '黑道', '', '词讼 纳财'],
  ['司命', '黄道', '祀灶 作灶 祭祀 斋醮', ''],
  ['勾陈', '黑道', '', '修造动土 盖屋'],
];

/** The day's spirits: [name, kind, yi affairs, ji affairs]; kind 'virtue', 'good', 'lesser', 'greater'. */
function daySpirits(dayIndex, mb) {
  const s = STEMS[dayIndex % 10];
  const b = BRANCHES[dayIndex % 12];
  const p = s + b;
  const m = BRANCHES[mb];
  const meets = (entry) => entry === s || entry === b || entry === p;
  const out = [];
  const add = (on, name, kind, yi, ji = '') => {
    if (on) out.push([name, kind, yi, ji]);
  };
  // Virtues.
  add(TIAN_SHE[mb] === p, '天赦', 'virtue', '解除 祭祀 祈福 沐浴 安葬');
  add(TIAN_YUAN[mb] === p, '天愿', 'virtue', '嫁娶 纳采问名 进人口 立券交易');
  add(meets(TIAN_DE[mb]), '天德', 'virtue', '祭祀 祈福 斋醮 造庙 疗病');
  add(meets(YUE_DE[mb]), '月德', 'virtue', '祭祀 祈福 上官赴任 入学 修造动土');
  add(meets(TIAN_DE_HE[mb]), '天德合', 'virtue', '祈福 开光 雕刻 出火 修仓库');
  add(meets(YUE_DE_HE[mb]), '月德合', 'virtue', '结婚姻 纳采问名 冠带 裁制 经络 酝酿');
  add(YUE_EN[mb] === s, '月恩', 'virtue', '嫁娶 移徙 纳财 出火');
  // Other auspicious spirits.
  add(TIAN_XI[mb] === b, '天喜', 'good', '归宁 结婚姻 纳采问名 嫁娶 会亲友 进人口');
  add(TIAN_EN.has(p), '天恩', 'good', '祭祀 祈福 沐浴 会亲友 进人口 见贵');
  add(TIAN_YI[mb] === b, '天医', 'good', '疗病 针灸 求嗣');
  add(TIAN_MA[mb] === b, '天马', 'good', '出行 上官赴任 见贵 移徙 乘船渡水 造车器');
  add(YI_MA[mb] === b, '驿马', 'good', '出行 移徙 归宁 乘船渡水 造车器');
  add(YUE_KONG[mb] === s, '月空', 'good', '修造动土 开渠穿井 作陂放水 伐木 作灶 安门');
  add(WU_FU[mb] === b, '五富', 'good', '经络 酝酿 开市 立券交易 纳财 开仓库出货财 修仓库 修置产室 鼓铸 安碓磑');
  add(YI_HOU[mb] === b, '益后', 'good', '求嗣 嫁娶 盖屋 修饰垣墙 安床 作厕');
  add(XU_SHI[mb] === b, '续世', 'good', '祭祀 求嗣 归宁 寿器');
  add(MU_CANG[mb].includes(b), '母仓', 'good', '栽种 牧养纳畜 割蜜');
  add(SI_XIANG[mb].includes(s), '四相', 'good', '修造动土 竖柱上梁 栽种 移徙 出行 造船 乘船渡水');
  add(SHI_DE[mb] === b, '时德', 'good', '会亲友 见贵 剃头 整容 祭祀');
  add(MIN_RI[mb] === b, '民日', 'good', '会亲友 结婚姻 进人口 移徙 开市 立券交易 纳财 开仓库出货财 栽种 牧养纳畜');
  add(GUAN_RI[mb] === b, '官日', 'good', '上官赴任 见贵 词讼 入学');
  add(SAN_HE.some((t) => t.includes(b) && t.includes(m)) && b !== m, '三合', 'good',
    '结婚姻 纳采问名 立券交易 纳财 开市 修造动土 安葬 谢土 启攒 成除服');
  add(LIU_HE[mb] === b, '六合', 'good', '结婚姻 嫁娶 会亲友 立券交易 安葬 破土 入殓移柩 安门');
  add(MING_FEI.has(p), '鸣吠', 'good', '破土 安葬 启攒 成除服 入殓移柩 谢土');
  add(MING_FEI_DUI.has(p), '鸣吠对', 'good', '破土 安葬 启攒 入殓移柩 寿器');
  // The day's deity of the yellow and black roads.
  const [deity, road, deityYi, deityJi] = DAY_DEITY[mod(dayIndex % 12 + ZHI_TIAN_SHEN_OFFSET[mb], 12)];
  add(road === '黑道', deity, 'lesser', '', deityJi);
  // Inauspicious spirits.
  add(YUE_YAN[mb] === b, '月厌', 'greater', '', '嫁娶 移徙 出行 归宁 上官赴任 斋醮');
  add(YUE_SHA[mb] === b, '月煞', 'greater', '', '嫁娶 修造动土 盖屋 移徙 开市 纳财');
  add(YUE_XING[mb] === b, '月刑', 'greater', '', '词讼 上官赴任 嫁娶 修造动土');
  add(JIE_SHA[mb] === b, '劫煞', 'greater', '', '出行 乘船渡水 纳财 修仓库 开仓库出货财');
  add(ZAI_SHA[mb] === b, '灾煞', 'greater', '', '疗病 针灸 修造动土 盖屋 出行');
  add(YUE_HAI[mb] === b, '月害', 'lesser', '', '进人口 会亲友 词讼 牧养纳畜');
  add(XUE_JI[mb] === b, '血忌', 'lesser', '', '针灸 畋猎');
  add(TU_FU[mb] === b, '土符', 'lesser', '', '破土 开渠穿井 修造动土 筑堤 补垣塞穴');
  add(JIU_KONG[mb] === b, '九空', 'lesser', '', '开市 纳财 开仓库出货财 进人口 修仓库');
  add(TIAN_ZEI[mb] === b, '天贼', 'greater', '', '开仓库出货财 纳财 修造动土 出行');
  add(GUI_JI[mb] === b, '归忌', 'lesser', '', '移徙 归宁 出行');
  add(WANG_WANG[mb] === b, '往亡', 'lesser', '', '出行 上官赴任 嫁娶 移徙 捕捉 畋猎');
  return out;
}

// The officers' own affairs: [yi, ji].
const OFFICERS = [
  ['出行 上官赴任 见贵 祭祀 祈福 冠带', '修造动土 破土 开仓库出货财 乘船渡水'], // 建
  ['解除 破屋坏垣 沐浴 扫舍宇 疗病 针灸 剃头 整容 祭祀 成除服', '嫁娶 上官赴任 移徙'], // 除
  ['祭祀 祈福 开市 纳财 开仓库出货财 裁制 会亲友 修仓库', '安葬 上官赴任 栽种 疗病'], // 满
  ['平治道涂 修饰垣墙 祭祀 扫舍宇 补垣塞穴 作陂放水', '栽种 开渠穿井 嫁娶 移徙'], // 平
  ['冠带 嫁娶 结婚姻 纳采问名 牧养纳畜 立券交易 裁制 进人口 安门', '出行 词讼 疗病'], // 定
  ['捕捉 畋猎 祭祀 修造动土 盖屋 竖柱上梁', '开市 移徙 出行 开仓库出货财'], // 执
  ['', ''], // 破: rule 1
  ['安床 祭祀 经络 牧养纳畜 开光 归岫', '乘船渡水 出行 移徙'], // 危
  ['开市 入学 嫁娶 移徙 立券交易 纳采问名 竖柱上梁 上官赴任 造船 作灶', '词讼'], // 成
  ['纳财 捕捉 畋猎 栽种 牧养纳畜 修仓库 割蜜 伐木 鼓铸 安碓磑', '安葬 出行 针灸 疗病'], // 收
  ['开市 开光 祭祀 祈福 求嗣 入学 出行 开渠穿井 作陂放水 安门 作厕 会亲友', '安葬 破土 伐木'], // 开
  ['筑堤 补垣塞穴 安葬 启攒 伐木 作厕 寿器 归岫', '开市 出行 嫁娶 疗病 竖柱上梁 开光'], // 闭
];
const PO = 6;

const PENGZU_STEM = words('开仓库出货财 栽种 作灶 剃头 修置产室 立券交易 经络 酝酿 作陂放水 词讼');
const PENGZU_BRANCH = ['', '冠带', '祭祀', '开渠穿井', '安葬', '出行', '盖屋', '疗病', '安床', '会亲友', '', '嫁娶'];

const DAY_YI_MAX = 20;
const DAY_JI_MAX = 10;

function dayRecord(dayIndex, mb) {
  const s = STEMS[dayIndex % 10];
  const b = BRANCHES[dayIndex % 12];
  const officer = mod(dayIndex % 12 - mb, 12);
  if (officer === PO) {
    const yi = b === '寅' ? ['破屋', '坏垣', '沐浴', '馀事勿取'] : ['破屋', '坏垣', '祭祀', '沐浴', '馀事勿取'];
    return [yi, ['诸事不宜']];
  }
  if (SI_FEI[mb].includes(s + b)) return [['诸事不宜'], ['诸事不宜']];
  if (SHOU_SI[mb] === b) return [['畋猎', '捕捉', '馀事勿取'], ['诸事不宜']];

  const spirits = daySpirits(dayIndex, mb);
  const [, , deityYi] = DAY_DEITY[mod(dayIndex % 12 + ZHI_TIAN_SHEN_OFFSET[mb], 12)];
  const virtue = spirits.some(([, kind]) => kind === 'virtue');
  const yi = [];
  for (const [, k, y] of spirits) if (k === 'virtue') yi.push(...printed(y));
  for (const [, k, y] of spirits) if (k === 'good') yi.push(...printed(y));
  yi.push(...printed(OFFICERS[officer][0]));
  yi.push(...printed(deityYi));
  const ji = [...printed(OFFICERS[officer][1])];
  for (const [, kind, , j] of spirits) {
    if (kind === 'greater' || (kind === 'lesser' && !virtue)) ji.push(...printed(j));
  }
  ji.push(...printed(PENGZU_STEM[dayIndex % 10]), ...printed(PENGZU_BRANCH[dayIndex % 12]));
  return finish(yi, ji, DAY_YI_MAX, DAY_JI_MAX, '馀事勿取', '无');
}

function finish(yi, ji, yiMax, jiMax, emptyYi, emptyJi) {
  const jiList = [...new Set(ji)];
  const blocked = new Set(jiList);
  const yiList = [...new Set(yi)].filter((n) => !blocked.has(n)).slice(0, yiMax);
  return [
    yiList.length > 0 || emptyYi === null ? yiList : [emptyYi],
    jiList.length > 0 || emptyJi === null ? jiList.slice(0, jiMax) : [emptyJi],
  ];
}

// ---------------------------------------------------------------------------
// Hour rules

const HOUR_NAMES = new Set(
  '上梁 乘船 交易 作灶 修造 入宅 入殓 出行 动土 合脊 嫁娶 安床 安葬 开仓 开光 开市 斋醮 求嗣 求财 盖屋 祈福 祭祀 移徙 见贵 订婚 词讼 诸事不宜 赴任 进人口 造庙 造桥 造船 酬神'.split(' '),
);
const TIAN_SHEN = DAY_DEITY.map(([name]) => name);
// The twelve hour deities (黄道 and 黑道) with what each favours and forbids, as
// the hour tables print them: the yellow road spirits favour, the black road
// forbid; the black road still serves the sacrifice and the burial, and 朱雀
// the bridge and the boat, as the hour tables print them.
const HOUR_DEITY = {
  青龙: ['祈福 嫁娶 出行 求财 开市 移徙', ''],
  明堂: ['见贵 求嗣 订婚 安葬 入宅 赴任', ''],
  金匮: ['祈福 订婚 嫁娶 开市 求财 交易', ''],
  天德: ['祈福 祭祀 酬神 斋醮 修造 造庙 开光', ''],
  玉堂: ['入宅 移徙 安床 开仓 进人口 见贵', ''],
  司命: ['祭祀 作灶 祈福 动土 上梁 盖屋 合脊', ''],
  天刑: ['祭祀', '词讼 出行 赴任'],
  朱雀: ['造桥 造船', '词讼 订婚 嫁娶'],
  白虎: ['祭祀 安葬 入殓', '嫁娶 乘船'],
  天牢: ['安床', '出行 赴任 词讼 移徙'],
  玄武: ['祭祀 安葬', '求财 交易 开仓 词讼'],
  勾陈: ['祭祀 祈福', '动土 修造 上梁 盖屋 入宅'],
};
const LU = '寅卯巳午巳午申酉亥子'; // 日禄 branch of 甲..癸
const GUI_REN = ['丑未', '子申', '亥酉', '亥酉', '丑未', '子申', '丑未', '寅午', '卯巳', '卯巳'];
const CHANG_SHENG = '亥午寅酉寅酉巳子申卯'; // 长生 branch of 甲..癸
const WU_BU_YU = '午巳辰卯寅丑子酉申未'; // 五不遇 hour branch of 甲..癸
const LU_KONG = ['申酉', '午未', '辰巳', '寅卯', '子丑戌亥']; // 截路空亡 by 甲己 乙庚 丙辛 丁壬 戊癸
const XING = { 子: '卯', 丑: '戌', 寅: '巳', 卯: '子', 辰: '辰', 巳: '申', 午: '午', 未: '丑', 申: '寅', 酉: '酉', 戌: '未', 亥: '亥' };
const HAI = '未午巳辰卯寅丑子亥戌酉申'; // 六害 partner of 子..亥
const XUN_KONG = ['戌亥', '申酉', '午未', '辰巳', '寅卯', '子丑'];

function hourRecord(dayIndex, hourIndex) {
  const ds = dayIndex % 10;
  const db = dayIndex % 12;
  const hs = hourIndex % 10;
  const hb = hourIndex % 12;
  if (mod(hb - db, 12) === 6) return [[], ['诸事不宜']];
  const deity = TIAN_SHEN[(hb + ZHI_TIAN_SHEN_OFFSET[db]) % 12];
  const yi = words(HOUR_DEITY[deity][0]);
  const ji = words(HOUR_DEITY[deity][1]);
  const b = BRANCHES[hb];
  if (LU[ds] === b) yi.push('求财', '赴任', '见贵', '开仓');
  if (GUI_REN[ds].includes(b)) yi.push('见贵', '求财', '祈福', '嫁娶', '求嗣');
  if (mod(hb + db, 12) === 1) yi.push('订婚', '嫁娶', '交易', '进人口'); // 六合
  if (SAN_HE.some((t) => t.includes(b) && t.includes(BRANCHES[db])) && hb !== db) yi.push('订婚', '交易', '开市', '出行');
  if (CHANG_SHENG[ds] === b) yi.push('求嗣', '修造', '入宅', '造庙');
  if (mod(hs - ds, 10) === 5) yi.push('祈福', '嫁娶', '求嗣'); // 干合: the hour stem combines the day stem
  if (WU_BU_YU[ds] === b) ji.push('出行', '赴任', '求财', '见贵');
  if (LU_KONG[ds % 5].includes(b)) ji.push('出行', '移徙', '乘船');
  if (XUN_KONG[Math.floor(mod(ds - db, 12) / 2)].includes(b)) ji.push('出行', '求财', '开仓');
  if (XING[BRANCHES[db]] === b || HAI[db] === b) ji.push('词讼', '嫁娶', '订婚');
  for (const n of [...yi, ...ji]) if (!HOUR_NAMES.has(n)) throw new Error(`${n} is not an hour activity`);
  return finish(yi, ji, 9, 6, null, null);
}

// ---------------------------------------------------------------------------
// Records kept as the printed almanac gives them (see the list at the top).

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
  { day: '甲子', hour: '壬申', yi: '求嗣 订婚 嫁娶 出行 求财 开市 交易 安床', ji: '祭祀 祈福 斋醮 酬神', allow: ['出行', '祈福'] },
];

/** Names the override favours that its rules forbid, and the reverse. */
function contradictions([ruleYi, ruleJi], [yi, ji]) {
  const hard = (list) => list.filter((n) => n !== '诸事不宜' && n !== '馀事勿取' && n !== '无');
  return [...hard(yi).filter((n) => ruleJi.includes(n)), ...hard(ji).filter((n) => ruleYi.includes(n))];
}

function checkOverride(label, rule, kept, allow = []) {
  const bad = contradictions(rule, kept).filter((n) => !allow.includes(n));
  console.log(`${label}: rules yi ${rule[0].join(' ')} / ji ${rule[1].join(' ')}`);
  if (bad.length > 0) throw new Error(`${label}: the printed record contradicts the rules on ${bad.join(' ')}`);
}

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
      const rule = dayRecord(d, mb);
      let [yi, ji] = rule;
      if (o) {
        [yi, ji] = [words(o.yi), words(o.ji)];
        checkOverride(`day ${o.day} in the ${BRANCHES[mb]} months`, rule, [yi, ji]);
      }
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
      const rule = hourRecord(d, h);
      let [yi, ji] = rule;
      if (o) {
        [yi, ji] = [words(o.yi), words(o.ji)];
        checkOverride(`hour ${o.hour} of a ${o.day} day`, rule, [yi, ji], o.allow);
      }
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
