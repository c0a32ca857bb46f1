// The meihua form card: category, method, matter, casting time, the two
// numbers or the trigrams and moving line by hand, the cast button and the
// archive entry.
import { useTranslation } from 'react-i18next';
import { TRIGRAM_KEYS } from '../../engine/divination';
import { localizeTrigram } from '../iching';
import { CastButton, CategorySelect, DateTimeField, HistoryEntryButton, MatterField, MethodSwitch, SettingToggle } from '../shared';
import { METHOD_CODES, METHODS, YAO_KEYS, type MeihuaMethod } from './model';
import type { MeihuaToolState } from './useMeihuaTool';

export function MeihuaFormCard({ tool }: { tool: MeihuaToolState }) {
  const { t } = useTranslation(['desktop', 'meihua', 'liuyao', 'common']);
  const { form, change, language, reveal, cloud } = tool;
  const { numbers } = form;
  return (
    <section className="workshop-form-card" aria-labelledby="meihua-form-title">
      <header>
        <p className="workshop-eyebrow">{t('workshop.mobileRules')}</p>
        <h2 id="meihua-form-title">{t('meihua:title')}</h2>
      </header>
      <CategorySelect namespace="meihua" value={form.category} onChange={change.category} />
      <MethodSwitch<MeihuaMethod>
        active={form.method}
        methods={METHODS.map((id) => ({ id, label: t(`meihua:result.method.${METHOD_CODES[id]}`) }))}
        onChange={change.method}
      />
      <MatterField matter={form.matter} onChange={change.matter} />
      <DateTimeField value={form.dateTime} onChange={change.dateTime} />
      {form.method === 'number' ? (
        <>
          <div className="meihua-numbers">
            {(['number1', 'number2'] as const).map((key, index) => (
              <label key={key} className="workshop-field">
                <span className="workshop-field-label">{t(`meihua:basic.${key}`)}</span>
                <input
                  type="number"
                  min={1}
                  max={999}
                  value={numbers[index]}
                  onChange={(event) => {
                    const next: [string, string] = [numbers[0], numbers[1]];
                    next[index] = event.target.value;
                    change.numbers(next);
                  }}
                />
              </label>
            ))}
          </div>
          <SettingToggle checked={form.useTimeForYao} label={t('meihua:basic.useTimeForYao')} onChange={change.useTimeForYao} />
        </>
      ) : null}
      {form.method === 'manual' ? (
        <>
          {(
            [
              ['upperGua', form.upperGua, change.upperGua],
              ['lowerGua', form.lowerGua, change.lowerGua],
            ] as const
          ).map(([key, value, set]) => (
            <label key={key} className="workshop-field">
              <span className="workshop-field-label">{t(`meihua:basic.${key}`)}</span>
              <select value={value} onChange={(event) => set(event.target.value)}>
                {TRIGRAM_KEYS.map((trigram) => {
                  const shown = localizeTrigram(trigram, language);
                  return (
                    <option key={trigram} value={trigram}>
                      {`${shown.symbol} ${shown.name}`}
                    </option>
                  );
                })}
              </select>
            </label>
          ))}
          <label className="workshop-field">
            <span className="workshop-field-label">{t('meihua:basic.movingYao')}</span>
            <select value={form.movingYao} onChange={(event) => change.movingYao(Number(event.target.value))}>
              {YAO_KEYS.map((key, index) => (
                <option key={key} value={index + 1}>
                  {t(`liuyao:yao.${key}`)}
                </option>
              ))}
            </select>
          </label>
        </>
      ) : null}
      <CastButton busy={reveal.revealing} label={t('meihua:basic.startCourse')} onClick={tool.cast} />
      <HistoryEntryButton {...cloud.historyEntry} />
    </section>
  );
}
