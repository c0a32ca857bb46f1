// The Buddhist calendar: the year counted from the Buddha's passing, the
// precept days of the traditional fasting calendars (月朔, 月望, 四天王巡行 and
// the rest) and the feasts of buddhas and bodhisattvas.

import { lunarMonthDays, type Lunar } from '../calendar';

export const DEAD_YEAR = -543;

export class BuddhistFestival {
  constructor(
    private readonly name: string,
    private readonly result: string,
    private readonly everyMonth: boolean,
    private readonly remark: string,
  ) {}
  getName(): string {
    return this.name;
  }
  /** What befalls one who breaks the precept on this day. */
  getResult(): string {
    return this.result;
  }
  isEveryMonth(): boolean {
    return this.everyMonth;
  }
  getRemark(): string {
    return this.remark;
  }
  toString(): string {
    return this.name;
  }
}

type Entry = readonly [name: string, result: string, remark?: string];

const DUO_JI = '犯者夺纪';
const JIAN_SHOU = '犯者减寿';
const SUN_SHOU = '犯者损寿';
const XUE_LU = '犯者削禄夺纪';
const DE_BING = '犯者得病';

// The days kept in every month, in the order they are listed on a day.
const MONTHLY: readonly (readonly [days: readonly number[], entry: Entry])[] = [
  [[1], ['月朔', DUO_JI]],
  [[3, 27], ['斗降', DUO_JI]],
  [[15], ['月望', DUO_JI]],
  [[25, 30], ['月晦', JIAN_SHOU]],
];

// Recurring observances tied to given months; listed after the monthly ones.
const SI_MING: Entry = ['司命奏事', JIAN_SHOU];
const REN_SHEN: Entry = ['人神在阴', DE_BING, '宜先一日即戒'];
const JIU_DU: Entry = ['九毒日', '犯者夭亡，奇祸不测'];
const TIAN_DI_CANG: Entry = ['天地仓开日', SUN_SHOU];
const LEI_ZHAI: Entry = ['雷斋日', JIAN_SHOU];
const SI_TIAN_WANG: Entry = ['四天王巡行', DUO_JI];
const YANG_GONG: Entry = ['杨公忌', '不宜出行、嫁娶、起造'];
const SAN_YUAN: Entry = ['三元降', JIAN_SHOU];

const JIU_DU_DAYS = ['5-5', '5-6', '5-7', '5-15', '5-16', '5-17', '5-25', '5-26', '5-27'];
const TIAN_DI_CANG_DAYS = ['1-25', '3-20'];
const LEI_ZHAI_DAYS = ['6-1', '6-24'];
const YANG_GONG_DAYS = ['1-13', '2-11', '3-9', '4-7', '5-5', '6-3', '7-1', '7-29', '8-27', '9-25', '10-23', '11-21', '12-19'];
const SI_TIAN_WANG_DAYS = [8, 14, 15, 23, 29, 30];
// The Three Yuan descend on the eve and the morrow of each Yuan day as well;
// the Yuan days themselves are listed in EXPLICIT.
const SAN_YUAN_EVE_DAYS = ['1-14', '1-16', '7-14', '7-16', '10-14', '10-16'];
// The Nine Stars of the Dipper descend from the first to the ninth of the ninth
// month; the first carries the remark for all nine.
const BEI_DOU: Entry = ['北斗九星降世', DUO_JI];
const BEI_DOU_DAYS = ['9-2', '9-3', '9-4', '9-5', '9-6', '9-7', '9-8', '9-9'];

// Feasts and precept days of particular dates, listed before the recurring ones.
const SPECIFIC: Readonly<Record<string, readonly Entry[]>> = {
  '1-1': [['天腊，玉帝校世人神气禄命', XUE_LU]],
  '1-3': [['万神都会', DUO_JI], ['孙真人诞', DUO_JI]],
  '1-5': [['五虚忌', SUN_SHOU]],
  '1-6': [['六耗忌', SUN_SHOU]],
  '1-7': [['上会日', SUN_SHOU]],
  '1-8': [['五殿阎罗天子诞', DUO_JI]],
  '1-9': [['玉皇上帝诞', DUO_JI]],
  '1-13': [['刘猛将军诞', DUO_JI]],
  '1-16': [['三官降', DUO_JI]],
  '1-19': [['长春真人诞', DUO_JI]],
  '2-1': [['一殿秦广王诞', DUO_JI]],
  '2-2': [['万神都会', DUO_JI], ['福德土地正神诞', '犯者得祸']],
  '2-3': [['文昌帝君诞', XUE_LU]],
  '2-6': [['东华帝君诞', '犯者恶疾']],
  '2-8': [['三殿宋帝王诞', DUO_JI], ['张大帝诞', DUO_JI]],
  '2-13': [['葛真君诞', DUO_JI]],
  '2-15': [['太上老君诞', XUE_LU]],
  '2-17': [['东方杜将军诞', '犯者得疾']],
  '2-18': [['四殿五官王诞', DUO_JI], ['至圣先师孔子讳辰', XUE_LU]],
  '2-19': [['观音大士诞', DUO_JI]],
  '2-21': [['普贤菩萨诞', DUO_JI]],
  '2-25': [['玄天圣父明真帝诞', DUO_JI]],
  '3-1': [['二殿楚江王诞', DUO_JI]],
  '3-3': [['玄天上帝诞', DUO_JI]],
  '3-6': [['眼光娘娘诞', '犯者失明']],
  '3-8': [['六殿卞城王诞', DUO_JI]],
  '3-9': [['牛鬼神出', '犯者产恶胎']],
  '3-12': [['中央五道诞', DUO_JI]],
  '3-15': [['昊天上帝诞', DUO_JI], ['玄坛诞', DUO_JI]],
  '3-16': [['准提菩萨诞', DUO_JI]],
  '3-19': [['中岳大帝诞', DUO_JI], ['后土娘娘诞', DUO_JI], ['三茅降', DUO_JI]],
  '3-20': [['子孙娘娘诞', DUO_JI]],
  '3-23': [['天后圣母诞', DUO_JI]],
  '3-27': [['七殿泰山王诞', DUO_JI]],
  '3-28': [['苍颉至圣先师诞', XUE_LU], ['东岳大帝诞', DUO_JI]],
  '4-1': [['八殿都市王诞', DUO_JI]],
  '4-4': [['万神善会', '犯者失瘼夭胎'], ['文殊菩萨诞', DUO_JI]],
  '4-8': [['释迦牟尼佛诞', DUO_JI], ['万神善会', '犯者失瘼夭胎'], ['善恶童子降', '犯者血死'], ['九殿平等王诞', DUO_JI]],
  '4-10': [['何仙姑诞', DUO_JI]],
  '4-14': [['纯阳祖师诞', JIAN_SHOU]],
  '4-15': [['钟离祖师诞', DUO_JI]],
  '4-17': [['十殿转轮王诞', DUO_JI]],
  '4-18': [['天妃娘娘诞', DUO_JI], ['紫徽大帝诞', DUO_JI], ['华佗神医先师诞', DUO_JI]],
  '4-20': [['眼光圣母诞', '犯者失明']],
  '4-28': [['神农先帝诞', DUO_JI]],
  '5-1': [['南极长生大帝诞', DUO_JI]],
  '5-5': [['地腊', XUE_LU], ['五帝校定生人官爵', XUE_LU]],
  '5-11': [['天下都城隍诞', DUO_JI]],
  '5-12': [['炳灵公诞', DUO_JI]],
  '5-13': [['关圣降', XUE_LU]],
  '5-14': [['天地交泰', '犯者三年内夫妇俱亡']],
  '5-16': [['天地元气造化万物之辰', '犯者三年内夫妇俱亡']],
  '5-18': [['张天师诞', DUO_JI]],
  '5-22': [['孝娥神诞', DUO_JI]],
  '5-29': [['许威显王诞', DUO_JI]],
  '6-4': [['南赡部洲转大法轮', SUN_SHOU]],
  '6-6': [['崔府君诞', DUO_JI]],
  '6-10': [['金粟如来诞', DUO_JI]],
  '6-13': [['井泉龙王诞', '犯者得病']],
  '6-15': [['灵官王天君诞', DUO_JI]],
  '6-19': [['观世音菩萨成道', DUO_JI]],
  '6-23': [['南方火神诞', '犯者遭回禄']],
  '6-24': [['雷祖诞', DUO_JI], ['关帝诞', XUE_LU]],
  '6-26': [['二郎真君诞', DUO_JI]],
  '7-5': [['中会日', SUN_SHOU]],
  '7-7': [['道德腊', XUE_LU], ['五帝校生人善恶', XUE_LU], ['魁星诞', XUE_LU]],
  '7-12': [['长真谭真人成道', DUO_JI]],
  '7-13': [['大势至菩萨诞', JIAN_SHOU]],
  '7-16': [['张真君诞', DUO_JI]],
  '7-18': [['西王母诞', DUO_JI]],
  '7-19': [['太岁诞', DUO_JI]],
  '7-23': [['诸葛武侯诞', DUO_JI]],
  '7-22': [['增福财神诞', XUE_LU]],
  '7-30': [['地藏王菩萨诞', DUO_JI]],
  '8-1': [['许真君诞', DUO_JI]],
  '8-3': [['北斗诞', XUE_LU], ['司命灶君诞', '犯者遭回禄']],
  '8-5': [['雷声大帝诞', DUO_JI]],
  '8-10': [['北斗大帝诞', DUO_JI]],
  '8-12': [['西方五道诞', DUO_JI]],
  '8-15': [['太阴朝元', '犯者暴亡']],
  '8-16': [['天曹掠刷真君降', '犯者贫夭']],
  '8-18': [['天人兴福之辰', '宜斋戒，存想吉事']],
  '8-23': [['汉恒候张显王诞', DUO_JI]],
  '8-24': [['灶君夫人诞', DUO_JI]],
  '8-27': [['至圣先师孔子诞', XUE_LU]],
  '9-1': [['南斗诞', XUE_LU], ['北斗九星降世', DUO_JI, '此九日俱宜斋戒']],
  '9-3': [['五瘟神诞', DUO_JI]],
  '9-9': [['斗母诞', XUE_LU], ['酆都大帝诞', DUO_JI], ['玄天上帝飞升', DUO_JI]],
  '9-13': [['孟婆尊神诞', DUO_JI]],
  '9-17': [['金龙四大王诞', '犯者遭水厄']],
  '9-28': [['五显灵官马元帅诞', DUO_JI]],
  '9-19': [['观世音菩萨出家', DUO_JI]],
  '9-30': [['药师琉璃光佛诞', '犯者危疾']],
  '10-1': [['民岁腊', DUO_JI], ['东皇大帝诞', DUO_JI]],
  '10-3': [['三茅诞', DUO_JI]],
  '10-5': [['达摩祖师诞', DUO_JI], ['下会日', SUN_SHOU]],
  '10-6': [['天曹考察', DUO_JI]],
  '10-8': [['佛涅槃日', '大忌色欲']],
  '10-10': [['四天王降', '犯者一年内死']],
  '10-18': [['地母娘娘诞', DUO_JI]],
  '10-20': [['虚靖天师诞', DUO_JI]],
  '10-27': [['北极紫徽大帝降', DUO_JI]],
  '11-6': [['西岳大帝诞', DUO_JI]],
  '11-9': [['湘子韩祖诞', DUO_JI]],
  '11-11': [['太乙救苦天尊诞', DUO_JI]],
  '11-17': [['阿弥陀佛诞', DUO_JI]],
  '11-19': [['太阳日宫诞', '犯者得奇祸']],
  '11-23': [['张仙诞', '犯者绝嗣']],
  '11-25': [['掠刷大夫降', '犯者遭大凶']],
  '11-26': [['北方五道诞', DUO_JI]],
  '12-8': [['王侯腊', DUO_JI], ['释迦如来成佛之辰', DUO_JI]],
  '12-12': [['太素三元君朝真', DUO_JI]],
  '12-16': [['南岳大帝诞', DUO_JI]],
  '12-20': [['天地交道', '犯者促寿']],
  '12-21': [['天猷上帝诞', DUO_JI]],
  '12-23': [['五岳神降', DUO_JI]],
  '12-24': [['司今朝天奏人善恶', '犯者得大祸']],
  '12-25': [['三清玉帝同降，考察善恶', '犯者得奇祸']],
  '12-29': [['华严菩萨诞', DUO_JI]],
  '12-30': [['诸神下降，察访善恶', '犯者男女俱亡']],
};

// The three Yuan days list their entries in the order the fasting calendars give them.
const EXPLICIT: Readonly<Record<string, readonly Entry[]>> = {
  '1-15': [SAN_YUAN, ['上元神会', DUO_JI], ['月望', DUO_JI], SI_TIAN_WANG],
  '7-15': [['月望', DUO_JI], SAN_YUAN, ['地官校籍', DUO_JI], SI_TIAN_WANG],
  '10-15': [SAN_YUAN, ['下元水府校籍', DUO_JI], ['月望', DUO_JI], SI_TIAN_WANG],
};

const make = ([name, result, remark]: Entry, everyMonth: boolean): BuddhistFestival =>
  new BuddhistFestival(name, result, everyMonth, remark ?? '');

function buildFestivalTable(): Record<string, BuddhistFestival[]> {
  const table: Record<string, BuddhistFestival[]> = {};
  for (let m = 1; m <= 12; m++) {
    for (let d = 1; d <= 30; d++) {
      const key = `${m}-${d}`;
      const explicit = EXPLICIT[key];
      if (explicit) {
        table[key] = explicit.map((e) => make(e, e === SI_TIAN_WANG || e[0] === '月望'));
        continue;
      }
      const list: BuddhistFestival[] = SAN_YUAN_EVE_DAYS.includes(key) ? [make(SAN_YUAN, false)] : [];
      list.push(...(SPECIFIC[key] ?? []).map((e) => make(e, false)));
      if (BEI_DOU_DAYS.includes(key)) list.push(make(BEI_DOU, false));
      for (const [days, entry] of MONTHLY) if (days.includes(d)) list.push(make(entry, true));
      if (d === 30 && m <= 11) list.push(make(SI_MING, false));
      if (d === 28) list.push(make(REN_SHEN, true));
      if (JIU_DU_DAYS.includes(key)) list.push(make(JIU_DU, false));
      if (TIAN_DI_CANG_DAYS.includes(key)) list.push(make(TIAN_DI_CANG, false));
      if (LEI_ZHAI_DAYS.includes(key)) list.push(make(LEI_ZHAI, false));
      if (SI_TIAN_WANG_DAYS.includes(d)) list.push(make(SI_TIAN_WANG, true));
      if (YANG_GONG_DAYS.includes(key)) list.push(make(YANG_GONG, false));
      if (list.length > 0) table[key] = list;
    }
  }
  return table;
}

export const FESTIVAL: Readonly<Record<string, readonly BuddhistFestival[]>> = buildFestivalTable();

export const OTHER_FESTIVAL: Readonly<Record<string, readonly string[]>> = {
  '1-1': ['弥勒菩萨圣诞'], '1-6': ['定光佛圣诞'], '2-8': ['释迦牟尼佛出家'], '2-15': ['释迦牟尼佛涅槃'],
  '2-19': ['观世音菩萨圣诞'], '2-21': ['普贤菩萨圣诞'], '3-16': ['准提菩萨圣诞'], '4-4': ['文殊菩萨圣诞'],
  '4-8': ['释迦牟尼佛圣诞'], '4-15': ['佛吉祥日'], '4-28': ['药王菩萨圣诞'], '5-13': ['伽蓝菩萨圣诞'],
  '6-3': ['韦驮菩萨圣诞'], '6-19': ['观音菩萨成道'], '7-13': ['大势至菩萨圣诞'], '7-15': ['佛欢喜日'],
  '7-24': ['龙树菩萨圣诞'], '7-30': ['地藏菩萨圣诞'], '8-15': ['月光菩萨圣诞'], '8-22': ['燃灯佛圣诞'],
  '9-9': ['摩利支天菩萨圣诞'], '9-19': ['观世音菩萨出家'], '9-30': ['药师琉璃光佛圣诞'], '10-5': ['达摩祖师圣诞'],
  '10-20': ['文殊菩萨出家'], '11-17': ['阿弥陀佛圣诞'], '11-19': ['日光菩萨圣诞'], '12-8': ['释迦牟尼佛成道'],
  '12-23': ['监斋菩萨圣诞'], '12-29': ['华严菩萨圣诞'],
};

export const DAY_ZHAI_GUAN_YIN: readonly string[] = [
  '1-8', '2-7', '2-9', '2-19', '3-3', '3-6', '3-13', '4-22', '5-3', '5-17', '6-16', '6-18', '6-19', '6-23', '7-13',
  '8-16', '9-19', '9-23', '10-2', '11-19', '11-24', '12-25',
];

export class BuddhistDate {
  private readonly key: string;

  private constructor(private readonly lunar: Lunar) {
    this.key = `${lunar.getMonth()}-${lunar.getDay()}`;
  }

  static fromLunar(lunar: Lunar): BuddhistDate {
    return new BuddhistDate(lunar);
  }

  /** Counted from the Buddha's passing; the year turns at the lunar new year. */
  getYear(): number {
    const solarYear = this.lunar.getSolar().getYear();
    let y = solarYear - DEAD_YEAR;
    if (solarYear === this.lunar.getYear()) y++;
    return y;
  }

  getFestivals(): readonly BuddhistFestival[] {
    return FESTIVAL[this.key] ?? [];
  }

  getOtherFestivals(): readonly string[] {
    return OTHER_FESTIVAL[this.key] ?? [];
  }

  isMonthZhai(): boolean {
    const m = this.lunar.getMonth();
    return m === 1 || m === 5 || m === 9;
  }

  isDayZhaiShuoWang(): boolean {
    const d = this.lunar.getDay();
    return d === 1 || d === 15;
  }

  isDayZhaiTen(): boolean {
    return [1, 8, 14, 15, 18, 23, 24, 28, 29, 30].includes(this.lunar.getDay());
  }

  /** The six fast days; in a short month the 28th stands in for the missing 30th. */
  isDayZhaiSix(): boolean {
    const d = this.lunar.getDay();
    if ([8, 14, 15, 23, 29, 30].includes(d)) return true;
    return d === 28 && lunarMonthDays(this.lunar.getYear(), this.lunar.getMonth()) < 30;
  }

  isDayZhaiGuanYin(): boolean {
    return DAY_ZHAI_GUAN_YIN.includes(this.key);
  }

  isDayYangGong(): boolean {
    return this.getFestivals().some((f) => f.getName() === '杨公忌');
  }
}
