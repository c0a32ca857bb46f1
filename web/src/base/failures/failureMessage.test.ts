import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { UI_LANGUAGES, initI18n, type I18nStore } from '../i18n';
import { classifyFailure, failureMessage } from './failureMessage';

// What the shell can answer a failed command with, by kind.
const KINDS: Array<[string, unknown, string, number?]> = [
  ['network code', 'BAZI_REPORTS_NETWORK_ERROR', 'network'],
  ['network sentence', '无法连接登录服务，请检查网络后重试', 'network'],
  ['unavailable with status', '八字报告列表暂不可用（500）', 'unavailable', 500],
  ['unavailable 503', '奇门遁甲保存暂不可用（503）', 'unavailable', 503],
  ['unreadable code', 'BAZI_REPORTS_INVALID_RESPONSE', 'unreadable'],
  ['unreadable sentence', '八字报告列表返回了无法识别的结果', 'unreadable'],
  ['unreadable read', '无法读取日历笔记结果', 'unreadable'],
  ['refused code', 'INVALID_LIUYAO_RECORD_ID', 'refused'],
  ['refused arguments', 'invalid args for command `list_bazi_reports`: missing field `page`', 'refused'],
  ['other code', 'LIUYAO_SAVE_FAILED', 'failed'],
  ['code with detail', 'INTERNAL_ERROR: task ended', 'failed'],
  ['nothing', undefined, 'failed'],
  ['an object', { nothing: true }, 'failed'],
  ['expired session', 'AUTH_EXPIRED', 'signedOut'],
  ['changed session', 'AUTH_SESSION_CHANGED', 'sessionChanged'],
  ['no desktop host', 'DESKTOP_HOST_REQUIRED', 'desktopOnly'],
  ['server message', 'Report quota used up for today.', 'server'],
  ['server message in an Error', new Error('Report quota used up for today.'), 'server'],
];

describe('classifyFailure', () => {
  it.each(KINDS)('%s', (_name, failure, kind, status) => {
    const found = classifyFailure(failure, 'en');
    expect(found.kind).toBe(kind);
    if (status !== undefined) expect(found.status).toBe(status);
  });

  it('takes Chinese text for a server message only where the window reads Chinese or Japanese', () => {
    expect(classifyFailure('今日报告次数已用完', 'zh-Hans').kind).toBe('server');
    expect(classifyFailure('本日のレポート回数を使い切りました', 'ja').kind).toBe('server');
    for (const locale of ['en', 'es', 'ko', 'th']) expect(classifyFailure('今日报告次数已用完', locale).kind).toBe('failed');
  });

  it('keeps an overlong text off the screen', () => {
    expect(classifyFailure('x'.repeat(241), 'en').kind).toBe('failed');
  });
});

describe('failureMessage: each kind in each language', () => {
  let store: I18nStore;
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  beforeAll(() => {
    store = initI18n({ storage: undefined, navigator: { language: 'en' } });
  });
  afterAll(() => warn.mockRestore());

  const ACTION = 'ACTION-SENTENCE';
  const SHOWN: Array<[string, unknown, (t: (k: string, o?: object) => string) => string]> = [
    ['network', 'BAZI_REPORTS_NETWORK_ERROR', (t) => t('failureRule.compose', { action: ACTION, detail: t('failureRule.kind.network') })],
    ['unavailable', '八字报告列表暂不可用（500）', (t) => t('failureRule.compose', { action: ACTION, detail: t('failureRule.kind.unavailable', { status: 500 }) })],
    ['unreadable', 'BAZI_REPORTS_INVALID_RESPONSE', (t) => t('failureRule.compose', { action: ACTION, detail: t('failureRule.kind.unreadable') })],
    ['refused', 'INVALID_BAZI_REPORT_ID', (t) => t('failureRule.compose', { action: ACTION, detail: t('failureRule.kind.refused') })],
    ['desktop only', 'DESKTOP_HOST_REQUIRED', (t) => t('failureRule.compose', { action: ACTION, detail: t('failureRule.kind.desktopOnly') })],
    ['failed', 'LIUYAO_SAVE_FAILED', () => ACTION],
    ['signed out', 'AUTH_EXPIRED', (t) => t('failureRule.signedOut')],
    ['session changed', 'AUTH_SESSION_CHANGED', (t) => t('failureRule.sessionChanged')],
  ];

  for (const language of UI_LANGUAGES) {
    it.each(SHOWN)(`${language}: %s`, async (_kind, failure, expected) => {
      await store.changeLanguage(language);
      const t = (key: string, options?: object) => String(store.t(key, { ns: 'desktop', lng: language, ...options }));
      const shown = failureMessage(failure, ACTION);
      expect(shown).toBe(expected(t));
      // The window shows neither the code nor the shell's sentence.
      if (typeof failure === 'string') expect(shown).not.toContain(failure);
      // Every text of the rule exists in this language, not only in the fallback.
      for (const key of ['failureRule.compose', 'failureRule.kind.network', 'failureRule.kind.unavailable', 'failureRule.signedOut']) {
        expect(store.exists(key, { ns: 'desktop', lng: language, fallbackLng: false })).toBe(true);
      }
    });
  }

  it('reads like a sentence in English and Chinese', async () => {
    await store.changeLanguage('en');
    expect(failureMessage('八字报告列表暂不可用（500）', 'Could not load the report list')).toBe(
      'Could not load the report list (server error 500)',
    );
    await store.changeLanguage('zh-Hans');
    expect(failureMessage('BAZI_REPORTS_NETWORK_ERROR', '八字报告列表加载失败')).toBe('八字报告列表加载失败（无法连接服务器，请检查网络）');
  });

  it('shows the server message as it stands and sends everything else to the console', async () => {
    await store.changeLanguage('en');
    warn.mockClear();
    expect(failureMessage('Report quota used up for today.', ACTION)).toBe('Report quota used up for today.');
    expect(warn).not.toHaveBeenCalled();
    failureMessage('LIUYAO_SAVE_NETWORK_ERROR', ACTION);
    expect(warn).toHaveBeenCalledWith(expect.stringContaining('LIUYAO_SAVE_NETWORK_ERROR'));
  });

  it('falls back to a general sentence when the feature gives none', async () => {
    await store.changeLanguage('es');
    expect(failureMessage('X_FAILED', '')).toBe('No se pudo completar la acción.');
  });
});

describe('failureMessage: an action done on this computer', () => {
  let store: I18nStore;
  beforeAll(() => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    store = initI18n({ storage: undefined, navigator: { language: 'en' } });
  });
  afterAll(() => vi.restoreAllMocks());

  const ACTION = 'ACTION-SENTENCE';
  // What the shell and the page answer a local action with, and the kind shown.
  const LOCAL: Array<[unknown, string | null]> = [
    ['PREFERENCES_WRITE_FAILED', 'localWrite'],
    ['DAILY_HEXAGRAM_STATE_WRITE_FAILED', 'localWrite'],
    ['PNG_EXPORT_WRITE_FAILED', 'localWrite'],
    ['ALMANAC_STATE_READ_FAILED', 'localRead'],
    ['PREFERENCES_PATH_UNAVAILABLE', 'localFolder'],
    ['PNG_EXPORT_TOO_LARGE', 'tooLarge'],
    ['PRINT_UNAVAILABLE', 'printUnavailable'],
    ['PNG_EXPORT_INVALID_DESTINATION', 'refused'],
    ['DESKTOP_HOST_REQUIRED', 'desktopOnly'],
    // The print dialog's own failure and a picture that did not draw: the action's sentence says it all.
    ['PRINT_DIALOG_FAILED', null],
    [new Error('PNG_EXPORT_RENDER_FAILED'), null],
    // A script error is no message for people, even one that reads like a sentence.
    [new TypeError('Importing a module script failed.'), null],
    ['Failed to fetch', null],
  ];

  for (const language of UI_LANGUAGES) {
    it.each(LOCAL)(`${language}: %s`, async (failure, kind) => {
      await store.changeLanguage(language);
      const t = (key: string) => String(store.t(key, { ns: 'desktop', lng: language }));
      const expected = kind === null ? ACTION : String(store.t('failureRule.compose', { ns: 'desktop', lng: language, action: ACTION, detail: t(`failureRule.kind.${kind}`) }));
      expect(failureMessage(failure, ACTION, { local: true })).toBe(expected);
      if (kind !== null) expect(store.exists(`failureRule.kind.${kind}`, { ns: 'desktop', lng: language, fallbackLng: false })).toBe(true);
    });
  }

  it('reads the file codes so only for a local action: the same suffix names a server failure elsewhere', () => {
    expect(classifyFailure('NOTIFICATION_READ_FAILED', 'en').kind).toBe('failed');
    expect(classifyFailure('NOTIFICATION_READ_FAILED', 'en', true).kind).toBe('localRead');
    expect(classifyFailure('Report quota used up for today.', 'en').kind).toBe('server');
    expect(classifyFailure('Report quota used up for today.', 'en', true).kind).toBe('failed');
  });
});
