// The shape of the qimenText namespace: every language supplies exactly
// these keys (265 in all), so a missing or stray text fails the type check.
export const KEYING_STEMS = ['乙', '丙', '丁', '戊', '己', '庚', '辛', '壬', '癸'] as const;
export const QIMEN_PURPOSES = ['事业', '健康', '出行', '失物', '婚姻', '学业', '财运'] as const;
export const STAR_FEATURE_KEYS = ['天任', '天冲', '天心', '天柱', '天禽', '天芮', '天英', '天蓬', '天辅'] as const;
export const DOOR_KEYS = ['休门', '伤门', '开门', '惊门', '景门', '杜门', '死门', '生门'] as const;
export const SPIRIT_KEYS = ['九地', '九天', '值符', '六合', '玄武', '白虎', '腾蛇', '太阴'] as const;
export const BAND_KEYS = ['da_ji', 'da_xiong', 'ping', 'xiao_ji', 'xiao_xiong'] as const;
export const GEJU_NAME_KEYS = ['deshi', 'deshiWeiCi', 'fanyin', 'fuyin', 'jixing', 'rumu', 'wubuyu'] as const;
export const TEMPLATE_KEYS = [
  'kongWang', 'menLinGong', 'menPo', 'objGong', 'shenLinGong', 'subjMen', 'subjXing', 'xingRuGong', 'yiMa',
  'zongDuan_da_ji', 'zongDuan_da_xiong', 'zongDuan_ping', 'zongDuan_xiao_ji', 'zongDuan_xiao_xiong',
  'relBiHe', 'relKeChu', 'relKeRu', 'relShengChu', 'relShengRu', 'tianDiPan', 'tianDiPanKeYing', 'xingWithAlias',
  'sentenceJoin', 'gejuDeshi', 'gejuDeshiWeiCi', 'gejuFanyin', 'gejuFuyin', 'gejuJixing', 'gejuKeying', 'gejuRumu',
  'gejuWubuyu', 'sugBestGong', 'sugJiGe', 'sugXiongGe', 'sugYongShen', 'sugZhiFu', 'sugZhiShi', 'sugZhiShiSame',
  'gejuListJoin', 'sugYongShenNoPurpose',
] as const;

type TextsOf<K extends string> = Record<K, string>;

export interface QimenTextTable {
  gongAdvice: TextsOf<(typeof BAND_KEYS)[number]>;
  gongYi: TextsOf<'1' | '2' | '3' | '4' | '5' | '6' | '7' | '8' | '9'>;
  /** Heaven stem then earth stem, all 81 pairs of KEYING_STEMS. */
  keyingName: Record<string, string>;
  keyingExplain: Record<string, string>;
  keyingJiXiong: TextsOf<'ji' | 'ping' | 'xiong'>;
  menFeature: Record<string, string>;
  shenFeature: Record<string, string>;
  xingFeature: Record<string, string>;
  yongShenTip: Record<string, string>;
  purpose: Record<string, string>;
  gejuName: TextsOf<(typeof GEJU_NAME_KEYS)[number]>;
  tpl: TextsOf<(typeof TEMPLATE_KEYS)[number]>;
}
