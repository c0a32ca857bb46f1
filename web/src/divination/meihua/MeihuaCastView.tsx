// The meihua cast on show: its facts, the five hexagram tabs, the body-use
// relations through the mutual and changed hexagrams, and the texts of the
// chosen hexagram.
import { useTranslation } from 'react-i18next';
import {
  BODY_USE_READING_KEYS,
  MEIHUA_RELATION_LABEL_KEYS,
  meihuaElementRelation,
  type LocalizedHexagram,
  type LocalizedTrigram,
  type MeihuaReading,
} from '../../engine/divination';
import { trigramsOfHexagram } from '../iching';
import { parseCastDateTime } from '../shared';
import { MEIHUA_TABS, METHOD_CODES, YAO_KEYS, type MeihuaForm, type MeihuaTab } from './model';

/** A small six-bar figure of a binary, top line first; decoration only. */
export function MeihuaMiniLines({ binary }: { binary: string }) {
  return (
    <span className="meihua-mini-lines" aria-hidden="true">
      {binary.split('').map((character, index) => (
        <span key={index} className={character === '1' ? 'is-yang' : 'is-yin'}>
          <i />
          <i />
        </span>
      ))}
    </span>
  );
}

export interface MeihuaCastViewProps {
  reading: MeihuaReading;
  form: MeihuaForm;
  language: string;
  tab: MeihuaTab;
  onTab: (tab: MeihuaTab) => void;
}

export function MeihuaCastView({ reading, form, language, tab, onTab }: MeihuaCastViewProps) {
  const { t } = useTranslation(['desktop', 'meihua', 'liuyao', 'common']);
  const elementText = (element: string) => t(`common:report.${element.toLowerCase()}`, { defaultValue: element });
  const relationText = (a: string, b: string) => t(MEIHUA_RELATION_LABEL_KEYS[meihuaElementRelation(a, b)]);
  const yaoText = (line: number) => t(`liuyao:yao.${YAO_KEYS[line - 1]}`);
  const shownDate = parseCastDateTime(form.dateTime, 'china') ?? new Date();
  const selected = MEIHUA_TABS.find((entry) => entry.id === tab) ?? MEIHUA_TABS[0]!;
  const hexagram: LocalizedHexagram = reading[selected.field];
  const { body, use } = reading;
  const trigramLine = (trigram: LocalizedTrigram) => ({ gua: trigram.name, wuxing: elementText(trigram.element) });
  const movingLineText = reading.base.lines[reading.movingLine - 1];

  const derived = (key: 'huGua' | 'bianGua', derivedHexagram: LocalizedHexagram) => {
    const trigrams = trigramsOfHexagram(derivedHexagram, language);
    const atBody = reading.bodyPosition === 'upper' ? trigrams.upper : trigrams.lower;
    const atUse = reading.bodyPosition === 'upper' ? trigrams.lower : trigrams.upper;
    return (
      <div className="meihua-derived" data-hexagram={key}>
        <h4>{t(`meihua:result.relations.${key}`, { hexagram: derivedHexagram.name })}</h4>
        <p>
          <span>{t('meihua:result.relations.tiGuaRelation')}</span>{' '}
          {`${elementText(body.element)} → ${elementText(atBody.element)} ${relationText(body.element, atBody.element)}`}
        </p>
        <p>
          <span>{t('meihua:result.relations.yongGuaRelation')}</span>{' '}
          {`${elementText(use.element)} → ${elementText(atUse.element)} ${relationText(use.element, atUse.element)}`}
        </p>
      </div>
    );
  };

  return (
    <div className="meihua-result">
      <dl className="meihua-facts">
        <div>
          <dt>{t('meihua:result.fields.category')}</dt>
          <dd>{form.category ? t(`meihua:category.${form.category}`) : '—'}</dd>
        </div>
        <div>
          <dt>{t('meihua:result.fields.method')}</dt>
          <dd>{t(`meihua:result.method.${METHOD_CODES[form.method]}`)}</dd>
        </div>
        <div>
          <dt>{t('meihua:result.fields.matter')}</dt>
          <dd>{form.matter}</dd>
        </div>
        <div>
          <dt>{t('meihua:result.fields.divinationTime')}</dt>
          <dd>{new Intl.DateTimeFormat(language, { dateStyle: 'medium', timeStyle: 'short' }).format(shownDate)}</dd>
        </div>
      </dl>

      <div className="meihua-tabs">
        {MEIHUA_TABS.map((entry) => {
          const shown = reading[entry.field];
          return (
            <button
              key={entry.id}
              type="button"
              className={entry.id === 'benGua' ? 'meihua-tab is-primary' : 'meihua-tab'}
              data-tab={entry.id}
              aria-pressed={entry.id === tab}
              onClick={() => onTab(entry.id)}
            >
              <small>{t(`meihua:result.hexagrams.${entry.id}`)}</small>
              <span className="meihua-tab-symbol">{shown.symbol}</span>
              <strong>{shown.name}</strong>
              <MeihuaMiniLines binary={shown.binary} />
              {entry.id === 'benGua' ? (
                <em>{t('workshop.meihua.bodyUseSummary', { body: body.name, use: use.name })}</em>
              ) : null}
            </button>
          );
        })}
      </div>

      <section className="meihua-relations">
        <header>
          <h3>{t('meihua:result.relations.benGua', { hexagram: reading.base.name })}</h3>
          <small>{t('meihua:result.sections.fiveElements')}</small>
        </header>
        <div className="meihua-base-trigrams">
          {(
            [
              ['upper', reading.upper],
              ['lower', reading.lower],
            ] as const
          ).map(([position, trigram]) => (
            <p key={position} data-position={position}>
              {t(`meihua:result.relations.${position}Gua`, trigramLine(trigram))}{' '}
              <span className="meihua-tag">
                {t(reading.bodyPosition === position ? 'meihua:result.texts.ti' : 'meihua:result.texts.yong')}
              </span>
            </p>
          ))}
        </div>
        {derived('huGua', reading.mutual)}
        {derived('bianGua', reading.changed)}
        <p className="meihua-body-use">
          <span>{t('meihua:result.relations.tiGua', trigramLine(body))}</span>
          <strong>{relationText(body.element, use.element)}</strong>
          <span>{t('meihua:result.relations.yongGua', trigramLine(use))}</span>
        </p>
      </section>

      <dl className="meihua-summary">
        <div>
          <dt>{t('meihua:result.hexagrams.tiGua')}</dt>
          <dd>{`${body.symbol} ${body.name}`}</dd>
        </div>
        <div>
          <dt>{t('meihua:result.hexagrams.yongGua')}</dt>
          <dd>{`${use.symbol} ${use.name}`}</dd>
        </div>
        <div>
          <dt>{t('meihua:basic.movingYao')}</dt>
          <dd>{yaoText(reading.movingLine)}</dd>
        </div>
      </dl>

      <section className="meihua-reading">
        <h3>{t('meihua:result.sections.fiveElements')}</h3>
        <p data-reading="five-elements">
          {t(`meihua:result.wuxingRelations.${BODY_USE_READING_KEYS[reading.relation] ?? 'unknown'}`)}
        </p>
        <h3>{`${t(`meihua:result.hexagrams.${selected.id}`)} · ${t('meihua:result.texts.guaci')}`}</h3>
        <p data-reading="judgement">{hexagram.judgement || hexagram.image || '—'}</p>
        {selected.id === 'benGua' ? (
          <p data-reading="moving-line">
            <strong>{t('meihua:result.texts.yaoText', { yao: reading.movingLine })}</strong>{' '}
            {movingLineText?.text || movingLineText?.plainText || '—'}
          </p>
        ) : null}
      </section>
    </div>
  );
}
