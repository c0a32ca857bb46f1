// The palm and face tool: a photo of a palm or a face picked in the system's
// file dialog after the user's consent, uploaded with an optional linked chart
// and a focus note, its AI reading asked for and followed by its progress,
// then read beside the photo; the readings of the module kept in the account.
// It runs on the Lingji record-tool frame, whose upload step and progress
// polling it uses.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  deleteBiometricRecords,
  generateBiometricReport,
  getBiometricProgress,
  getBiometricReport,
  listBiometricRecords,
  loadBiometricImage,
  uploadBiometricImage,
  type BiometricProgressData,
  type BiometricRecordData,
  type BiometricUploadInput,
} from '../../base/commands';
import { DESKTOP_HOST_REQUIRED } from '../../base/commands/errors';
import { ActionFailure } from '../../base/failures/ActionFailure';
import { LineIcon } from '../../base/icons/LineIcon';
import { withTextSymbols } from '../../base/icons/textSymbols';
import type { ChartRecord } from '../../base/records/chartRecord';
import { ReportDocument } from '../../reports/ReportDocument';
import { RecordToolFrame } from '../frame/RecordToolFrame';
import { toolStatusLabel } from '../frame/model';
import { useRecordTool, type RecordToolCommands } from '../frame/useRecordTool';
import { pickerOptions, recordListState, useProfileChoice } from '../people';
import { useSession } from '../../base/session/session';
import type { RecordToolViewProps } from '../viewProps';
import { ConsentDialog, GuideDialog } from './dialogs';
import {
  BIOMETRIC_NOTE_MAX_UNITS,
  BIOMETRIC_PAGE_SIZE,
  PHOTO_FAILURE_TEXTS,
  PHOTO_RULES_TEXT,
  PROGRESS_BAR_MIN,
  PROGRESS_MAX_POLLS,
  biometricTimeText,
  cutToUnits,
  dayTimestamp,
  elapsedSeconds,
  elapsedText,
  prepareNote,
  secondsLeft,
  type BiometricModule,
} from './model';
import palmGuide from './guides/palm.png';
import facialGuide from './guides/facial.png';
import './biometric.css';

export interface BiometricViewProps extends RecordToolViewProps {
  module: BiometricModule;
}

/** The module's packaged guide picture, drawn in the empty photo frame and behind an expired photo. */
export const GUIDE_PICTURES: Readonly<Record<BiometricModule, string>> = { palmistry: palmGuide, physiognomy: facialGuide };
const GLYPHS: Readonly<Record<BiometricModule, string>> = { palmistry: '掌', physiognomy: '相' };

/** The chart records a reading may be linked to: the account's, with a server id. */
export function linkableProfiles(records: readonly ChartRecord[], source: string): ChartRecord[] {
  if (source !== 'server') return [];
  return records.filter((r) => typeof r.serverId === 'number' && Number.isInteger(r.serverId) && r.serverId > 0);
}

/** The upload's input: consent given, the linked profile's server id and the prepared note when there are any. */
export function buildUploadInput(module: BiometricModule, profile: ChartRecord | null, note: string): BiometricUploadInput {
  const input: BiometricUploadInput = { aiConsent: true, module };
  if (profile !== null && profile.serverId !== null) input.baziId = profile.serverId;
  const prepared = prepareNote(note);
  if (prepared !== null) input.userMessage = prepared;
  return input;
}

/** The texts the history search looks in, kept apart so a search never spans two of them. */
export function biometricSearchText(record: BiometricRecordData, module: BiometricModule): string {
  return [record.baziSnapshot?.name, record.baziSnapshot?.bazi, record.userMessage, String(record.id), module]
    .filter((f): f is string => typeof f === 'string' && f !== '')
    .join('\u0000');
}

/** The record as a progress answer leaves it. */
export function applyProgress(record: BiometricRecordData, answer: BiometricProgressData): BiometricRecordData {
  return {
    ...record,
    status: answer.status,
    endTime: answer.endTime ?? record.endTime,
    estimatedEndTime: answer.estimatedEndTime ?? record.estimatedEndTime,
    startTime: answer.startTime ?? record.startTime,
  };
}

function pillarsText(profile: ChartRecord): string {
  return profile.pillars
    .map((p) => `${p.stem}${p.branch}`)
    .filter((p) => p.trim() !== '')
    .join(' · ');
}

export function BiometricView(props: BiometricViewProps) {
  const { hasSession, requireSignIn } = useSession();
  const { module } = props;
  const { t } = useTranslation(['desktop', 'biometric', 'common']);
  const [photos, setPhotos] = useState<ReadonlyMap<number, string>>(new Map());
  const [note, setNote] = useState('');
  const [consentOpen, setConsentOpen] = useState(false);
  const [guideOpen, setGuideOpen] = useState(false);
  const [photoLoading, setPhotoLoading] = useState<number | null>(null);

  const profiles = useMemo(() => linkableProfiles(props.records, props.recordSource), [props.records, props.recordSource]);
  // No profile until the user links one; a link outlives redraws of the record list.
  const [choice, setChoice] = useProfileChoice(recordListState(hasSession, props), profiles, null);
  const profile = choice.record;
  const linked = profile?.id ?? '';
  const options = pickerOptions(profiles, [profile]);
  const chosen = useRef({ profile, note });
  chosen.current = { profile, note };

  const commands = useMemo<RecordToolCommands<BiometricRecordData, null>>(
    () => ({
      list: ({ lastId, locale, filters }) =>
        listBiometricRecords({
          module,
          limit: BIOMETRIC_PAGE_SIZE,
          lastId: lastId ?? undefined,
          locale,
          status: filters.status === 'all' ? undefined : String(filters.status),
          startDate: dayTimestamp(filters.startDate, false) ?? undefined,
          endDate: dayTimestamp(filters.endDate, true) ?? undefined,
        }),
      // A photo reading is never saved from a form: its record comes from the upload.
      save: () => Promise.reject(new Error('BIOMETRIC_UPLOAD_FAILED')),
      get: (id, locale) => getBiometricReport(module, id, locale),
      generate: (id, locale) => generateBiometricReport(module, id, locale),
      remove: (ids, locale) => deleteBiometricRecords(module, ids, locale),
    }),
    [module],
  );

  const upload = useCallback(
    async (locale: string) => {
      const input = buildUploadInput(module, chosen.current.profile, chosen.current.note);
      const answer = await uploadBiometricImage(input, locale);
      if (answer === undefined) throw new Error(DESKTOP_HOST_REQUIRED);
      if (answer.cancelled) return null;
      const record = answer.record;
      if (record === null) throw new Error('BIOMETRIC_UPLOAD_INVALID_RESPONSE');
      const preview = answer.previewDataUrl;
      if (preview !== null) setPhotos((held) => new Map(held).set(record.id, preview));
      return record;
    },
    [module],
  );

  // The search finds the tool's name where a row shows it for a reading without a profile.
  const searchText = useCallback((r: BiometricRecordData) => `${biometricSearchText(r, module)} ${t(`biometric:${module}.title`)}`, [module, t]);
  const tool = useRecordTool<BiometricRecordData, null>({
    tool: module,
    onNotify: props.onNotify,
    commands,
    build: () => ({ error: 'upload' }),
    dedupeKey: () => '',
    placeholder: (id, _input, createdAt) => placeholderRecord(id, createdAt),
    searchText,
    upload,
    onGenerate: (r) => (r.startTime ? r : { ...r, startTime: new Date().toISOString() }),
    onDeleted: (ids) =>
      setPhotos((held) => {
        const next = new Map(held);
        for (const id of ids) next.delete(id);
        return next;
      }),
    failureTexts: PHOTO_FAILURE_TEXTS,
    progress: {
      ask: (id, locale) => getBiometricProgress(module, id, locale),
      apply: applyProgress,
      maxPolls: PROGRESS_MAX_POLLS,
    },
  });
  const { locale } = tool;
  const open = tool.openRecord;
  const busy = tool.busy;
  const time = (value: string | null | undefined) => biometricTimeText(value, locale);
  const statusText = (status: number) => t(`biometric:status.${toolStatusLabel(module, status)}`);
  const title = t(`biometric:${module}.title`);
  const guide = GUIDE_PICTURES[module];
  const glyph = GLYPHS[module];

  // A photo is bound to the profile chosen when it was uploaded: another
  // choice starts the upload pane afresh.
  const toolRef = useRef(tool);
  toolRef.current = tool;
  useEffect(() => {
    toolRef.current.clearUploaded();
    toolRef.current.setError('');
    setNote('');
  }, [linked]);

  // The photo of the record the result shows, once; a photo the server no
  // longer keeps marks the record as having none.
  const asked = useRef(new Set<number>());
  const heldIds = photos;
  useEffect(() => {
    if (open === null || !open.hasImage || heldIds.has(open.id) || asked.current.has(open.id)) return;
    const record = open;
    asked.current.add(record.id);
    setPhotoLoading(record.id);
    toolRef.current.runAside('image', async () => {
      try {
        const answer = await loadBiometricImage(module, record.id, locale);
        if (answer === undefined) return;
        const dataUrl = answer.dataUrl;
        if (dataUrl !== null) {
          setPhotos((held) => new Map(held).set(record.id, dataUrl));
        } else if (answer.expired) {
          const current = toolRef.current.records.find((r) => r.id === record.id) ?? record;
          toolRef.current.update({ ...current, hasImage: false, imageDeletedAt: current.imageDeletedAt ?? new Date().toISOString() });
        }
      } catch {
        // A photo that does not load leaves the guide picture in its place; it
        // is asked for again when the record is opened anew.
        asked.current.delete(record.id);
      } finally {
        setPhotoLoading((id) => (id === record.id ? null : id));
      }
    });
    // Asked again when the record or its photo flag changes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open?.id, open?.hasImage, module, locale]);

  const uploadedPhoto = tool.uploaded === null ? undefined : photos.get(tool.uploaded.id);
  const pick = () => {
    if (!hasSession) {
      requireSignIn();
      return;
    }
    setConsentOpen(true);
  };

  const compose = (
    <>
      <div className="lingji-intro biometric-intro">
        <span className="lingji-tool-glyph" aria-hidden="true">
          {glyph}
        </span>
        <div>
          <small>{t(`biometric:${module}.aiVersion`)}</small>
          <h2>{title}</h2>
          <p>{t(`biometric:${module}.intro`)}</p>
          <ul className="biometric-tags">
            <li>{t('biometric:tags.privacy')}</li>
            <li>{t('biometric:tags.ai')}</li>
            <li>{t('biometric:tags.bazi')}</li>
          </ul>
        </div>
      </div>
      <section className="lingji-card-section biometric-photo-card">
        <header>
          <span className="lingji-step">01</span>
          <div>
            <h3>{t('biometric:guide.upload')}</h3>
            <p>{t(module === 'palmistry' ? 'lingji.biometric.uploadHintPalm' : 'lingji.biometric.uploadHintFace')}</p>
          </div>
        </header>
        <div className="biometric-frame" data-empty={uploadedPhoto === undefined ? 'true' : undefined}>
          {uploadedPhoto !== undefined ? (
            <img className="biometric-photo" src={uploadedPhoto} alt={t('biometric:guide.upload')} />
          ) : (
            <img className="biometric-guide-picture" src={guide} alt="" />
          )}
          {busy === 'upload' && (
            <div className="biometric-overlay" role="status">
              <span className="lingji-spinner" aria-hidden="true" />
              <span>{t('biometric:upload.uploading')}</span>
            </div>
          )}
          {tool.uploaded !== null && <span className="biometric-badge">{`#${tool.uploaded.id}`}</span>}
        </div>
        <div className="biometric-picker">
          <button type="button" className="primary biometric-pick" disabled={busy !== ''} onClick={pick}>
            <LineIcon name="download" size={15} />
            <span>{tool.uploaded !== null ? t('biometric:upload.reselect') : t('lingji.biometric.nativePicker')}</span>
          </button>
          <small>{PHOTO_RULES_TEXT}</small>
        </div>
        <ActionFailure className="lingji-error biometric-upload-error" text={tool.uploadError} />
      </section>
      <section className="lingji-card-section">
        <header>
          <span className="lingji-step">02</span>
          <div>
            <h3>{t('biometric:bazi.title')}</h3>
            <p>{t('biometric:bazi.placeholder')}</p>
          </div>
        </header>
        <label className="lingji-field">
          <span>{t('biometric:bazi.selectButton')}</span>
          <select
            className="biometric-profile-select"
            value={linked}
            onChange={(e) => setChoice({ record: options.find((p) => p.id === e.target.value) ?? null, picked: true })}
          >
            <option value="">{t('lingji.biometric.unlinked')}</option>
            {options.map((p) => (
              <option key={p.id} value={p.id}>{`${p.name} · ${p.birthDate}`}</option>
            ))}
          </select>
        </label>
        {profile !== null && (
          <div className="lingji-profile-card biometric-profile">
            <span className="lingji-person-sign" aria-hidden="true">
              {[...profile.name][0] ?? '?'}
            </span>
            <div>
              <strong>{profile.name}</strong>
              <span>{pillarsText(profile) || '—'}</span>
            </div>
            <span className="lingji-badge">{profile.isDefault ? t('lingji.biometric.selfProfile') : profile.relation || '—'}</span>
          </div>
        )}
      </section>
      <section className="lingji-card-section">
        <header>
          <span className="lingji-step">03</span>
          <div>
            <h3>{t('lingji.biometric.optionalContext')}</h3>
            <p>{t('lingji.biometric.contextHint')}</p>
          </div>
          <span className="lingji-counter">{`${note.length} / ${BIOMETRIC_NOTE_MAX_UNITS}`}</span>
        </header>
        <textarea
          rows={3}
          className="biometric-note"
          aria-label={t('lingji.biometric.optionalContext')}
          maxLength={BIOMETRIC_NOTE_MAX_UNITS}
          placeholder={t('lingji.biometric.messagePlaceholder')}
          value={note}
          onChange={(e) => setNote(cutToUnits(e.target.value, BIOMETRIC_NOTE_MAX_UNITS))}
        />
      </section>
      <section className="lingji-card-section biometric-privacy">
        <h3>
          <LineIcon name="check" size={14} />
          <span>{t('lingji.biometric.privacyTitle')}</span>
        </h3>
        <p>{withTextSymbols(t('biometric:upload.privacy'))}</p>
      </section>
    </>
  );

  const composeActions = (
    <button
      type="button"
      className="primary biometric-generate"
      disabled={tool.uploaded === null || busy !== ''}
      onClick={() => {
        if (tool.uploaded !== null) tool.generate(tool.uploaded);
      }}
    >
      <LineIcon name="sparkles" size={15} />
      <span>{t('biometric:generate.button')}</span>
    </button>
  );

  const sourceCard = (r: BiometricRecordData) => {
    const held = photos.get(r.id);
    const expired = held === undefined && (!r.hasImage || r.imageDeletedAt !== null);
    const seconds = elapsedSeconds(r.startTime, r.endTime, Date.now());
    return (
      <div className="biometric-source">
        <div className="biometric-frame" data-expired={expired ? 'true' : undefined}>
          {held !== undefined ? (
            <img className="biometric-photo" src={held} alt={t('biometric:guide.upload')} />
          ) : (
            <img className="biometric-guide-picture" src={guide} alt="" />
          )}
          {held !== undefined && r.status === 1 && <span className="biometric-scan" aria-hidden="true" />}
          {photoLoading === r.id && held === undefined && (
            <div className="biometric-overlay">
              <span className="lingji-spinner" aria-hidden="true" />
            </div>
          )}
          {expired && (
            <div className="biometric-overlay biometric-expired">
              <span>{t('biometric:upload.imageExpired')}</span>
            </div>
          )}
        </div>
        <dl className="biometric-facts">
          <div>
            <dt>{t('biometric:bazi.linkedHint')}</dt>
            <dd>{r.baziSnapshot?.name ?? t('lingji.biometric.unlinked')}</dd>
          </div>
          <div>
            <dt>{t('biometric:result.elapsed')}</dt>
            <dd>{elapsedText(seconds)}</dd>
          </div>
          <div>
            <dt>{t('lingji.biometric.createdAt')}</dt>
            <dd>{time(r.createdAt)}</dd>
          </div>
        </dl>
        <p className="biometric-privacy-line">{withTextSymbols(t('biometric:upload.privacy'))}</p>
      </div>
    );
  };

  const generatingBody = (r: BiometricRecordData) => (
    <>
      <span className="lingji-spinner" aria-hidden="true" />
      <h3>{t('biometric:generate.processing')}</h3>
      <div
        className="biometric-progress"
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(tool.progress)}
      >
        <span style={{ width: `${Math.max(PROGRESS_BAR_MIN, tool.progress)}%` }} />
      </div>
      <p>
        {r.estimatedEndTime
          ? t('lingji.dream.estimatedAt', { time: time(r.estimatedEndTime) })
          : t('biometric:generate.estimatedTime', { seconds: secondsLeft(tool.progress) })}
      </p>
    </>
  );

  return (
    <RecordToolFrame
      state={tool}
      onBack={props.onBack}
      onNotify={props.onNotify}
      glyph={glyph}
      description={t(`biometric:${module}.intro`)}
      headerAction={
        <button type="button" className="biometric-guide-button" onClick={() => setGuideOpen(true)}>
          <LineIcon name="academy" size={14} />
          <span>{t('lingji.biometric.guide')}</span>
        </button>
      }
      filterActions={
        <button type="button" className="biometric-apply" disabled={busy === 'history'} onClick={tool.reload}>
          {t('lingji.biometric.applyFilter')}
        </button>
      }
      row={(r) => (
        <>
          <strong>{`${r.baziSnapshot?.name ?? title} #${r.id}`}</strong>
          <small>{time(r.createdAt)}</small>
        </>
      )}
      compose={compose}
      composeActions={composeActions}
      composeReady={tool.uploaded !== null}
      onNewReading={() => {
        setChoice({ record: null, picked: false });
        setNote('');
      }}
      sourceCard={sourceCard}
      analysisGlyph={glyph}
      analysisEyebrow={t('lingji.biometric.reportEyebrow')}
      analysisTitle={() => t('biometric:result.reportTitle')}
      analysisMeta={(r) => <p className="biometric-report-meta">{`#${r.id} · ${statusText(r.status)}`}</p>}
      generatingBody={generatingBody}
      report={(r) =>
        r.narrativeMarkdown === undefined || r.narrativeMarkdown.trim() === '' ? null : (
          <ReportDocument content={r.narrativeMarkdown} reportType={module} />
        )
      }
      overlays={
        <>
          {consentOpen && (
            <ConsentDialog
              onCancel={() => setConsentOpen(false)}
              onAccept={() => {
                setConsentOpen(false);
                tool.upload();
              }}
            />
          )}
          {guideOpen && <GuideDialog module={module} onClose={() => setGuideOpen(false)} />}
        </>
      }
    />
  );
}

function placeholderRecord(id: number, createdAt: string): BiometricRecordData {
  return {
    baziId: null,
    baziSnapshot: null,
    createdAt,
    endTime: null,
    estimatedEndTime: null,
    hasImage: false,
    id,
    imageDeletedAt: null,
    language: null,
    startTime: null,
    status: 0,
    updatedAt: null,
    userMessage: null,
  };
}
