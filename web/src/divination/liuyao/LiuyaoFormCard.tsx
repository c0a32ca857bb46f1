// The liuyao form card: method, coin guide, category, matter, casting time,
// the numbers or the six lines by hand, the cast button and the archive entry.
import type { LiuyaoLineKind, LiuyaoMethodId } from '../../engine/divination';
import { DIVINATION_CATEGORIES } from '../../engine/divination';
import { CastButton, DateTimeField, HistoryEntryButton, MatterField, MethodSwitch } from '../shared';
import { CoinGuideEntry } from './coinPreference';
import { MANUAL_KINDS, METHODS } from './liuyaoForm';
import type { LiuyaoToolState } from './useLiuyaoTool';

const METHOD_LABEL_KEYS: Record<LiuyaoMethodId, string> = {
  coin: 'liuyao:result.method.1',
  number: 'liuyao:result.method.2',
  manual: 'liuyao:result.method.3',
};
const YAO_KEYS = ['first', 'second', 'third', 'fourth', 'fifth', 'sixth'];
const NUMBER_LABEL_KEYS = ['liuyao:basic.lowerGuaNumber', 'liuyao:basic.upperGuaNumber', 'liuyao:basic.movingYaoNumber'];

export function LiuyaoFormCard({ tool }: { tool: LiuyaoToolState }) {
  const { tx, form, edit, coin, reveal, cloud } = tool;
  const { method, category, matter, dateTime, numbers, kinds } = form.values;
  return (
    <section className="liuyao-form" aria-labelledby="liuyao-form-title">
      <header>
        <p className="liuyao-eyebrow">{tx('workshop.mobileRules')}</p>
        <h2 id="liuyao-form-title">{tx('liuyao:title')}</h2>
      </header>
      <MethodSwitch
        active={method}
        methods={METHODS.map((id) => ({ id, label: tx(METHOD_LABEL_KEYS[id]) }))}
        onChange={(id: string) => {
          form.setMethod(id as LiuyaoMethodId);
          edit.clearingCast();
        }}
      />
      {method === 'coin' && <CoinGuideEntry coin={coin} />}
      <label className="workshop-field">
        <span className="workshop-field-label">{tx('liuyao:basic.category')}</span>
        <select
          value={category}
          onChange={(event) => {
            form.setCategory(event.target.value);
            edit.keepingCast();
          }}
        >
          <option value="">{tx('liuyao:basic.categoryEmpty')}</option>
          {DIVINATION_CATEGORIES.map((key) => (
            <option key={key} value={key}>
              {tx(`liuyao:category.${key}`)}
            </option>
          ))}
        </select>
      </label>
      <MatterField
        matter={matter}
        onChange={(text: string) => {
          form.setMatter(text);
          edit.keepingCast();
        }}
      />
      <DateTimeField
        value={dateTime}
        onChange={(text: string) => {
          form.setDateTime(text);
          edit.clearingCast();
        }}
      />
      {method === 'number' && (
        <div className="liuyao-numbers">
          {NUMBER_LABEL_KEYS.map((key, index) => (
            <label key={key} className="workshop-field">
              <span className="workshop-field-label">{tx(key)}</span>
              <input
                type="number"
                inputMode="numeric"
                min={1}
                max={999}
                step={1}
                value={numbers[index]}
                onChange={(event) => {
                  form.setNumber(index, event.target.value);
                  edit.clearingCast();
                }}
              />
            </label>
          ))}
        </div>
      )}
      {method === 'manual' && (
        <div className="liuyao-manual">
          {YAO_KEYS.map((key, index) => (
            <label key={key} className="workshop-field">
              <span className="workshop-field-label">{tx(`liuyao:yao.${key}`)}</span>
              <select
                value={kinds[index]}
                onChange={(event) => {
                  form.setKind(index, event.target.value as LiuyaoLineKind);
                  edit.clearingCast();
                }}
              >
                {MANUAL_KINDS.map((kind) => (
                  <option key={kind} value={kind}>
                    {tx(`workshop.yao.${kind}`)}
                  </option>
                ))}
              </select>
            </label>
          ))}
        </div>
      )}
      <CastButton busy={reveal.revealing} label={tx('liuyao:basic.startDivination')} onClick={tool.castNow} />
      <HistoryEntryButton {...cloud.historyEntry} />
    </section>
  );
}
