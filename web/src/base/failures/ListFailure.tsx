// What a list shows, in its own place, when loading it failed: the feature's
// sentence with the failure's kind (or the server's own message), whether the
// list still shows what it held before, and a retry. Every list of the program
// draws its failed load with this, so a failure never reads as an empty list
// and looks the same wherever it happens.
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { failureMessage } from './failureMessage';
import { sessionFailure } from './sessionFailure';

export interface ListFailureProps {
  /** The failed load's rejection (undefined when it gave no answer). */
  failure: unknown;
  /** The feature's sentence in the window's language ("Could not load messages."). */
  sentence: string;
  onRetry: () => void;
  /** The list still shows what it held before the failed load. */
  kept?: boolean;
  /** A retry is on its way. */
  retrying?: boolean;
  /** The feature's own word for the retry; the failure rule's "Retry" by default. */
  retryLabel?: string;
  /** The list's own class beside `list-failure`, for placing it. */
  className?: string;
}

export function ListFailure({ failure, sentence, onRetry, kept = false, retrying = false, retryLabel, className }: ListFailureProps) {
  const { t, i18n } = useTranslation('desktop');
  const language = i18n.resolvedLanguage ?? i18n.language;
  // Told once per failure and language: the raw failure goes to the console with it.
  const line = useMemo(() => failureMessage(failure, sentence, { locale: language }), [failure, sentence, language]);
  // A lost session shows no user data: nothing is said to be kept.
  const keptShown = kept && sessionFailure(failure) !== 'signedOut';
  return (
    <div className={className ? `list-failure ${className}` : 'list-failure'} role="alert" data-state="failed" data-kept={keptShown ? 'true' : 'false'}>
      <p>
        <span className="list-failure-line">{line}</span>
        {keptShown ? <span className="list-failure-kept"> {t('failureRule.listKept')}</span> : null}
      </p>
      <button type="button" className="secondary-button list-failure-retry" disabled={retrying} onClick={onRetry}>
        {retryLabel ?? t('failureRule.retry')}
      </button>
    </div>
  );
}
