// The daily hexagram: one draw per local date, kept on this device, shown
// again on every visit that day; a signed-in user's account reading of it is
// added to the kept state.
import { useEffect, useMemo, useRef, useState } from 'react';
import { LineIcon, SafeRichText, failureMessage, useMounted } from '../../base';
import { sessionFailure } from '../../base/failures/sessionFailure';
import { useBusyAction } from '../../base/hooks/useBusyAction';
import { useSession } from '../../base/session/session';
import {
  getDailyHexagramAnalysis,
  getDailyHexagramState,
  saveDailyHexagramState,
  type DesktopDailyHexagramState,
} from '../../base/commands';
import { liuyaoCastTime } from '../../engine/divination/castTime';
import {
  dailyHexagramOfLines,
  dailyLinesToYinYangString,
  drawDailyLines,
  isDailyStateForToday,
  localDateKey,
} from './daily';
import { HexagramHero, HexagramReading } from './HexagramParts';
import { useYijingText, type TextFn } from './text';
import { useHexagramContent } from './useHexagramContent';

export interface DailyHexagramViewProps {
  onNotify: (text: string) => void;
}

const DRAW_PAUSE_MS = 920;

function hasAccountReading(state: DesktopDailyHexagramState, language: string): boolean {
  return state.accountLocale === language && !!state.accountInterpretation;
}

function validDate(text: string): Date | null {
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? null : date;
}

function stemBranchTitle(instant: Date, language: string): string | null {
  try {
    const time = liuyaoCastTime(instant);
    const hour = language === 'zh-Hant' ? '時' : '时';
    return `${time.yearGanzhi}年 ${time.monthGanzhi}月 ${time.dayGanzhi}日 ${time.hourGanzhi}${hour}`;
  } catch {
    return null;
  }
}

function resultHeading(state: DesktopDailyHexagramState, language: string, tx: TextFn): { title: string; subtitle: string } {
  const instant = validDate(state.startTime);
  const formatted = instant
    ? new Intl.DateTimeFormat(language, { dateStyle: 'full', timeStyle: 'short' }).format(instant)
    : state.dateKey;
  if (language === 'zh-Hans' || language === 'zh-Hant') {
    return { title: stemBranchTitle(instant ?? new Date(), language) ?? formatted, subtitle: formatted };
  }
  return { title: formatted, subtitle: tx('yijing.daily.savedHint') };
}

export function DailyHexagramView({ onNotify }: DailyHexagramViewProps) {
  const { tx, language } = useYijingText();
  const { hasSession, expireSession } = useSession();
  const [hydrating, setHydrating] = useState(true);
  const [state, setState] = useState<DesktopDailyHexagramState | null>(null);
  // One draw at a time: a second click while the lines are being drawn does nothing.
  const drawAction = useBusyAction();
  const drawing = drawAction.busy;
  const requestedReadings = useRef(new Set<string>());
  const notify = useRef(onNotify);
  notify.current = onNotify;
  const stateRef = useRef(state);
  stateRef.current = state;
  // Late answers of the account reading are dropped once the view is gone.
  const mounted = useMounted();

  useEffect(() => {
    let alive = true;
    getDailyHexagramState()
      .then((saved) => {
        if (alive && isDailyStateForToday(saved)) setState(saved);
      })
      .catch((failure: unknown) => {
        if (alive) notify.current(failureMessage(failure, tx('yijing.daily.loadFailed'), { local: true }));
      })
      .finally(() => {
        if (alive) setHydrating(false);
      });
    return () => {
      alive = false;
    };
    // The state is read once per visit.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const lines = state?.lines;
  const hexagram = useMemo(() => (lines ? dailyHexagramOfLines(lines, language) : undefined), [lines, language]);
  const reading = useHexagramContent(hexagram, language);

  // The account reading: once per date and language while the view is open.
  useEffect(() => {
    if (!hasSession || !state || !hexagram || hasAccountReading(state, language)) return;
    const key = `${state.dateKey}:${language}`;
    if (requestedReadings.current.has(key)) return;
    requestedReadings.current.add(key);
    const base = state;
    void (async () => {
      try {
        const answer = await getDailyHexagramAnalysis(language, dailyLinesToYinYangString(base.lines));
        if (!answer || answer.hexagramNumber !== hexagram.number) return;
        const saved = await saveDailyHexagramState({
          ...base,
          accountAnalysis: answer.analysis || null,
          accountInterpretation: answer.answerContent || null,
          accountLocale: language,
          accountName: answer.fullName || null,
        });
        if (mounted.current && stateRef.current?.dateKey === saved.dateKey) setState(saved);
      } catch (failure) {
        if (mounted.current && sessionFailure(failure) === 'signedOut') expireSession();
      }
    })();
  }, [hasSession, expireSession, state, hexagram, language, mounted]);

  const draw = async () => {
    if (drawAction.running() || stateRef.current) return;
    // A draw whose save fails keeps the lines on screen and says so; nothing else can fail.
    await drawAction.run(
      async () => {
        const drawn = drawDailyLines();
        await new Promise((resolve) => setTimeout(resolve, DRAW_PAUSE_MS));
        const now = new Date();
        const built: DesktopDailyHexagramState = {
          accountAnalysis: null,
          accountInterpretation: null,
          accountLocale: null,
          accountName: null,
          dateKey: localDateKey(now),
          lines: drawn,
          startTime: now.toISOString(),
          version: 1,
        };
        try {
          setState(await saveDailyHexagramState(built));
        } catch (failure) {
          setState(built);
          notify.current(failureMessage(failure, tx('yijing.daily.saveFailed'), { local: true }));
        }
      },
      () => undefined,
    );
  };

  if (hydrating) {
    return (
      <div className="yijing-daily yijing-daily--hydrating" role="status">
        <span className="yijing-loader" aria-hidden="true" />
        <span>{tx('yijing.daily.saved')}</span>
      </div>
    );
  }

  if (state && hexagram) {
    const { title, subtitle } = resultHeading(state, language, tx);
    const account = hasAccountReading(state, language);
    return (
      <div className="yijing-daily yijing-daily--result" data-date-key={state.dateKey} data-hexagram={hexagram.number}>
        <div className="yijing-daily__bar">
          <LineIcon name="check" size={16} />
          <span>{tx('yijing.daily.saved')}</span>
          <div className="yijing-daily__heading">
            <h2>{title}</h2>
            <p>{subtitle}</p>
          </div>
          {account ? (
            <span className="yijing-badge yijing-badge--account">
              <LineIcon name="cloud" size={14} />
              {tx('yijing.daily.account')}
            </span>
          ) : null}
        </div>
        <HexagramHero content={reading.content} hexagram={hexagram} imageDataUrl={reading.imageDataUrl} loading={reading.loading} />
        {account ? (
          <details className="yijing-account">
            <summary>
              <LineIcon name="sparkles" size={14} />
              {tx('yijing.daily.account')}
            </summary>
            <SafeRichText content={state.accountInterpretation ?? ''} />
          </details>
        ) : null}
        <HexagramReading content={reading.content} daily hexagram={hexagram} />
        <p className="yijing-note">{tx('common:dailyHexagram.dailyHexagramTip')}</p>
      </div>
    );
  }

  const today = new Intl.DateTimeFormat(language, { dateStyle: 'full' }).format(new Date());
  const prompt = drawing ? tx('yijing.daily.drawing') : tx('yijing.daily.prompt');
  return (
    <div className="yijing-daily yijing-daily--draw">
      <section className="yijing-stage" data-drawing={drawing ? 'true' : 'false'}>
        <div className="yijing-stage__date">
          <span>{today}</span>
          <span className="yijing-stage__glyph" aria-hidden="true">
            卜
          </span>
        </div>
        <div className="yijing-deck" aria-hidden="true">
          <span className="yijing-card yijing-card--left" />
          <span className="yijing-card yijing-card--right" />
          <button type="button" tabIndex={-1} className="yijing-card yijing-card--front" disabled={drawing} onClick={() => void draw()}>
            <span aria-hidden="true">易</span>
            <span aria-hidden="true">{tx('app.brand')}</span>
          </button>
        </div>
        <h2>{tx('common:dailyHexagram.dailyHexagram')}</h2>
        <p aria-live="polite">{prompt}</p>
        <button type="button" className="yijing-draw" disabled={drawing} onClick={() => void draw()}>
          <LineIcon name="sparkles" size={16} />
          {drawing ? tx('yijing.daily.drawing') : tx('yijing.daily.draw')}
        </button>
      </section>
      <aside className="yijing-guide">
        <p className="yijing-eyebrow">{tx('yijing.daily.eyebrow')}</p>
        <h3>{tx('common:dailyHexagram.dailyHexagram')}</h3>
        <p>{tx('yijing.daily.description')}</p>
        <div className="yijing-badges">
          <span className="yijing-badge">
            <LineIcon name="calendar" size={14} />
            {tx('yijing.daily.once')}
          </span>
          <span className="yijing-badge">
            <LineIcon name="records" size={14} />
            {tx('yijing.daily.layers')}
          </span>
          <span className="yijing-badge">
            <LineIcon name="check" size={14} />
            {tx('yijing.daily.local')}
          </span>
        </div>
        <ol className="yijing-steps">
          <li>
            <span>01</span>
            {tx('yijing.daily.prompt')}
          </li>
          <li>
            <span>02</span>
            {tx('yijing.daily.draw')}
          </li>
          <li>
            <span>03</span>
            {tx('yijing.daily.layers')}
          </li>
        </ol>
        <p className="yijing-note">{tx('common:dailyHexagram.dailyHexagramTip')}</p>
      </aside>
    </div>
  );
}
