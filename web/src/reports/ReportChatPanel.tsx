// Follow-up questions about the report on screen. The conversation lives on the
// server; the panel only holds what it shows, starts closed for every report,
// and runs one command at a time.
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import {
  createReportChatSession,
  listReportChatMessages,
  sendReportChatMessage,
  type ReportChatMessageData,
  type ReportChatSessionData,
} from '../base/commands';
import { normalizeUiLocale } from '../base/i18n';
import { LineIcon } from '../base/icons/LineIcon';
import { SafeRichText } from '../base/richText/SafeRichText';
import { useBusyAction } from '../base/hooks/useBusyAction';
import { useMounted } from '../base/hooks/useMounted';
import { DESKTOP_HOST_REQUIRED } from '../base/commands/errors';
import { ActionFailure } from '../base/failures/ActionFailure';
import { ListFailure } from '../base/failures/ListFailure';
import { useEndLostSession, useFailureText } from '../base/failures/sessionFailure';
import './reportChat.css';

export interface ReportChatPanelProps {
  refId: number;
  refType: string;
  title: string;
}

/** The field takes no more than the command accepts. */
export const MAX_QUESTION_UNITS = 1000;

const SUGGESTIONS = ['ziweiDesktop.chatQuestion1', 'ziweiDesktop.chatQuestion2', 'ziweiDesktop.chatQuestion3'] as const;

export function ReportChatPanel({ refId, refType, title }: ReportChatPanelProps) {
  const { t, i18n } = useTranslation('desktop');
  const [session, setSession] = useState<ReportChatSessionData | null>(null);
  const [messages, setMessages] = useState<ReportChatMessageData[]>([]);
  const [question, setQuestion] = useState('');
  const [error, setError] = useState('');
  // Why the conversation could not be read: it shows in the messages' place
  // with a retry, never as a chat without messages.
  const [listFailure, setListFailure] = useState<{ reason: unknown } | null>(null);

  // Answers are applied only while the report they were asked for is still
  // the one on show, and never after the panel went away. Every change of
  // report counts, so an answer asked before a switch to another report and
  // back still belongs to the chat that was closed by the switch.
  const reportKey = `${refId}\u0000${refType}`;
  const currentKey = useRef(reportKey);
  const reportGeneration = useRef(0);
  const mounted = useMounted();
  const action = useBusyAction();
  const busy = action.busy;
  useEffect(() => {
    if (currentKey.current === reportKey) return;
    currentKey.current = reportKey;
    reportGeneration.current += 1;
    setSession(null);
    setMessages([]);
    setQuestion('');
    setError('');
    setListFailure(null);
  }, [reportKey]);

  const failureText = useFailureText();
  const endLostSession = useEndLostSession();
  const errorText = (failure: unknown, fallbackKey: string) => failureText(failure, t(fallbackKey));

  /**
   * Runs one command of the panel unless another is running; `work` and the
   * failure text are given whether the report asked about is still the one shown.
   */
  const runCommand = (work: (live: () => boolean) => Promise<void>, failureKey: string) => {
    const asked = reportGeneration.current;
    const live = () => mounted.current && reportGeneration.current === asked;
    return action.run(
      async () => {
        setError('');
        await work(live);
      },
      (failure) => {
        if (live()) setError(errorText(failure, failureKey));
      },
    );
  };
  const locale = () => normalizeUiLocale(i18n.language);

  const open = () =>
    runCommand(async (live) => {
      const opened = await createReportChatSession({ refId, refType, title, locale: locale() });
      if (!live()) return;
      if (opened === undefined) {
        setError(t('ziweiDesktop.desktopHostRequired'));
        return;
      }
      setSession(opened.session);
      await listMessages(opened.session.id, live);
    }, 'ziweiDesktop.chatLoadFailed');

  /** The conversation so far; a failure stays with the messages, the chat stays open. */
  const listMessages = async (sessionId: number, live: () => boolean) => {
    setListFailure(null);
    try {
      const listed = await listReportChatMessages(sessionId, locale());
      if (!live()) return;
      if (listed === undefined) throw new Error(DESKTOP_HOST_REQUIRED);
      setMessages(listed.items);
    } catch (reason) {
      if (!live()) return;
      endLostSession(reason);
      setListFailure({ reason });
    }
  };
  const retryList = () => {
    if (session !== null) void runCommand((live) => listMessages(session.id, live), 'ziweiDesktop.chatLoadFailed');
  };

  const send = async () => {
    const content = question.trim();
    if (session === null || content === '' || action.running()) return;
    await runCommand(async (live) => {
      const answer = await sendReportChatMessage({
        clientMsgId: crypto.randomUUID(),
        content,
        sessionId: session.id,
        locale: locale(),
      });
      if (!live()) return;
      if (answer === undefined) {
        setError(t('ziweiDesktop.desktopHostRequired'));
        return;
      }
      setMessages((shown) => [...shown, answer.userMessage, answer.assistantMessage]);
      setQuestion('');
    }, 'ziweiDesktop.chatSendFailed');
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== 'Enter' || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    void send();
  };

  return (
    <section className="ziwei-report-chat">
      <header>
        <span>
          <LineIcon name="messages" size={16} aria-hidden="true" />
        </span>
        <div>
          <h3>{t('ziweiDesktop.askAboutReport')}</h3>
          <p>{t('ziweiDesktop.askAboutReportDesc')}</p>
        </div>
      </header>
      {session === null ? (
        <button type="button" className="ziwei-chat-open" disabled={busy} onClick={() => void open()}>
          {t(busy ? 'ziweiDesktop.loading' : 'ziweiDesktop.startFollowUp')}
        </button>
      ) : (
        <>
          <div className="ziwei-chat-messages" aria-live="polite">
            {listFailure !== null ? (
              <ListFailure
                className="ziwei-chat-failure"
                failure={listFailure.reason}
                sentence={t('ziweiDesktop.chatLoadFailed')}
                kept={messages.length > 0}
                retrying={busy}
                onRetry={retryList}
              />
            ) : null}
            {listFailure !== null && messages.length === 0 ? null : messages.length === 0 ? (
              <div className="ziwei-chat-suggestions">
                {SUGGESTIONS.map((key) => (
                  <button key={key} type="button" onClick={() => setQuestion(t(key))}>
                    {t(key)}
                  </button>
                ))}
              </div>
            ) : (
              messages.map((message) => (
                <article key={message.id} className={message.role}>
                  <small>{t(message.role === 'assistant' ? 'ziweiDesktop.aiAssistant' : 'ziweiDesktop.you')}</small>
                  <SafeRichText content={message.content} />
                </article>
              ))
            )}
          </div>
          <div className="ziwei-chat-composer">
            <textarea
              aria-label={t('ziweiDesktop.chatPlaceholder')}
              placeholder={t('ziweiDesktop.chatPlaceholder')}
              maxLength={MAX_QUESTION_UNITS}
              value={question}
              onChange={(event) => setQuestion(event.target.value)}
              onKeyDown={onKeyDown}
            />
            <button type="button" disabled={question.trim() === '' || busy} onClick={() => void send()}>
              {busy ? '…' : t('ziweiDesktop.send')}
            </button>
          </div>
        </>
      )}
      <ActionFailure className="ziwei-inline-error" text={error} />
    </section>
  );
}

export default ReportChatPanel;
