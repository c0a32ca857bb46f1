// The small inputs of a divination tool's form card and its empty result
// card. They hold nothing beyond their props and take their colour from the
// active tool's `--tool-accent`.
import { useTranslation } from 'react-i18next';
import { DateField, LineIcon } from '../../base';
import { DIVINATION_CATEGORIES } from '../../engine/divination/liuyao';
import './divination.css';

export const MATTER_MAX_CHARS = 300;

export function MatterField({ matter, onChange }: { matter: string; onChange: (matter: string) => void }) {
  const { t } = useTranslation('desktop');
  return (
    <label className="workshop-field">
      <span className="workshop-field-label">{t('workshop.form.matter')}</span>
      <textarea
        rows={3}
        maxLength={MATTER_MAX_CHARS}
        value={matter}
        placeholder={t('workshop.form.matterPlaceholder')}
        onChange={(event) => onChange(event.target.value)}
      />
      <span className="workshop-field-count">{t('workshop.form.count', { count: matter.length })}</span>
    </label>
  );
}

export function DateTimeField({ value, onChange }: { value: string; onChange: (value: string) => void }) {
  const { t } = useTranslation('desktop');
  return (
    <label className="workshop-field">
      <span className="workshop-field-label">{t('workshop.form.dateTime')}</span>
      <DateField kind="datetime" value={value} onChange={onChange} />
    </label>
  );
}

export function CategorySelect({
  namespace,
  value,
  onChange,
}: {
  namespace: string;
  value: string;
  onChange: (value: string) => void;
}) {
  const { t } = useTranslation(namespace);
  return (
    <label className="workshop-field">
      <span className="workshop-field-label">{t('basic.category')}</span>
      <select value={value} onChange={(event) => onChange(event.target.value)}>
        <option value="">{t('basic.categoryEmpty')}</option>
        {DIVINATION_CATEGORIES.map((id) => (
          <option key={id} value={id}>
            {t(`category.${id}`)}
          </option>
        ))}
      </select>
    </label>
  );
}

export interface MethodOption<Id extends string | number> {
  id: Id;
  label: string;
}

export function MethodSwitch<Id extends string | number>({
  active,
  methods,
  onChange,
}: {
  active: Id;
  methods: readonly MethodOption<Id>[];
  onChange: (id: Id) => void;
}) {
  return (
    <div className="workshop-method-switch" role="group">
      {methods.map((method) => (
        <button
          key={String(method.id)}
          type="button"
          aria-pressed={method.id === active}
          className={method.id === active ? 'active' : undefined}
          onClick={() => onChange(method.id)}
        >
          {method.label}
        </button>
      ))}
    </div>
  );
}

export function SettingToggle({
  checked,
  label,
  description,
  onChange,
}: {
  checked: boolean;
  label: string;
  description?: string;
  onChange: (checked: boolean) => void;
}) {
  return (
    <label className="workshop-toggle">
      <input type="checkbox" checked={checked} onChange={(event) => onChange(event.target.checked)} />
      <span>
        <span className="workshop-toggle-label">{label}</span>
        {description ? <small>{description}</small> : null}
      </span>
    </label>
  );
}

export function CastButton({ busy = false, label, onClick }: { busy?: boolean; label: string; onClick: () => void }) {
  const { t } = useTranslation('desktop');
  return (
    <button type="button" className="workshop-cast-button" disabled={busy} onClick={onClick}>
      <LineIcon name="sparkles" size={17} />
      {busy ? t('workshop.form.calculating') : label}
    </button>
  );
}

export function EmptyState({ icon = 'sparkles' }: { icon?: string }) {
  const { t } = useTranslation('desktop');
  return (
    <div className="workshop-empty">
      <LineIcon name={icon} size={28} />
      <strong>{t('workshop.empty.title')}</strong>
      <p>{t('workshop.empty.description')}</p>
    </div>
  );
}
