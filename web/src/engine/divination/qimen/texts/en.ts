// qimenText, English: the reading composer's phrases.
import type { QimenTextTable } from './schema';

// heaven stem + earth stem | pattern name | explanation
const KEYING = `
乙乙|Ri Qi Fu Yin|Keep still and guard; unfavourable for calling on the eminent
乙丙|Qi Yi Shun Sui|With good stars, promotion in office; with bad stars, discord between spouses
乙丁|Qi Yi Xiang Zuo|Documents go well; all undertakings may proceed
乙戊|Li Yin Hai Yang|Favours quiet dealings and hidden matters, harms open ones
乙己|Ri Qi Ru Mu|Obscured by earth; with an ill gate the matter turns ill
乙庚|Ri Qi Bei Xing|Disputes over property; spouses keep private designs
乙辛|Qing Long Tao Zou|People leave and wealth is lost; servants abscond
乙壬|Ri Qi Tian Luo|Rank and order confused; lawsuits and quarrels
乙癸|Ri Qi Di Wang|Hiding one's tracks is wise; good for escaping trouble
丙乙|Ri Yue Bing Xing|Public plans and private deeds alike prosper
丙丙|Yue Qi Bei Shi|Pressing documents; losses and things mislaid
丙丁|Xing Qi Zhu Que|Good news in papers for the eminent; peace and ease for others
丙戊|Fei Niao Die Xue|Wood and fire nourish each other; every matter becomes clear
丙己|Huo Bei Ru Xing|Punishment for the detained; documents do not move
丙庚|Ying Ru Tai Bai|The household declines; theft and loss
丙辛|Yue Qi Xiang He|Plans succeed; the sick are not in danger
丙壬|Huo Ru Tian Wang|Unfavourable for the visitor; much dispute
丙癸|Yue Qi Di Wang|Hidden people spoil matters; misfortunes come often
丁乙|Yu Nü Sheng Qi|Promotion for officials; marriage and gain for ordinary people
丁丙|Xing Sui Yue Zhuan|Rapid promotion for the eminent; joy turning to sorrow for others
丁丁|Xing Qi Fu Yin|Documents arrive soon; all goes as wished
丁戊|Qing Long Zhuan Guang|Officials rise; ordinary people prosper
丁己|Huo Ru Gou Chen|Secret grudges and enmity; the matter involves a woman
丁庚|Xing Qi Shou Zu|Documents are held up; the traveller will return
丁辛|Zhu Que Ru Yu|Prisoners are released; officials lose their post
丁壬|Qi Yi Xiang He|Favour from above; lawsuits are judged fairly
丁癸|Zhu Que Tou Jiang|Quarrels over documents; news sinks without trace
戊乙|Qing Long He Hui|Good gate, good outcome; bad gate, bad outcome
戊丙|Qing Long Fan Shou|Great fortune, though without a good gate good matters turn bad
戊丁|Qing Long Yao Ming|Seeking favour or fame is exceptionally auspicious
戊戊|Qing Long Fu Yin|All affairs are blocked; quiet guarding is auspicious
戊己|Gui Ren Ru Yu|Unfavourable in public and private; keep to the old and wait
戊庚|Zhi Fu Fei Gong|Good matters turn sour; bad ones grow worse
戊辛|Qing Long Zhe Zu|With a good gate plans may proceed; with a bad gate, trouble and loss
戊壬|Qing Long Tian Lao|Nothing goes well, open or hidden; guard rather than act
戊癸|Qing Long Hua Gai|Good with a good gate; contrary with a bad gate
己乙|Di Hu Feng Xing|Plans are clouded; best to withdraw from view
己丙|Huo Bei Di Hu|Men are harmed by feuds; women are beset by gossip
己丁|Zhu Que Ru Mu|Lawsuits over papers: wronged at first, righted later
己戊|Quan Yu Qing Long|Good gate, wishes fulfilled; bad gate, effort wasted
己己|Di Hu Feng Gui|Grave for the sick; nothing goes as planned
己庚|Xing Ge Fan Ming|Whoever sues first loses; beware of hidden schemes
己辛|You Hun Ru Mu|Troubled by dark influences; the household is uneasy
己壬|Di Wang Gao Zhang|Deceit and illicit affairs; harm arises easily
己癸|Di Xing Xuan Wu|Grave illness, with the threat of prison and lawsuits
庚乙|Tai Bai Peng Xing|Retreat is lucky, advance unlucky; plans fail
庚丙|Tai Bai Ru Ying|Thieves will surely come; the host loses wealth
庚丁|Jin Wu Cang Jiao|A matter of private affection, with the risk of a lawsuit
庚戊|Zhi Fu Fu Gong|The noble star is pinned down; undertake nothing
庚己|Guan Fu Xing Ge|Lawsuits and penalties; punished and constrained
庚庚|Tai Bai Tong Gong|Official trouble and sudden mishap; brothers quarrel
庚辛|Bai Hu Gan Ge|Travel is unfavourable; carts break and horses fall
庚壬|Xiao Ge|Lost on a long journey; much change
庚癸|Fan Yin Da Ge|The traveller does not arrive; official matters drag on
辛乙|Bai Hu Chang Kuang|Ruin at home; injury on the road
辛丙|Gan He Bei Shi|A good gate can still succeed; a bad gate leads to lawsuits over money
辛丁|Yu Shen De Qi|Trade yields double profit; prisoners are pardoned
辛戊|Kun Long Bei Shang|Lawsuits and loss; lie low and keep to one's place
辛己|Ru Yu Zi Xing|Servants betray their master; grievances go unheard
辛庚|Bai Hu Chu Li|Blades cross; host and guest wound each other
辛辛|Fu Yin Tian Ting|Public duty abandoned for private gain; lawsuits bring guilt on oneself
辛壬|Xiong She Ru Yu|Two men contend over a woman; lawsuits without end
辛癸|Tian Lao Hua Gai|Sun and moon lose their light; caught in heaven's net
壬乙|Xiao She De Shi|Women are gentle and compliant; men prosper
壬丙|Shui She Ru Huo|Official trouble and confinement, one after another
壬丁|Gan He She Xing|Entangled by documents; the eminent are in haste
壬戊|Xiao She Hua Long|Men prosper; women bear children
壬己|Fan Yin She Xing|Lawsuits are lost; great trouble approaches
壬庚|Tai Bai Qin She|Fair judgement; right and wrong are made plain at once
壬辛|Teng She Xiang Chan|Even with a good gate there is no peace
壬壬|Tian Yu Zi Xing|Plans come to nothing; trouble arises from within
壬癸|You Nü Jian Yin|Scandal in the household, hard to dispel even with a good gate
癸乙|Hua Gai Feng Xing|Rank and salary for the eminent; peace for ordinary people
癸丙|Hua Gai Bei Shi|Unfavourable for high and low, pleasing only to superiors
癸丁|Teng She Yao Jiao|Lawsuits over documents; the fire is hard to escape
癸戊|Tian Yi He Hui|Marriage and gain; cooperation and investment go well
癸己|Hua Gai Di Hu|For men and women alike, news is blocked
癸庚|Tai Bai Ru Wang|Contending by force in lawsuits brings guilt on oneself
癸辛|Wang Gai Tian Lao|For illness or lawsuits, grave and hard to resolve
癸壬|Fu Jian Teng She|Marriage goes back and forth; later unions struggle to bear children
癸癸|Tian Wang Si Zhang|Travellers lose their companions; illness and lawsuits both harm
`;

const rows = KEYING.trim()
  .split('\n')
  .map((line) => line.split('|') as [string, string, string]);

const texts: QimenTextTable = {
  gongAdvice: {
    da_ji: "Use this palace's momentum to take the initiative.",
    da_xiong: 'This palace is perilous; avoid its direction and its affairs.',
    ping: 'This palace is ordinary; proceed step by step.',
    xiao_ji: 'Draw steady support from this palace.',
    xiao_xiong: 'This palace has obstacles; hold rather than advance.',
  },
  gongYi: {
    '1': 'Kan Palace rules Water: career, sources of income, flow and secrets.',
    '2': 'Kun Palace rules Earth: marriage, the mother, land and property, the public.',
    '3': 'Zhen Palace rules Wood: new ventures, action, the eldest son, disturbance.',
    '4': 'Xun Palace rules Wood: documents, women, reputation, travel.',
    '5': 'The Centre Palace is the pivot commanding the eight directions: the self and the core of the matter.',
    '6': 'Qian Palace rules Metal: the father, authority, office and rank, long journeys.',
    '7': 'Dui Palace rules Metal: speech and quarrels, communication, the youngest daughter, breakage.',
    '8': 'Gen Palace rules Earth: barriers, change, the youngest son, land.',
    '9': 'Li Palace rules Fire: reputation, documents, the eyes, brightness.',
  },
  keyingName: Object.fromEntries(rows.map(([pair, name]) => [pair, name])),
  keyingExplain: Object.fromEntries(rows.map(([pair, , explain]) => [pair, explain])),
  keyingJiXiong: { ji: 'Auspicious', ping: 'Neutral', xiong: 'Inauspicious' },
  menFeature: {
    休门: 'Auspicious gate: rest and calm; good for resting and visiting superiors',
    伤门: 'Inauspicious gate: injury and illness; good for hunting and collecting debts',
    开门: 'Auspicious gate: openness and expansion; good for starting a business and travel',
    惊门: 'Inauspicious gate: fright and quarrels; good for lawsuits and arrests',
    景门: 'Neutral gate (not among the three auspicious gates Open, Rest and Life): documents and brightness; good for exams and proposals',
    杜门: 'Inauspicious gate: blockage and concealment; good for hiding and defence',
    死门: 'Inauspicious gate: death and stagnation; good for mourning and settling matters',
    生门: 'Auspicious gate: growth, wealth and joy; good for seeking profit and opening a business',
  },
  shenFeature: {
    九地: 'Good deity: gentleness, stability and storage',
    九天: 'Good deity: lofty aims, fame and travel',
    值符: 'Noble deity: benefactors and blessings',
    六合: 'Good deity: harmony, marriage and mediation',
    玄武: 'Ill deity: theft, deceit and obscurity',
    白虎: 'Ill deity: injury on the road and conflict',
    腾蛇: 'Ill deity: false alarms, oddities and quarrels',
    太阴: 'Good deity: hidden help and secret plans',
  },
  xingFeature: {
    天任: 'Responsibility, solidity and land',
    天冲: 'Impact, change and speed',
    天心: 'Decision, medicine and resolve',
    天柱: 'Firmness, quarrels and loss',
    天禽: 'Star of the centre: the pivot and the core',
    天芮: 'Steadiness, loyalty and endurance; also illness',
    天英: 'Talent and distinction; also bloodshed',
    天蓬: 'Wisdom, eloquence and resourcefulness',
    天辅: 'Support, documents and assistance',
  },
  yongShenTip: {
    事业: 'For career, look at the palaces of the Open Gate and the Chief; an auspicious palace with a thriving gate brings smooth promotion.',
    健康: 'For illness, look at the palaces of Tian Xin (medicine) and the Life Gate (vitality); beware Tian Rui and the Death Gate.',
    出行: 'For travel, look at the palaces of the Open Gate and the Travel Horse; beware the Harm Gate and the Block Gate.',
    失物: 'For lost items and thieves, look at the palace of Xuan Wu; its direction is where the clues lie.',
    婚姻: 'For marriage, look at the palaces of Liu He and Yi (the marriage star); an auspicious gate in mutual generation means success.',
    学业: 'For study and exams, look at the palaces of Tian Fu (learning) and the View Gate (documents); good omens bring renown.',
    财运: 'For wealth, look at the palaces of the Life Gate and Wu (the wealth star); favour growth and strength, avoid void and tomb.',
  },
  purpose: {
    事业: 'Career',
    健康: 'Health',
    出行: 'Travel',
    失物: 'Lost Items',
    婚姻: 'Marriage',
    学业: 'Study',
    财运: 'Wealth',
  },
  gejuName: {
    deshi: 'San Qi De Shi',
    deshiWeiCi: 'San Qi De Shi',
    fanyin: 'Jiu Xing Fan Yin',
    fuyin: 'Jiu Xing Fu Yin',
    jixing: 'Liu Yi Ji Xing',
    rumu: 'San Qi Ru Mu',
    wubuyu: 'Wu Bu Yu Shi',
  },
  tpl: {
    kongWang: 'This palace is void: good and ill lose half their force, and its matters tend to come to nothing; favour the concrete over the hollow.',
    menLinGong: '{{name}} is in the palace: {{feature}}.',
    menPo: 'Gate oppression (the gate controls the palace): auspicious gates lose strength, inauspicious gates grow worse.',
    objGong: 'Palace',
    shenLinGong: '{{name}} is in the palace: {{feature}}.',
    subjMen: 'Gate',
    subjXing: 'Star',
    xingRuGong: '{{name}} enters the palace: {{feature}}.',
    yiMa: 'The Travel Horse is here: movement and change; favourable for travel and long journeys.',
    zongDuan_da_ji: 'Overall, this palace is very auspicious; take the initiative.',
    zongDuan_da_xiong: 'Overall, this palace is very inauspicious and full of obstacles; avoid its direction and its affairs.',
    zongDuan_ping: 'Overall, this palace is ordinary; proceed step by step and with care.',
    zongDuan_xiao_ji: 'Overall, this palace is mildly auspicious; advance steadily.',
    zongDuan_xiao_xiong: 'Overall, this palace is mildly inauspicious with many obstacles; hold rather than advance.',
    relBiHe: '{{s}} and {{o}} share one element, their energies flowing together.',
    relKeChu: '{{s}} controls {{o}}.',
    relKeRu: '{{o}} controls {{s}}, restrained and at a disadvantage.',
    relShengChu: '{{s}} generates {{o}}, draining its own strength.',
    relShengRu: '{{o}} generates {{s}}, receiving generation and strength.',
    tianDiPan: 'Heaven Plate {{tian}} over Earth Plate {{di}}.',
    tianDiPanKeYing: 'Heaven Plate {{tian}} over Earth Plate {{di}} forms "{{name}}" ({{jiXiong}}): {{explain}}.',
    xingWithAlias: '{{name}} ({{alias}})',
    sentenceJoin: ' ',
    gejuDeshi:
      '{{gongName}} Palace: wonder {{tian}} meets its envoy {{di}} on the Earth Plate ({{di}} is the instrument carried by the Chief of the current decade {{benXun}}); favourable for action, with help from benefactors.',
    gejuDeshiWeiCi:
      '{{gongName}} Palace: wonder {{tian}} meets its envoy {{di}} on the Earth Plate ({{di}} is the instrument carried by the Chief of the current decade {{benXun}}). Normally a minor flaw of "{{keyingName}}", with the Chief present it counts as auspicious and may be used to good effect.',
    gejuFanyin: 'All nine stars fall in their opposite palaces: reversals, upheaval and outcomes contrary to wishes; plans change often.',
    gejuFuyin: 'All nine stars rest in their home palaces: stillness, stagnation and old matters returning; guard rather than act.',
    gejuJixing: 'Instrument {{tian}} on the Heaven Plate meets a branch punishment in {{gongName}} Palace: injury, legal trouble and illness.',
    gejuKeying: '{{gongName}} Palace, Heaven Plate {{tian}} over Earth Plate {{di}}: {{explain}}',
    gejuRumu: 'Wonder {{tian}} enters its tomb in {{gongName}} Palace: neither good nor ill takes full effect; its matters lack strength, so keep still.',
    gejuWubuyu:
      'Hour stem {{timeGan}} controls day stem {{dayGan}}: an hour of the Five Misfortunes, like meeting the Seven Killings; undertakings often fail, so choose the moment with care.',
    sugBestGong: 'The most favourable palace lies in the {{dir}} ({{gongName}} Palace, {{jiXiongText}}); act towards this direction where you can.',
    sugJiGe: 'Auspicious formations in this chart: {{list}}; make use of their momentum.',
    sugXiongGe: 'Inauspicious formations in this chart: {{list}}; take special care in the matters they touch.',
    sugYongShen:
      '[Significator] For {{purpose}}, take {{name}} as the significator; it falls in the {{dir}} direction ({{gongName}} Palace), state {{jiXiongText}}. {{tip}}',
    sugZhiFu: '[Chief Star] The noble in charge falls in the {{dir}} direction ({{gongName}} Palace), a palace judged {{jiXiongText}}. {{advice}}',
    sugZhiShi: '[Chief Gate] The gate in charge falls in the {{dir}} direction ({{gongName}} Palace), a palace judged {{jiXiongText}}. {{advice}}',
    sugZhiShiSame: '[Chief Gate] The gate in charge falls in the same {{dir}} direction ({{gongName}} Palace), a palace judged {{jiXiongText}}.',
    gejuListJoin: ', ',
    sugYongShenNoPurpose: 'the question',
  },
};

export default texts;
