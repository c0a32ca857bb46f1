// The inspector's reading tab: what the local reference dictionary says of the
// inspected cell (a stem, a branch, a ten god, the hidden stems, the
// relations…) and of its pillar's place in the chart.
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import {
  analyzePillar,
  localizeElement,
  localizeGanZhi,
  localizeGrowthStage,
  localizeNayin,
  localizeRelation,
  localizeShenSha,
  localizeTenGod,
  type Language,
} from '../../engine/bazi';
import type { BaziChartRecord } from '../../engine/calendar';
import { DAY_MASTER, elementOf, type Element } from '../../engine/ganzhi';
import { SafeRichText } from '../../base';
import { ELEMENT_TEXT_COLOURS, type ChartColumn, type Inspection } from '../chartModel';
import {
  BRANCH_KEYS,
  CONTEXT_CATEGORIES,
  PLACEMENT_WORDS,
  POSITION_WORDS,
  STEM_KEYS,
  TEN_GOD_KEYS,
  passesScriptCheck,
  referenceText,
  splitContextList,
} from '../dictionary';
import type { DictionaryState } from './useInspector';

// Element names and pillars in the inspector are small text: the element's text ink.
const colour = (e: string) => ELEMENT_TEXT_COLOURS[e] ?? '#4b5563';

function ReferenceBlock({ text, language }: { text: string; language: string }) {
  const { t } = useTranslation('desktop');
  if (text === '') return <p className="bazi-reference-empty">{t('analysis.empty')}</p>;
  if (!passesScriptCheck(text, language)) return <p className="bazi-reference-empty">{t('analysis.translationPending')}</p>;
  return <SafeRichText className="bazi-reference" content={text} />;
}

function subjectOf(record: BaziChartRecord, inspection: Inspection | null): { pillar: ChartColumn | ReturnType<typeof placeholder>; position: number } {
  if (inspection?.pillar) return { pillar: inspection.pillar, position: inspection.pillarIndex ?? 2 };
  const day = record.pillars[2] ?? record.pillars[0];
  if (!day) return { pillar: placeholder(), position: 2 };
  return {
    pillar: { ...analyzePillar(day.stem, { ...day }, undefined, { bazi: record.bazi, pillarIndex: 3 }), displayGroup: 'natal', sourceIndex: 2 },
    position: 2,
  };
}

function placeholder() {
  return {
    ...analyzePillar('*', { stem: '*', branch: '*', element: '土' as Element, label: '日柱', tenGod: DAY_MASTER }),
    displayGroup: 'natal' as const,
    sourceIndex: 2,
  };
}

export function AnalysisTab(props: { record: BaziChartRecord; inspection: Inspection | null; language: Language; dictionary: DictionaryState }) {
  const { t, i18n } = useTranslation('desktop');
  const { record, inspection, language: lang } = props;
  const ref = (key: string | null) => (key === null ? '' : referenceText((k, o) => i18n.t(k, { ...o, lng: lang }), key));
  const { pillar, position } = subjectOf(record, inspection);
  const kind = inspection?.kind ?? 'stem';
  const stemKey = STEM_KEYS[pillar.stem];
  const branchKey = BRANCH_KEYS[pillar.branch];
  const god = (pillar as { tenGod?: string }).tenGod ?? '';
  const pillarText = localizeGanZhi(`${pillar.stem}${pillar.branch}`, lang);

  const heading = inspection ? inspection.label : t('analysis.dayPillarOverview', { name: record.name });
  const relations = kind === 'stemRelations' || kind === 'branchRelations';

  let meaning: { title: string; body: ReactNode } | null = null;
  let palace: ReactNode = null;
  if (props.dictionary === 'ready' || !['branch', 'tenGod', 'stem'].includes(kind)) {
    switch (kind) {
      case 'stemRelations':
      case 'branchRelations': {
        const list = inspection?.relations ?? [];
        meaning = {
          title: t('analysis.relationsTitle'),
          body: (
            <>
              {list.length ? (
                <ul>{list.map((r) => <li key={r}>{localizeRelation(r, lang)}</li>)}</ul>
              ) : (
                <p>{t('chart.relation.none')}</p>
              )}
              <p className="bazi-detail">{t('analysis.relationsDetail')}</p>
            </>
          ),
        };
        break;
      }
      case 'hidden':
        meaning = {
          title: t('analysis.hiddenTitle'),
          body: (
            <>
              <ul>
                {pillar.hiddenStems.map((h) => (
                  <li key={h.stem}>
                    <span style={{ color: colour(h.element) }}>{localizeGanZhi(h.stem, lang)}</span> {localizeElement(h.element, lang)} →{' '}
                    {localizeTenGod(h.tenGod, lang)}
                  </li>
                ))}
              </ul>
              <p className="bazi-detail">{t('analysis.hiddenDetail')}</p>
            </>
          ),
        };
        break;
      case 'growth':
      case 'selfSeat':
      case 'nayin': {
        const value = kind === 'growth' ? localizeGrowthStage(pillar.growth, lang) : kind === 'selfSeat' ? localizeGrowthStage(pillar.selfSeat, lang) : localizeNayin(pillar.nayin, lang);
        meaning = {
          title: t(`analysis.${kind}Title`),
          body: (
            <>
              <p>
                <strong>{value}</strong> · {pillarText}
              </p>
              <p className="bazi-detail">{t(`analysis.${kind}Detail`)}</p>
            </>
          ),
        };
        break;
      }
      case 'shenSha':
        meaning = {
          title: t('analysis.shenShaTitle'),
          body: (
            <>
              <p>{pillar.shenSha.length ? pillar.shenSha.map((s) => localizeShenSha(s, lang)).join(' · ') : t('analysis.noShenSha')}</p>
              <p className="bazi-detail">{t('analysis.shenShaDetail')}</p>
            </>
          ),
        };
        break;
      case 'branch':
        meaning = { title: t('analysis.branchMeaning'), body: <ReferenceBlock text={ref(branchKey ? `zhi_xiang.${branchKey}_xiang` : null)} language={lang} /> };
        break;
      case 'tenGod': {
        const value = inspection?.value ?? god;
        if (value === DAY_MASTER) {
          meaning = {
            title: t('analysis.dayMasterTitle'),
            body: (
              <>
                <p className="bazi-detail">{t('analysis.dayMasterDetail')}</p>
                <ReferenceBlock text={ref(stemKey ? `gan_xiang.${stemKey}_xiang` : null)} language={lang} />
              </>
            ),
          };
        } else {
          const godKey = TEN_GOD_KEYS[value];
          meaning = {
            title: t('analysis.tenGodMeaning', { label: localizeTenGod(value, lang) }),
            body: <ReferenceBlock text={ref(godKey ? `shishen_xiang.${godKey}` : null)} language={lang} />,
          };
          if (position >= 0 && position <= 3) {
            palace = (
              <div className="bazi-card" data-card="palace">
                <h3>{t('analysis.palaceMeaning', { pillar: t(`chart.pillar.${POSITION_WORDS[position]}`) })}</h3>
                <ReferenceBlock text={ref(godKey ? `shishen_gongwei.${godKey}.${PLACEMENT_WORDS[position]}` : null)} language={lang} />
              </div>
            );
          }
        }
        break;
      }
      default:
        meaning = { title: t('analysis.stemMeaning'), body: <ReferenceBlock text={ref(stemKey ? `gan_xiang.${stemKey}_xiang` : null)} language={lang} /> };
    }
  }

  const needsDictionary = props.dictionary !== 'ready';
  return (
    <div className="bazi-analysis">
      <p className="bazi-eyebrow">{t('analysis.eyebrow').toLocaleUpperCase(i18n.language)}</p>
      <h3 className="bazi-analysis-title">{heading}</h3>
      <p className="bazi-disclosure">{t('analysis.localDisclosure')}</p>
      {inspection ? null : (
        <div className="bazi-hint-card">
          <strong>{t('analysis.selectHintTitle')}</strong>
          <p>{t('analysis.selectHint')}</p>
        </div>
      )}
      {needsDictionary ? (
        <p className="bazi-dictionary-state" data-state={props.dictionary}>
          {t(props.dictionary === 'error' ? 'analysis.referenceLoadFailed' : 'analysis.referenceLoading')}
        </p>
      ) : null}
      {relations ? null : (
        <p className="bazi-facts">
          <span style={{ color: colour(elementOf(pillar.stem)) }}>{localizeGanZhi(pillar.stem, lang)}</span>
          <span style={{ color: colour(pillar.branchElement) }}>{localizeGanZhi(pillar.branch, lang)}</span>{' '}
          <span>{position === 2 ? t('chart.dayMaster') : localizeTenGod(god, lang)}</span>
        </p>
      )}
      {meaning ? (
        <div className="bazi-card" data-card="meaning">
          <h3>{meaning.title}</h3>
          {meaning.body}
        </div>
      ) : null}
      {palace}
      {!relations && position >= 0 && position <= 3 && !needsDictionary ? (
        <PillarContext pillar={pillar} position={position} language={lang} read={ref} />
      ) : null}
      <p className="bazi-closing">{t('analysis.traditionalReference')}</p>
    </div>
  );
}

function PillarContext(props: { pillar: { stem: string; branch: string; branchElement: string }; position: number; language: Language; read: (key: string) => string }) {
  const { t } = useTranslation('desktop');
  const p = POSITION_WORDS[props.position]!;
  const q = p[0]!.toUpperCase() + p.slice(1);
  return (
    <div className="bazi-card" data-card="context">
      <h3>
        {t('analysis.pillarContext')} · {t(`chart.pillar.${p}`)}{' '}
        <span style={{ color: colour(elementOf(props.pillar.stem)) }}>{localizeGanZhi(props.pillar.stem, props.language)}</span>
        <span style={{ color: colour(props.pillar.branchElement) }}>{localizeGanZhi(props.pillar.branch, props.language)}</span>
      </h3>
      {CONTEXT_CATEGORIES.map((k) => {
        const items = splitContextList(props.read(`siZhu.relation${q}V2.${k}`));
        if (items.length === 0) return null;
        return (
          <div key={k} className="bazi-context-category" data-category={k}>
            <h4>{props.read(`siZhu.category.${k}`)}</h4>
            <ul>{items.map((item) => <li key={item}>{item}</li>)}</ul>
          </div>
        );
      })}
      <p>
        <strong>{t('analysis.bodyProjection')}</strong> {props.read(`siZhu.${p}BodyExplain`)}
      </p>
      <p>
        <strong>{t('analysis.lifeStage')}</strong> {props.read(`siZhu.stage.${p}`)}
      </p>
    </div>
  );
}
