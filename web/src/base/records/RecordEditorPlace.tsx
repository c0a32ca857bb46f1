// The birthplace and calculation fields of the record editor: the zone, the
// place (typed or picked from the region picker), true solar time, daylight
// saving, an unknown hour, and the coordinates true solar time needs.
import { useTranslation } from 'react-i18next';
import { LineIcon } from '../icons/LineIcon';
import { LOCATION_MAX } from './chartRecord';
import type { RecordEditor } from './useRecordEditor';

export function RecordEditorPlace({ editor, field }: { editor: RecordEditor; field: (name: string) => string }) {
  const { t } = useTranslation('desktop');
  const { form, edit, calendar, saving, setPickerOpen } = editor;
  return (
    <>
    <div className="record-editor-row">
      <label className="record-editor-field" htmlFor={field('zone')}>
        <span>{t('editor.timezone')}</span>
        <input
          id={field('zone')}
          name="birthTimezone"
          type="text"
          required
          spellCheck={false}
          placeholder="Asia/Shanghai"
          value={form.birthTimezone}
          onChange={(e) => edit({ birthTimezone: e.target.value })}
        />
      </label>
      <div className="record-editor-field grow">
        <label htmlFor={field('place')}>{t('editor.birthLocation')}</label>
        <span className="record-editor-place">
          <input
            id={field('place')}
            name="birthLocation"
            type="text"
            maxLength={LOCATION_MAX}
            placeholder={t('editor.birthLocationPlaceholder')}
            value={form.birthLocation}
            onChange={(e) => edit({ birthLocation: e.target.value })}
          />
          <button type="button" className="secondary-button record-editor-region" disabled={saving} onClick={() => setPickerOpen(true)}>
            <LineIcon name="map" size={14} />
            {t('editor.selectRegion')}
          </button>
        </span>
      </div>
    </div>

    <fieldset className="record-editor-options">
      <legend>{t('editor.calculationOptions')}</legend>
      <label>
        <input
          type="checkbox"
          name="isSolarTime"
          checked={form.isSolarTime}
          onChange={(e) => edit(e.target.checked ? { isSolarTime: true, isDST: false } : { isSolarTime: false })}
        />
        <span>
          {t('editor.trueSolarTime')}
          <small>{t('editor.trueSolarTimeHint')}</small>
        </span>
      </label>
      <label>
        <input type="checkbox" name="isDST" checked={form.isDST} disabled={form.isSolarTime} onChange={(e) => edit({ isDST: e.target.checked })} />
        <span>
          {t('editor.dst')}
          <small>{t('editor.dstHint')}</small>
        </span>
      </label>
      <label>
        <input
          type="checkbox"
          name="isUnknownTime"
          checked={form.isUnknownTime}
          disabled={calendar === 'bazi'}
          onChange={(e) => edit({ isUnknownTime: e.target.checked })}
        />
        <span>
          {t('editor.unknownTime')}
          <small>{t('editor.unknownTimeHint')}</small>
        </span>
      </label>
    </fieldset>

    {form.isSolarTime ? (
      <div className="record-editor-row">
        <label className="record-editor-field" htmlFor={field('longitude')}>
          <span>{t('editor.longitude')}</span>
          <input
            id={field('longitude')}
            name="birthLongitude"
            type="number"
            required
            min={-180}
            max={180}
            step="any"
            value={form.birthLongitude}
            onChange={(e) => edit({ birthLongitude: e.target.value })}
          />
        </label>
        <label className="record-editor-field" htmlFor={field('latitude')}>
          <span>{t('editor.latitude')}</span>
          <input
            id={field('latitude')}
            name="birthLatitude"
            type="number"
            min={-90}
            max={90}
            step="any"
            value={form.birthLatitude}
            onChange={(e) => edit({ birthLatitude: e.target.value })}
          />
        </label>
        <small className="record-editor-hint wide">{t('editor.coordinatesHint')}</small>
      </div>
    ) : null}
    </>
  );
}
