// The form of a new feedback ticket: its type, title, description, contact
// and screenshots.
import { LineIcon } from '../base/icons/LineIcon';
import { ActionFailure } from '../base/failures/ActionFailure';
import { StagedImages } from './FeedbackImages';
import { CONTACT_MAX, DESCRIPTION_MAX, FEEDBACK_TYPES, MAX_IMAGES, TITLE_MAX } from './rules';
import type { FeedbackCenterState } from './useFeedbackCenter';

export function FeedbackForm({ center }: { center: FeedbackCenterState }) {
  const { t, form, sending, uploading } = center;
  return (
    <form className="feedback-create" onSubmit={(event) => void center.submitTicket(event)} noValidate>
      <header className="feedback-create-header">
        <div>
          <span className="feedback-eyebrow">{t('feedbackDesktop.newTicket')}</span>
          <h3>{t('feedback:submitFeedback')}</h3>
        </div>
        <button type="button" className="dialog-close-x" aria-label={t('account.close')} title={t('account.close')} onClick={center.cancelForm}>
          ×
        </button>
      </header>
      <fieldset className="feedback-type-fieldset">
        <legend>{t('feedback:feedbackType')}</legend>
        <div className="feedback-type-grid">
          {FEEDBACK_TYPES.map((type) => (
            <button key={type} type="button" data-type={type} aria-pressed={form.type === type} onClick={() => form.setType(type)}>
              <strong>{t(`feedback:types.${type}`)}</strong>
              <small>{t(`feedback:typeDescriptions.${type}`)}</small>
            </button>
          ))}
        </div>
      </fieldset>
      <label className="feedback-field">
        <span className="feedback-field-head">
          <span>{t('feedback:feedbackTitle')}</span>
          <small>
            {form.title.length}/{TITLE_MAX}
          </small>
        </span>
        <input
          name="title"
          value={form.title}
          maxLength={TITLE_MAX}
          required
          placeholder={t('feedback:titlePlaceholder')}
          onChange={(event) => form.setTitle(event.target.value)}
        />
      </label>
      <label className="feedback-field">
        <span className="feedback-field-head">
          <span>{t('feedback:feedbackDescription')}</span>
          <small>
            {form.description.length}/{DESCRIPTION_MAX}
          </small>
        </span>
        <textarea
          name="description"
          rows={6}
          value={form.description}
          maxLength={DESCRIPTION_MAX}
          minLength={10}
          required
          placeholder={t('feedback:descriptionPlaceholder')}
          onChange={(event) => form.setDescription(event.target.value)}
        />
      </label>
      <label className="feedback-field">
        <span className="feedback-field-head">
          <span>{t('feedback:contact')}</span>
        </span>
        <input
          name="contact"
          type="email"
          value={form.contact}
          maxLength={CONTACT_MAX}
          placeholder={t('feedback:contactPlaceholder')}
          onChange={(event) => form.setContact(event.target.value)}
        />
        <small className="feedback-hint">{t('feedback:contactHint')}</small>
      </label>
      <div className="feedback-attachments">
        <span className="feedback-field-head">
          <span>{t('feedback:uploadImages')}</span>
        </span>
        <small className="feedback-hint">{t('feedback:uploadImagesTip')}</small>
        <div className="feedback-staged-list">
          <StagedImages images={form.images} onRemove={(handle) => center.removeImage('form', handle)} />
          <button
            type="button"
            className="feedback-add-image"
            aria-label={t('feedback:uploadImages')}
            title={t('feedback:uploadImages')}
            disabled={form.images.length >= MAX_IMAGES || sending || uploading}
            onClick={() => void center.addImage('form')}
          >
            <LineIcon name="plus" size={20} />
          </button>
        </div>
      </div>
      {/* What went wrong with the form, a picture or sending, above the buttons. */}
      <ActionFailure className="feedback-error" text={center.detailError} />
      <footer className="feedback-create-footer">
        <button type="button" className="secondary-button" onClick={center.cancelForm}>
          {t('feedbackDesktop.cancel')}
        </button>
        <button type="submit" className="primary-button" disabled={sending}>
          {sending ? t('feedbackDesktop.submitting') : t('feedback:submitFeedback')}
        </button>
      </footer>
    </form>
  );
}
