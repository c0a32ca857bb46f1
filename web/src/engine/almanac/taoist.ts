// The Taoist calendar: the year counted from the Yellow Emperor, the feasts of
// the immortals and the fast days (三会, 三元, 五腊, 八节, 八会, 戊日, 天赦).

import type { Lunar } from '../calendar';
import { parseMonthLines } from './festivals';

export const BIRTH_YEAR = -2697;

export class TaoistFestival {
  constructor(
    private readonly name: string,
    private readonly remark = '',
  ) {}
  getName(): string {
    return this.name;
  }
  getRemark(): string {
    return this.remark;
  }
  toString(): string {
    return this.name;
  }
}

// One line per lunar month, from the traditional lists of the immortals' feasts.
// 眼光娘娘, kept on 3-6 in some places and 4-20 in others, stands on 3-6.
const FESTIVAL_SOURCE = [
  '1:天腊之辰;3:郝真人圣诞,孙真人圣诞;5:孙祖清静元君诞;7:举迁赏会;9:玉皇上帝圣诞;13:关圣帝君飞升;15:上元天官圣诞,老祖天师圣诞;19:长春邱真人圣诞;28:许真君圣诞',
  '1:勾陈天皇大帝圣诞,长春刘真人圣诞;2:土地正神诞,姜太公圣诞;3:文昌梓潼帝君圣诞;6:东华帝君圣诞;13:度人无量葛真君圣诞;15:太清道德天尊圣诞,精忠岳王圣诞;19:慈航真人圣诞;25:玄天圣父明真帝圣诞',
  '1:谭长真真人圣诞;3:玄天上帝圣诞;6:眼光娘娘圣诞;15:天师张大真人圣诞,财神赵公元帅圣诞;16:三茅真君得道之辰,中岳大帝圣诞;18:王祖玉阳真人圣诞,后土娘娘圣诞;19:太阳星君圣诞;20:子孙娘娘圣诞;23:天后妈祖圣诞;26:鬼谷先师诞;28:东岳大帝圣诞',
  '1:长生谭真君成道之辰;10:何仙姑圣诞;14:吕祖纯阳祖师圣诞;15:钟离祖师圣诞;18:北极紫微大帝圣诞,泰山圣母碧霞元君诞,华佗神医先师诞;28:神农先帝诞',
  '1:南极长生大帝圣诞;5:地腊之辰,南方雷祖圣诞,地祇温元帅圣诞,雷霆邓天君圣诞;11:城隍爷圣诞;13:关圣帝君降神,关平太子圣诞;18:张天师圣诞;20:马祖丹阳真人圣诞;29:许威显王圣诞',
  '1:南斗星君下降;2:南斗星君下降;3:南斗星君下降;4:南斗星君下降;5:南斗星君下降;6:南斗星君下降;10:刘海蟾帝君圣诞;15:灵官王天君圣诞;19:慈航真人成道;23:火神圣诞;24:南极大帝中方雷祖圣诞,关圣帝君圣诞;26:二郎真君圣诞',
  '7:道德腊之辰,庆生中会;12:长真谭真人成道之辰;15:中元地官大帝圣诞;18:王母娘娘圣诞;19:太岁殷元帅圣诞;22:增福财神圣诞;23:天枢左相真君圣诞;26:庄周真人圣诞',
  '1:许真君飞升日;3:九天司命灶君诞;5:北方雷祖圣诞;10:北岳大帝诞辰;15:太阴星君诞',
  '1:北斗九皇降世之辰;2:北斗九皇降世之辰;3:北斗九皇降世之辰;4:北斗九皇降世之辰;5:北斗九皇降世之辰;6:北斗九皇降世之辰;7:北斗九皇降世之辰;8:北斗九皇降世之辰;9:北斗九皇降世之辰,斗姥元君圣诞,重阳帝君圣诞,玄天上帝飞升,酆都大帝圣诞;22:增福财神诞;23:萨翁真君圣诞;28:五显灵官马元帅圣诞',
  '1:民岁腊之辰,东皇大帝圣诞;3:三茅应化真君圣诞;6:天曹诸司五岳五帝圣诞;15:下元水官大帝圣诞,建生大会;18:地母娘娘圣诞;20:虚靖天师诞;27:北极紫微星君降',
  '6:西岳大帝圣诞;9:湘子韩祖圣诞;11:太乙救苦天尊圣诞;26:北方五道圣诞',
  '8:王侯腊之辰;16:南岳大帝圣诞,福德正神诞;21:天猷上帝圣诞;22:重阳祖师圣诞;23:祭灶送神;25:玉帝巡天;29:清静孙真君成道',
];

const REMARKS: Readonly<Record<string, string>> = {
  天腊之辰: '天腊，此日五帝会于东方九炁青天',
  地腊之辰: '地腊，此日五帝会于南方三炁丹天',
  道德腊之辰: '道德腊，此日五帝会于西方七炁素天',
  民岁腊之辰: '民岁腊，此日五帝会于北方五炁黑天',
  王侯腊之辰: '王侯腊，此日五帝会于上方玄都玉京',
};

export const FESTIVAL: Readonly<Record<string, readonly TaoistFestival[]>> = Object.fromEntries(
  Object.entries(parseMonthLines(FESTIVAL_SOURCE)).map(([key, names]) => [
    key,
    names.map((name) => new TaoistFestival(name, REMARKS[name] ?? '')),
  ]),
);

export const SAN_HUI: readonly string[] = ['1-7', '7-7', '10-15'];
export const SAN_YUAN: readonly string[] = ['1-15', '7-15', '10-15'];
export const WU_LA: readonly string[] = ['1-1', '5-5', '7-7', '10-1', '12-8'];
/** The dark Wu branch of each absolute lunar month 1 to 12. */
export const AN_WU: readonly string[] = ['未', '戌', '辰', '寅', '午', '子', '酉', '申', '巳', '亥', '卯', '丑'];

export const BA_HUI: Readonly<Record<string, string>> = {
  丙午: '天会', 壬午: '地会', 壬子: '人会', 庚午: '日会', 庚申: '月会', 辛酉: '星辰会', 甲辰: '五行会', 甲戌: '四时会',
};

export const BA_JIE: Readonly<Record<string, string>> = {
  立春: '东北方度仙上圣天尊同梵炁始青天君下降',
  春分: '东方玉宝星上天尊同青帝九炁天君下降',
  立夏: '东南方好生度命天尊同梵炁始丹天君下降',
  夏至: '南方玄真万福天尊同赤帝三炁天君下降',
  立秋: '西南方太灵虚皇天尊同梵炁始素天君下降',
  秋分: '西方太妙至极天尊同白帝七炁天君下降',
  立冬: '西北方无量太华天尊同梵炁始玄天君下降',
  冬至: '北方玄上玉宸天尊同黑帝五炁天君下降',
};

export class TaoistDate {
  private readonly key: string;

  private constructor(private readonly lunar: Lunar) {
    this.key = `${lunar.getMonth()}-${lunar.getDay()}`;
  }

  static fromLunar(lunar: Lunar): TaoistDate {
    return new TaoistDate(lunar);
  }

  getYear(): number {
    return this.lunar.getYear() - BIRTH_YEAR;
  }

  getFestivals(): TaoistFestival[] {
    const list = [...(FESTIVAL[this.key] ?? [])];
    const term = this.lunar.getJieQi();
    if (term === '冬至') list.push(new TaoistFestival('元始天尊圣诞'));
    else if (term === '夏至') list.push(new TaoistFestival('灵宝天尊圣诞'));
    const baJie = BA_JIE[term];
    if (baJie) list.push(new TaoistFestival(baJie));
    const baHui = BA_HUI[this.lunar.getDayInGanZhi()];
    if (baHui) list.push(new TaoistFestival(baHui));
    return list;
  }

  isDaySanHui(): boolean {
    return SAN_HUI.includes(this.key);
  }
  isDaySanYuan(): boolean {
    return SAN_YUAN.includes(this.key);
  }
  isDayWuLa(): boolean {
    return WU_LA.includes(this.key);
  }
  isDayBaJie(): boolean {
    return BA_JIE[this.lunar.getJieQi()] !== undefined;
  }
  isDayBaHui(): boolean {
    return BA_HUI[this.lunar.getDayInGanZhi()] !== undefined;
  }
  isDayWu(): boolean {
    if (this.lunar.getDayGan() === '戊') return true;
    return this.lunar.getDayZhi() === AN_WU[Math.abs(this.lunar.getMonth()) - 1];
  }
  isDayTianShe(): boolean {
    const month = this.lunar.getMonthZhi();
    const day = this.lunar.getDayInGanZhi();
    switch (day) {
      case '戊寅':
        return '寅卯辰'.includes(month);
      case '甲午':
        return '巳午未'.includes(month);
      case '戊申':
        return '申酉戌'.includes(month);
      case '甲子':
        return '亥子丑'.includes(month);
      default:
        return false;
    }
  }
}

