// The dream tool: a dream written down, saved to the account, interpreted by
// the AI and read; the history of dreams kept in the account.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  deleteDreamRecords,
  generateDreamReport,
  getDreamReport,
  listDreamRecords,
  saveDreamRecord,
  type DreamRecordData,
  type DreamSaveInput,
} from '../../base/commands';
import { LineIcon } from '../../base/icons/LineIcon';
import { ReportDocument } from '../../reports/ReportDocument';
import { RecordToolFrame, StatusBadge } from '../frame/RecordToolFrame';
import { timeText } from '../frame/model';
import { useRecordTool, type RecordToolCommands } from '../frame/useRecordTool';
import { DREAM_MAX_LENGTH } from '../readingRules';
import { useSession } from '../../base/session/session';
import type { RecordToolViewProps } from '../viewProps';
import { buildDreamInput, dreamDedupeKey, dreamPlaceholder, dreamSearchText, dreamTextMessage } from './dream';

const COMMANDS: RecordToolCommands<DreamRecordData, DreamSaveInput> = {
  list: ({ lastId, locale }) => listDreamRecords({ lastId, locale }),
  save: saveDreamRecord,
  get: getDreamReport,
  generate: generateDreamReport,
  remove: deleteDreamRecords,
};

export type DreamViewProps = Pick<RecordToolViewProps, 'onBack' | 'onNotify'>;

export function DreamView(props: DreamViewProps) {
  const { hasSession } = useSession();
  const { t } = useTranslation(['desktop', 'jiemeng']);
  const [text, setText] = useState('');

  const tool = useRecordTool<DreamRecordData, DreamSaveInput>({
    tool: 'jiemeng',
    onNotify: props.onNotify,
    commands: COMMANDS,
    // Dated when it is saved, not when it was typed.
    build: () => buildDreamInput(text),
    dedupeKey: dreamDedupeKey,
    placeholder: dreamPlaceholder,
    searchText: dreamSearchText,
    onOpen: (record) => {
      setText(record.dreamContent);
      return dreamDedupeKey(record);
    },
  });
  const time = (value: string | null | undefined) => timeText(value, tool.locale);
  const fault = tool.formError === 'short' || tool.formError === 'long' || tool.formError === 'invalid' ? tool.formError : null;
  const message = fault === null ? null : dreamTextMessage(fault);

  const compose = (
    <>
      <div className="lingji-intro">
        <span className="lingji-tool-glyph" aria-hidden="true">
          梦
        </span>
        <div>
          <small>{t('lingji.dream.composeEyebrow')}</small>
          <h2>{t('lingji.dream.composeTitle')}</h2>
          <p>{t('lingji.dream.composeHint')}</p>
        </div>
      </div>
      <section className="lingji-card-section" data-invalid={message !== null ? 'true' : undefined}>
        <header>
          <span className="lingji-step">01</span>
          <div>
            <h3>{t('jiemeng:dreamContent')}</h3>
          </div>
          <span className="lingji-counter" data-over={text.length > DREAM_MAX_LENGTH ? 'true' : undefined}>
            {`${text.length} / ${DREAM_MAX_LENGTH}`}
          </span>
        </header>
        <textarea
          rows={6}
          aria-label={t('jiemeng:dreamContent')}
          maxLength={DREAM_MAX_LENGTH}
          placeholder={t('jiemeng:dreamPlaceholder')}
          // oxlint-disable-next-line jsx-a11y/no-autofocus -- the tool opens to write the dream
          autoFocus
          value={text}
          onChange={(e) => {
            setText(e.target.value);
            tool.setFormError('');
            tool.forgetSave();
          }}
        />
      </section>
    </>
  );

  const notice =
    message !== null ? (
      <p className="lingji-form-error" role="alert">
        <LineIcon name="more" size={14} />
        <span>{t(message.key, message.values)}</span>
      </p>
    ) : null;

  return (
    <RecordToolFrame
      state={tool}
      onBack={props.onBack}
      onNotify={props.onNotify}
      glyph={<LineIcon name="cloud" size={25} />}
      description={hasSession ? t('lingji.dream.description') : t('jiemeng:description')}
      row={(r) => (
        <>
          <strong>{r.dreamContent}</strong>
          <small>{time(r.createdAt)}</small>
        </>
      )}
      compose={compose}
      composeNotice={
        <>
          {notice}
          <p className="lingji-notice">
            <LineIcon name="cloud" size={15} />
            <span>{t('lingji.dream.syncTitle')}</span>
          </p>
        </>
      }
      composeReady
      onNewReading={() => setText('')}
      sourceCard={(r) => (
        <>
          <header>
            <span className="lingji-tool-glyph" aria-hidden="true">
              梦
            </span>
            <StatusBadge status={r.status} text={(label) => t(tool.keys.status(label))} />
          </header>
          <small>{t('lingji.dream.sourceDream')}</small>
          <blockquote className="lingji-dream-text">{r.dreamContent}</blockquote>
          <small className="lingji-source-time">
            <LineIcon name="calendar" size={13} />
            <span>{time(r.createdAt)}</span>
          </small>
        </>
      )}
      analysisEyebrow={t('lingji.dream.analysisEyebrow')}
      analysisTitle={() => t('jiemeng:result')}
      report={(r) => (r.answerContent == null ? null : <ReportDocument content={r.answerContent} reportType="jiemeng" />)}
    />
  );
}
