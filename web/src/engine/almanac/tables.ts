// Fixed tables of the almanac: activity names, day and hour spirits, mansions,
// god directions, Peng Zu taboos, lunar date texts and the thirteen hour slots.
// Every text is simplified Chinese; the interface translates only the
// activity names, through the planner's dictionary.

/** The 142 activity names; a name's position (two hex digits) is its code in the yi/ji tables. */
export const YI_JI = [
  '祭祀', '祈福', '求嗣', '开光', '塑绘', '齐醮', '斋醮', '沐浴', '酬神', '造庙', '祀灶', '焚香', '谢土', '出火', '雕刻', '嫁娶',
  '订婚', '纳采', '问名', '纳婿', '归宁', '安床', '合帐', '冠笄', '订盟', '进人口', '裁衣', '挽面', '开容', '修坟', '启钻', '破土',
  '安葬', '立碑', '成服', '除服', '开生坟', '合寿木', '入殓', '移柩', '普渡', '入宅', '安香', '安门', '修造', '起基', '动土', '上梁',
  '竖柱', '开井开池', '作陂放水', '拆卸', '破屋', '坏垣', '补垣', '伐木做梁', '作灶', '解除', '开柱眼', '穿屏扇架', '盖屋合脊', '开厕',
  '造仓', '塞穴', '平治道涂', '造桥', '作厕', '筑堤', '开池', '伐木', '开渠', '掘井', '扫舍', '放水', '造屋', '合脊', '造畜稠', '修门',
  '定磉', '作梁', '修饰垣墙', '架马', '开市', '挂匾', '纳财', '求财', '开仓', '买车', '置产', '雇佣', '出货财', '安机械', '造车器', '经络',
  '酝酿', '作染', '鼓铸', '造船', '割蜜', '栽种', '取渔', '结网', '牧养', '安碓磑', '习艺', '入学', '理发', '探病', '见贵', '乘船',
  '渡水', '针灸', '出行', '移徙', '分居', '剃头', '整手足甲', '纳畜', '捕捉', '畋猎', '教牛马', '会亲友', '赴任', '求医', '治病', '词讼',
  '起基动土', '破屋坏垣', '盖屋', '造仓库', '立券交易', '交易', '立券', '安机', '会友', '求医疗病', '诸事不宜', '馀事勿取', '行丧', '断蚁', '归岫', '无',
] as const;

/** The none marker: what a yi or ji lookup answers when it finds nothing. */
export const NONE_MARKER = '无';

export const SHENGXIAO = ['鼠', '牛', '虎', '兔', '龙', '蛇', '马', '羊', '猴', '鸡', '狗', '猪'] as const;
export const CHONG = ['午', '未', '申', '酉', '戌', '亥', '子', '丑', '寅', '卯', '辰', '巳'] as const;
export const SHA = ['南', '东', '北', '西', '南', '东', '北', '西', '南', '东', '北', '西'] as const;
export const ZHI_TIAN_SHEN_OFFSET = [4, 2, 0, 10, 8, 6, 4, 2, 0, 10, 8, 6] as const;
export const PENGZU_ZHI = [
  '子不问卜自惹祸殃', '丑不冠带主不还乡', '寅不祭祀神鬼不尝', '卯不穿井水泉不香', '辰不哭泣必主重丧', '巳不远行财物伏藏',
  '午不苫盖屋主更张', '未不服药毒气入肠', '申不安床鬼祟入房', '酉不会客醉坐颠狂', '戌不吃犬作怪上床', '亥不嫁娶不利新郎',
] as const;

export const CHONG_GAN = ['戊', '己', '庚', '辛', '壬', '癸', '甲', '乙', '丙', '丁'] as const;
export const POSITION_XI = ['艮', '乾', '坤', '离', '巽', '艮', '乾', '坤', '离', '巽'] as const;
export const POSITION_FU_2 = ['坎', '坤', '乾', '巽', '艮', '坎', '坤', '乾', '巽', '艮'] as const;
export const POSITION_CAI = ['艮', '艮', '坤', '坤', '坎', '坎', '震', '震', '离', '离'] as const;
export const PENGZU_GAN = [
  '甲不开仓财物耗散', '乙不栽植千株不长', '丙不修灶必见灾殃', '丁不剃头头必生疮', '戊不受田田主不祥',
  '己不破券二比并亡', '庚不经络织机虚张', '辛不合酱主人不尝', '壬不泱水更难提防', '癸不词讼理弱敌强',
] as const;

export const POSITION_DESC: Readonly<Record<string, string>> = {
  坎: '正北', 艮: '东北', 震: '正东', 巽: '东南', 离: '正南', 坤: '西南', 兑: '正西', 乾: '西北', 中: '中宫',
};

/** The twelve deities, 1-based (index 0 is unused). */
export const TIAN_SHEN = ['', '青龙', '明堂', '天刑', '朱雀', '金匮', '天德', '白虎', '玉堂', '天牢', '玄武', '司命', '勾陈'] as const;

export const TIAN_SHEN_TYPE: Readonly<Record<string, string>> = {
  青龙: '黄道', 明堂: '黄道', 金匮: '黄道', 天德: '黄道', 玉堂: '黄道', 司命: '黄道',
  天刑: '黑道', 朱雀: '黑道', 白虎: '黑道', 天牢: '黑道', 玄武: '黑道', 勾陈: '黑道',
};

export const TIAN_SHEN_TYPE_LUCK: Readonly<Record<string, string>> = { 黄道: '吉', 黑道: '凶' };

/** The twelve officers, 1-based (index 0 is unused). */
export const ZHI_XING = ['', '建', '除', '满', '平', '定', '执', '破', '危', '成', '收', '开', '闭'] as const;

// Mansion by day branch and weekday; branches four apart share a row.
const XIU_ROWS = [
  ['虚', '毕', '翼', '箕', '奎', '鬼', '氐'],
  ['房', '危', '觜', '轸', '斗', '娄', '柳'],
  ['星', '心', '室', '参', '角', '牛', '胃'],
  ['昴', '张', '尾', '壁', '井', '亢', '女'],
] as const;

const BRANCH_CHARS = '子丑寅卯辰巳午未申酉戌亥';

/** Keyed by the day branch followed by the weekday digit (84 keys). */
export const XIU: Readonly<Record<string, string>> = (() => {
  const table: Record<string, string> = {};
  for (let b = 0; b < 12; b++) {
    for (let w = 0; w < 7; w++) table[`${BRANCH_CHARS[b]!}${w}`] = XIU_ROWS[b % 4]![w]!;
  }
  return table;
})();

// mansion: luck, zheng, animal, gong
const XIU_META: Readonly<Record<string, readonly [string, string, string, string]>> = {
  角: ['吉', '木', '蛟', '东'], 亢: ['凶', '金', '龙', '东'], 氐: ['凶', '土', '貉', '东'], 房: ['吉', '日', '兔', '东'],
  心: ['凶', '月', '狐', '东'], 尾: ['吉', '火', '虎', '东'], 箕: ['吉', '水', '豹', '东'], 斗: ['吉', '木', '獬', '北'],
  牛: ['凶', '金', '牛', '北'], 女: ['凶', '土', '蝠', '北'], 虚: ['凶', '日', '鼠', '北'], 危: ['凶', '月', '燕', '北'],
  室: ['吉', '火', '猪', '北'], 壁: ['吉', '水', '獝', '北'], 奎: ['凶', '木', '狼', '西'], 娄: ['吉', '金', '狗', '西'],
  胃: ['吉', '土', '彘', '西'], 昴: ['凶', '日', '鸡', '西'], 毕: ['吉', '月', '乌', '西'], 觜: ['凶', '火', '猴', '西'],
  参: ['吉', '水', '猿', '西'], 井: ['吉', '木', '犴', '南'], 鬼: ['凶', '金', '羊', '南'], 柳: ['凶', '土', '獐', '南'],
  星: ['凶', '日', '马', '南'], 张: ['吉', '月', '鹿', '南'], 翼: ['凶', '火', '蛇', '南'], 轸: ['吉', '水', '蚓', '南'],
};

const metaTable = (i: number): Readonly<Record<string, string>> =>
  Object.fromEntries(Object.entries(XIU_META).map(([k, v]) => [k, v[i]!]));

export const XIU_LUCK = metaTable(0);
export const ZHENG = metaTable(1);
export const ANIMAL = metaTable(2);
export const GONG = metaTable(3);

export const MONTH = ['正', '二', '三', '四', '五', '六', '七', '八', '九', '十', '冬', '腊'] as const;
export const DAY = [
  '初一', '初二', '初三', '初四', '初五', '初六', '初七', '初八', '初九', '初十',
  '十一', '十二', '十三', '十四', '十五', '十六', '十七', '十八', '十九', '二十',
  '廿一', '廿二', '廿三', '廿四', '廿五', '廿六', '廿七', '廿八', '廿九', '三十',
] as const;

export interface HourSlot {
  readonly hour: number;
  readonly key: HourSlotKey;
  readonly label: string;
  readonly range: string;
}

export const HOUR_SLOT_KEYS = [
  'earlyZi', 'chou', 'yin', 'mao', 'chen', 'si', 'wu', 'wei', 'shen', 'you', 'xu', 'hai', 'lateZi',
] as const;
export type HourSlotKey = (typeof HOUR_SLOT_KEYS)[number];

const SLOT_LABELS = ['早子时', '丑时', '寅时', '卯时', '辰时', '巳时', '午时', '未时', '申时', '酉时', '戌时', '亥时', '晚子时'];

const two = (n: number): string => String(n).padStart(2, '0');

/** The thirteen slots: the Zi period split at midnight into its early and late halves. */
export const HOUR_SLOTS: readonly HourSlot[] = HOUR_SLOT_KEYS.map((key, i) => {
  if (i === 0) return { hour: 0, key, label: SLOT_LABELS[0]!, range: '00:00\u201300:59' };
  if (i === 12) return { hour: 23, key, label: SLOT_LABELS[12]!, range: '23:00\u201323:59' };
  const from = 2 * i - 1;
  return { hour: from, key, label: SLOT_LABELS[i]!, range: `${two(from)}:00\u2013${two(from + 1)}:59` };
});
