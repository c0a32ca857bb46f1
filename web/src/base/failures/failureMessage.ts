// The one rule for what the window says when a command fails.
//
// A command fails with one string. It is either the server's own message (the
// server writes it for people, in the language the request asked for) or
// something meant for programs: an error code such as
// `BAZI_REPORTS_NETWORK_ERROR`, or one of the shell's Chinese sentences such as
// "八字报告列表暂不可用（500）". People see the server's message as it stands;
// everything else is sorted into its kind (no connection, the server answered
// with an error status, an answer that could not be read, input that was
// refused) and told in the window's language after the feature's own sentence,
// e.g. "Could not load Bazi reports. (server error 500)". The raw string goes to
// the console, where it helps diagnosis and confuses nobody.
import { currentUiLocale, getI18n } from '../i18n';

export type FailureKind =
  | 'server'
  | 'network'
  | 'unavailable'
  | 'unreadable'
  | 'refused'
  | 'signedOut'
  | 'sessionChanged'
  | 'desktopOnly'
  | 'localWrite'
  | 'localRead'
  | 'localFolder'
  | 'tooLarge'
  | 'printUnavailable'
  | 'failed';

export interface ClassifiedFailure {
  readonly kind: FailureKind;
  /** The HTTP status of an `unavailable` failure. */
  readonly status?: number;
  /** The server's own words, for `server`. */
  readonly message?: string;
  /** The failure as the shell wrote it. */
  readonly raw: string;
}

/** The longest server message shown; anything longer is not a sentence for people. */
export const MAX_SERVER_MESSAGE_UNITS = 240;

function rawText(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  if (failure === null || failure === undefined) return '';
  if (typeof failure === 'object') {
    const message = (failure as { message?: unknown }).message;
    if (typeof message === 'string') return message;
  }
  return String(failure);
}

// An error code, optionally followed by ":" and a detail.
const CODE = /^([A-Z][A-Z0-9_]*)(?::[\s\S]*)?$/;
// The shell's refusals of a command's arguments, written for developers.
const SHELL_ARGUMENTS = /^(?:invalid args|invalid length|invalid value|invalid type|missing field|unknown field|command `)/;
// A command this shell does not know: a fault of the program, not of the input.
const SHELL_UNKNOWN_COMMAND = /^Command \S+ not found$/;
// The shell's own sentences, by kind. Every sentence the shell writes for a
// failed server command is one of these shapes.
const SHELL_UNAVAILABLE = /暂不可用（(\d{3})）$/;
const SHELL_UNREADABLE = /^无法读取.*结果$|返回内容异常$|返回了无法识别的结果$|响应不完整$|未返回会话$|返回了未知状态$/;
const SHELL_NETWORK = /请检查网络|无法连接|读取失败，请重试$/;
const SHELL_OTHER = /^(?:无法准备登录会话|无法取消扫码登录会话|扫码登录会话取消失败|正在创建登录会话，请稍候|登录正在进行，请完成当前 Apple 登录窗口|Apple 登录计划作为次入口，当前构建尚未启用|系统时间不可用)$/;
const HAN = /[\u3400-\u9fff]/;

// Codes of work done on this computer (files of the program's own, the PNG
// export, the print dialog). The same suffixes name server failures elsewhere
// (a notification's read mark is `NOTIFICATION_READ_FAILED`), so they are read
// this way only for an action the caller says is local.
function localCodeKind(code: string): FailureKind | null {
  if (code.endsWith('_WRITE_FAILED')) return 'localWrite';
  if (code.endsWith('_READ_FAILED')) return 'localRead';
  if (code.endsWith('_PATH_UNAVAILABLE')) return 'localFolder';
  if (code.endsWith('_TOO_LARGE')) return 'tooLarge';
  if (code === 'PRINT_UNAVAILABLE') return 'printUnavailable';
  return null;
}

function codeKind(code: string): FailureKind {
  if (code === 'AUTH_EXPIRED' || code === 'AUTH_REQUIRED') return 'signedOut';
  if (code === 'AUTH_SESSION_CHANGED') return 'sessionChanged';
  if (code === 'DESKTOP_HOST_REQUIRED') return 'desktopOnly';
  if (code.endsWith('NETWORK_ERROR') || code.endsWith('_TIMEOUT')) return 'network';
  if (code.endsWith('INVALID_RESPONSE')) return 'unreadable';
  if (code.startsWith('INVALID_') || code.includes('_INVALID_') || code.endsWith('_INVALID')) return 'refused';
  return 'failed';
}

/**
 * Which kind of failure this is. `locale` is the window's language: a text in
 * Chinese characters cannot be the server's message to a window in English,
 * Spanish, Korean or Thai (the server answers in the language asked for), so
 * there it is taken for one of the shell's sentences. `local` marks an action
 * done on this computer alone (see `FailureMessageOptions.local`).
 */
export function classifyFailure(
  failure: unknown,
  locale: string = currentUiLocale(),
  local = false,
): ClassifiedFailure {
  const raw = rawText(failure);
  const text = raw.trim();
  if (text === '' || text === '[object Object]' || text === 'undefined' || text === 'null') return { kind: 'failed', raw };
  const code = CODE.exec(text);
  if (code) return { kind: (local ? localCodeKind(code[1] as string) : null) ?? codeKind(code[1] as string), raw };
  if (SHELL_UNKNOWN_COMMAND.test(text)) return { kind: 'failed', raw };
  if (SHELL_ARGUMENTS.test(text)) return { kind: 'refused', raw };
  // No server speaks in a local action: any other text there is a fault of
  // the page (a script error, a picture that did not draw), not a sentence for
  // people.
  if (local) return { kind: 'failed', raw };
  const unavailable = SHELL_UNAVAILABLE.exec(text);
  if (unavailable) return { kind: 'unavailable', status: Number(unavailable[1]), raw };
  if (SHELL_UNREADABLE.test(text)) return { kind: 'unreadable', raw };
  if (SHELL_NETWORK.test(text)) return { kind: 'network', raw };
  if (SHELL_OTHER.test(text)) return { kind: 'failed', raw };
  if (text.length > MAX_SERVER_MESSAGE_UNITS) return { kind: 'failed', raw };
  const chineseReader = locale.startsWith('zh') || locale.startsWith('ja');
  if (!chineseReader && HAN.test(text)) return { kind: 'failed', raw };
  return { kind: 'server', message: text, raw };
}

export type TextFn = (key: string, options?: Record<string, unknown>) => string;

function storeText(): TextFn | null {
  try {
    const store = getI18n();
    return (key, options) => String(store.t(key, { ns: 'desktop', ...options }));
  } catch {
    return null;
  }
}

export interface FailureMessageOptions {
  /** Texts of the window's language; the text store's when left out. */
  readonly t?: TextFn;
  /** The window's language; the text store's when left out. */
  readonly locale?: string;
  /** Leaves the raw failure out of the console (tests, repeated polls). */
  readonly quiet?: boolean;
  /**
   * The action ran on this computer alone (a local preference or state file,
   * the PNG export, the print dialog): its file codes name their kind, and a
   * text that is no code is never taken for the server's message.
   */
  readonly local?: boolean;
}

/**
 * What the window shows for a failed command. `action` is the feature's own
 * sentence in the window's language ("Could not load Bazi reports."); the
 * kind of failure follows it in brackets. The server's own message replaces
 * both.
 */
export function failureMessage(failure: unknown, action: string, options: FailureMessageOptions = {}): string {
  const t = options.t ?? storeText();
  const found = classifyFailure(failure, options.locale ?? currentUiLocale(), options.local ?? false);
  if (found.kind !== 'server' && !options.quiet && found.raw !== '') {
    console.warn(`[command failure] ${found.raw}`);
  }
  if (found.kind === 'server') return found.message as string;
  const lead = action.trim() !== '' ? action : t ? t('failureRule.generic') : '';
  if (!t) return lead;
  switch (found.kind) {
    case 'signedOut':
      return t('failureRule.signedOut');
    case 'sessionChanged':
      return t('failureRule.sessionChanged');
    case 'failed':
      return lead;
    default: {
      const detail = t(`failureRule.kind.${found.kind}`, found.status !== undefined ? { status: found.status } : {});
      return t('failureRule.compose', { action: lead, detail });
    }
  }
}
