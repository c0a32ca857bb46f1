// One thin asynchronous wrapper per command; workspaces import these instead
// of naming commands themselves. Arguments follow the command's keys; most
// wrappers only forward them, the ones at the top fill defaults, reshape the
// argument record or answer locally when no desktop host is present.
import { SITE_ORIGIN } from '../settings';
import { callCommand, isDesktopHost, type CommandArgs } from './bridge';
import {
  BROWSER_PREVIEW_RUNTIME,
  DEFAULT_DESKTOP_PREFERENCES,
  EMPTY_ALMANAC_STATE,
  SIGNED_OUT_SESSION,
  type AlmanacState,
  type DesktopPreferences,
  type RuntimeInfo,
  type SessionAnswer,
} from './defaults';
import { retryOnSessionChange } from './errors';

type Opt<T> = T | null | undefined;

// ---------------------------------------------------------------------------
// Wrappers with a local answer outside the host (or when the host answers null)

export async function runtimeInfo(): Promise<RuntimeInfo> {
  return (await callCommand<RuntimeInfo>('runtime_info')) ?? BROWSER_PREVIEW_RUNTIME;
}

export async function getDesktopPreferences(): Promise<DesktopPreferences> {
  return (await callCommand<DesktopPreferences>('get_desktop_preferences')) ?? DEFAULT_DESKTOP_PREFERENCES;
}

export async function setDesktopCoinCode(coinCode: string): Promise<DesktopPreferences> {
  return (
    (await callCommand<DesktopPreferences>('set_desktop_coin_code', { coinCode })) ?? {
      ...DEFAULT_DESKTOP_PREFERENCES,
      coinCode,
    }
  );
}

export async function setDesktopDivinationTool(divinationTool: string): Promise<DesktopPreferences> {
  return (
    (await callCommand<DesktopPreferences>('set_desktop_divination_tool', { divinationTool })) ?? {
      ...DEFAULT_DESKTOP_PREFERENCES,
      divinationTool,
    }
  );
}

export interface QimenPreferencesInput {
  dingJuMethod: string;
  showAnGan: boolean;
  trueSolarCity: string;
  trueSolarEnabled: boolean;
  trueSolarLongitude: number | null;
}

export async function setDesktopQimenPreferences(input: QimenPreferencesInput): Promise<DesktopPreferences> {
  return (
    (await callCommand<DesktopPreferences>('set_desktop_qimen_preferences', { ...input })) ?? {
      ...DEFAULT_DESKTOP_PREFERENCES,
      divinationTool: 'qimen',
      qimenDingJuMethod: input.dingJuMethod,
      qimenShowAnGan: input.showAnGan,
      qimenTrueSolarCity: input.trueSolarCity,
      qimenTrueSolarEnabled: input.trueSolarEnabled,
      qimenTrueSolarLongitude: input.trueSolarLongitude,
    }
  );
}

export async function setDesktopZiweiDayDivide(ziweiDayDivide: string): Promise<DesktopPreferences> {
  return (
    (await callCommand<DesktopPreferences>('set_desktop_ziwei_day_divide', { ziweiDayDivide })) ?? {
      ...DEFAULT_DESKTOP_PREFERENCES,
      ziweiDayDivide,
    }
  );
}

export async function recordDesktopProfileBirthdayMutation(dateKey: string): Promise<DesktopPreferences> {
  return (
    (await callCommand<DesktopPreferences>('record_desktop_profile_birthday_mutation', { dateKey })) ?? {
      ...DEFAULT_DESKTOP_PREFERENCES,
      profileBirthdayMutationCount: 1,
      profileBirthdayMutationDate: dateKey,
    }
  );
}

export interface BaziPreferencesInput {
  isMangPai: boolean;
  lateZiSect: boolean;
  reverseZhuOrder: boolean;
  showLiuShi: boolean;
  showShenSha: boolean;
  showTmsZhu: boolean;
}

export async function setDesktopBaziPreferences(input: BaziPreferencesInput): Promise<DesktopPreferences> {
  const answer = await callCommand<DesktopPreferences>('set_desktop_bazi_preferences', { ...input });
  if (answer) return answer;
  return {
    ...(await getDesktopPreferences()),
    baziIsMangPai: input.isMangPai,
    baziLateZiSect: input.lateZiSect,
    baziReverseZhuOrder: input.reverseZhuOrder,
    baziShowLiuShi: input.showLiuShi,
    baziShowShenSha: input.showShenSha,
    baziShowTmsZhu: input.showTmsZhu,
  };
}

/** Rounds to the nearest whole number, halves up (300.5 -> 301). */
export function roundHalfUp(value: number): number {
  return Math.floor(value + 0.5);
}

export async function setDesktopBaziInspectorPreferences(
  collapsed: boolean,
  width: number,
): Promise<DesktopPreferences> {
  const answer = await callCommand<DesktopPreferences>('set_desktop_bazi_inspector_preferences', {
    collapsed,
    width: roundHalfUp(width),
  });
  if (answer) return answer;
  return { ...(await getDesktopPreferences()), baziInspectorCollapsed: collapsed, baziInspectorWidth: width };
}

export async function getDesktopAlmanacState(): Promise<AlmanacState> {
  return (await callCommand<AlmanacState>('get_desktop_almanac_state')) ?? EMPTY_ALMANAC_STATE;
}

export async function recordAlmanacQuery(activityKey: string, type: number): Promise<AlmanacState> {
  return (await callCommand<AlmanacState>('record_almanac_query', { activityKey, type })) ?? EMPTY_ALMANAC_STATE;
}

export interface AlmanacFavoriteToggle {
  favorited: boolean;
  state: AlmanacState;
}

export async function toggleAlmanacFavorite(input: {
  activityKey: string;
  dateKey: string;
  type: number;
}): Promise<AlmanacFavoriteToggle> {
  return (
    (await callCommand<AlmanacFavoriteToggle>('toggle_almanac_favorite', { ...input })) ?? {
      favorited: false,
      state: EMPTY_ALMANAC_STATE,
    }
  );
}

export async function clearAlmanacFavorites(): Promise<AlmanacState> {
  return (await callCommand<AlmanacState>('clear_almanac_favorites')) ?? EMPTY_ALMANAC_STATE;
}

export async function listCalendarNotes<T = unknown>(query: {
  endAt: string;
  locale?: Opt<string>;
  startAt: string;
}): Promise<T[]> {
  return (await callCommand<T[]>('list_calendar_notes', { ...query })) ?? [];
}

export async function getDailyHexagramState<T = unknown>(): Promise<T | null> {
  return (await callCommand<T>('get_daily_hexagram_state')) ?? null;
}

export async function saveDailyHexagramState<T extends CommandArgs>(state: T): Promise<T> {
  return (await callCommand<T>('save_daily_hexagram_state', { input: state })) ?? state;
}

export async function ensureSession(locale?: Opt<string>): Promise<SessionAnswer> {
  return (await callCommand<SessionAnswer>('ensure_session', { locale })) ?? SIGNED_OUT_SESSION;
}

// ---------------------------------------------------------------------------
// Wrappers that behave otherwise outside the host

export async function printWebview(orientation: 'portrait' | 'landscape'): Promise<void> {
  if (!isDesktopHost()) {
    window.print();
    return;
  }
  await callCommand('print_webview', { orientation });
}

export function legalDocumentUrl(document: string, locale: string): string {
  return `${SITE_ORIGIN}/${locale}/legal/kestrane/${document}`;
}

export async function openLegalDocument(document: string, locale?: Opt<string>): Promise<void> {
  if (!isDesktopHost()) {
    window.open(legalDocumentUrl(document, locale ?? ''), '_blank', 'noopener,noreferrer');
    return;
  }
  await callCommand('open_legal_document', { document, locale });
}

// ---------------------------------------------------------------------------
// Wrappers that shape the argument record or fill defaults

export function savePngExport<T = unknown>(pngBase64: string, suggestedName: string): Promise<T | undefined> {
  return callCommand<T>('save_png_export', { input: { pngBase64, suggestedName } });
}

export function createReportChatSession<T = unknown>(args: {
  locale?: Opt<string>;
  refId: number;
  refType: string;
  title: string;
}): Promise<T | undefined> {
  const { locale, refId, refType, title } = args;
  return callCommand<T>('create_report_chat_session', { input: { refId, refType, title }, locale });
}

export function sendReportChatMessage<T = unknown>(args: {
  clientMsgId: string;
  content: string;
  locale?: Opt<string>;
  sessionId: number;
}): Promise<T | undefined> {
  const { clientMsgId, content, locale, sessionId } = args;
  return callCommand<T>('send_report_chat_message', { input: { clientMsgId, content, sessionId }, locale });
}

export function listNotifications<T = unknown>(args: {
  category?: Opt<string>;
  cursor?: Opt<string>;
  limit?: number;
  locale?: Opt<string>;
  unreadOnly?: boolean;
}): Promise<T | undefined> {
  const { category, cursor, limit = 20, locale, unreadOnly = false } = args;
  return retryOnSessionChange(() =>
    callCommand<T>('list_notifications', { query: { category, cursor, limit, unreadOnly }, locale }),
  );
}

export interface LingjiListQuery {
  endDate?: Opt<string>;
  lastId?: Opt<number>;
  limit?: number;
  locale?: Opt<string>;
  startDate?: Opt<string>;
  status?: Opt<number>;
}

function lingjiList<T>(name: string, args: LingjiListQuery, extra: CommandArgs = {}): Promise<T | undefined> {
  const { endDate, lastId, limit = 30, locale, startDate, status } = args;
  return retryOnSessionChange(() =>
    callCommand<T>(name, { query: { endDate, lastId, limit, startDate, status, ...extra }, locale }),
  );
}

export function listDreamRecords<T = unknown>(args: LingjiListQuery): Promise<T | undefined> {
  return lingjiList<T>('list_dream_records', args);
}
export function listHaomaRecords<T = unknown>(args: LingjiListQuery): Promise<T | undefined> {
  return lingjiList<T>('list_haoma_records', args);
}
export function listTaohuaRecords<T = unknown>(args: LingjiListQuery): Promise<T | undefined> {
  return lingjiList<T>('list_taohua_records', args);
}
export function listHehunRecords<T = unknown>(args: LingjiListQuery): Promise<T | undefined> {
  return lingjiList<T>('list_hehun_records', args);
}
export function listHehuoRecords<T = unknown>(args: LingjiListQuery): Promise<T | undefined> {
  return lingjiList<T>('list_hehuo_records', args);
}
export function listQimingRecords<T = unknown>(
  args: LingjiListQuery & { namingType?: Opt<string> },
): Promise<T | undefined> {
  return lingjiList<T>('list_qiming_records', args, { namingType: args.namingType });
}
export function listBiometricRecords<T = unknown>(
  args: LingjiListQuery & { module?: Opt<string> },
): Promise<T | undefined> {
  return lingjiList<T>('list_biometric_records', args, { module: args.module });
}

export function listKlineRecords<T = unknown>(args: {
  lastId?: Opt<number>;
  limit?: number;
  locale?: Opt<string>;
  status?: Opt<number>;
}): Promise<T | undefined> {
  const { lastId, limit = 30, locale, status } = args;
  return retryOnSessionChange(() => callCommand<T>('list_kline_records', { query: { lastId, limit, status }, locale }));
}

export function listBaziRecords<T = unknown>(args: {
  category?: string;
  limit?: number;
  locale?: Opt<string>;
  page?: number;
  searchQuery?: string;
}): Promise<T | undefined> {
  const { category = 'default', limit = 20, locale, page = 1, searchQuery = '' } = args;
  return retryOnSessionChange(() =>
    callCommand<T>('list_bazi_records', { category, limit, locale, page, searchQuery }),
  );
}

export function listBaziPredictionNotes<T = unknown>(args: {
  baziId: number;
  lastId?: Opt<number>;
  limit?: number;
  locale?: Opt<string>;
}): Promise<T | undefined> {
  const { baziId, lastId, limit = 20, locale } = args;
  return retryOnSessionChange(() => callCommand<T>('list_bazi_prediction_notes', { baziId, lastId, limit, locale }));
}

export function listZiweiReports<T = unknown>(args: {
  limit?: number;
  locale?: Opt<string>;
  page?: number;
  reportType: string;
}): Promise<T | undefined> {
  const { limit = 50, locale, page = 1, reportType } = args;
  return retryOnSessionChange(() => callCommand<T>('list_ziwei_reports', { limit, locale, page, reportType }));
}

export function listBaziReportsByType<T = unknown>(args: {
  limit?: number;
  locale?: Opt<string>;
  page?: number;
  reportType: string;
}): Promise<T | undefined> {
  const { limit = 30, locale, page = 1, reportType } = args;
  return retryOnSessionChange(() => callCommand<T>('list_bazi_reports_by_type', { limit, locale, page, reportType }));
}

export function listLiuyaoRecords<T = unknown>(args: {
  lastId?: Opt<number>;
  limit?: number;
  locale?: Opt<string>;
  status?: Opt<number>;
}): Promise<T | undefined> {
  const { lastId, limit = 20, locale, status } = args;
  return retryOnSessionChange(() => callCommand<T>('list_liuyao_records', { lastId, limit, locale, status }));
}

interface DivinationListQuery {
  lastId?: Opt<number>;
  limit?: number;
  locale?: Opt<string>;
}

function divinationList<T>(name: string, args: DivinationListQuery): Promise<T | undefined> {
  const { lastId, limit = 20, locale } = args;
  return retryOnSessionChange(() => callCommand<T>(name, { lastId, limit, locale }));
}

export function listXiaoLiuRenRecords<T = unknown>(args: DivinationListQuery): Promise<T | undefined> {
  return divinationList<T>('list_xiao_liu_ren_records', args);
}
export function listMeihuaRecords<T = unknown>(args: DivinationListQuery): Promise<T | undefined> {
  return divinationList<T>('list_meihua_records', args);
}
export function listQimenRecords<T = unknown>(args: DivinationListQuery): Promise<T | undefined> {
  return divinationList<T>('list_qimen_records', args);
}

export function listFeedbackMessages<T = unknown>(
  id: number,
  lastId: Opt<number>,
  locale?: Opt<string>,
): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('list_feedback_messages', { id, lastId, limit: 30, locale }));
}

export function beginQrLogin<T = unknown>(locale: string = 'zh-Hans'): Promise<T | undefined> {
  return callCommand<T>('begin_qr_login', { locale });
}

// ---------------------------------------------------------------------------
// Every other command: arguments in the command's own order, forwarded as is.

export function checkApiHealth<T = unknown>(): Promise<T | undefined> {
  return callCommand<T>('check_api_health');
}

export function cancelAccountClosure<T = unknown>(locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('cancel_account_closure', { locale });
}

export async function cancelQrLogin(): Promise<void> {
  await callCommand('cancel_qr_login');
}

export function closeAccount<T = unknown>(confirmation: string, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('close_account', { confirmation, locale });
}

export function desktopAuthCapabilities<T = unknown>(): Promise<T | undefined> {
  return callCommand<T>('desktop_auth_capabilities');
}

export function getAccountProfile<T = unknown>(locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('get_account_profile', { locale }));
}

export function loadAccountAvatar<T = unknown>(locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('load_account_avatar', { locale }));
}

export function loginWithCode<T = unknown>(code: string, destination: string, locale: string | null | undefined, method: string): Promise<T | undefined> {
  return callCommand<T>('login_with_code', { code, destination, locale, method });
}

export function pollQrLogin<T = unknown>(): Promise<T | undefined> {
  return callCommand<T>('poll_qr_login');
}

export function sendAccountBindingCode<T = unknown>(destination: string, locale: string | null | undefined, method: string): Promise<T | undefined> {
  return callCommand<T>('send_account_binding_code', { destination, locale, method });
}

export function sendLoginCode<T = unknown>(destination: string, locale: string | null | undefined, method: string): Promise<T | undefined> {
  return callCommand<T>('send_login_code', { destination, locale, method });
}

export async function signOut(): Promise<void> {
  await callCommand('sign_out');
}

export function updateAccountAvatar<T = unknown>(locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('update_account_avatar', { locale });
}

export function updateAccountBinding<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('update_account_binding', { input, locale });
}

export function updateAccountProfile<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('update_account_profile', { input, locale });
}

export async function deleteCalendarNote(locale: string | null | undefined, uuid: string): Promise<void> {
  await callCommand('delete_calendar_note', { locale, uuid });
}

export function saveCalendarNote<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('save_calendar_note', { input, locale });
}

export function createBaziPredictionNote<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('create_bazi_prediction_note', { input, locale });
}

export async function deleteBaziPredictionNote(id: number, locale?: string | null): Promise<void> {
  await callCommand('delete_bazi_prediction_note', { id, locale });
}

export async function deleteBaziRecord(id: string, locale?: string | null): Promise<void> {
  await callCommand('delete_bazi_record', { id, locale });
}

export function generateBaziDailyReport<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('generate_bazi_daily_report', { input, locale });
}

export function generateBaziReport<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('generate_bazi_report', { input, locale });
}

export function getBaziReport<T = unknown>(baziId: number, reportId: number, reportType: string, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('get_bazi_report', { baziId, reportId, reportType, locale }));
}

export function getBaziReportProgress<T = unknown>(reportId: number, reportType: string, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('get_bazi_report_progress', { reportId, reportType, locale }));
}

export function listBaziReports<T = unknown>(baziId: number, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('list_bazi_reports', { baziId, locale }));
}

export function listRegionCities<T = unknown>(countryCode: string, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('list_region_cities', { countryCode, locale });
}

export function listRegionCountries<T = unknown>(locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('list_region_countries', { locale });
}

export function saveBaziRecord<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('save_bazi_record', { input, locale });
}

export function searchRegionCities<T = unknown>(countryCode: string, locale: string | null | undefined, query: string): Promise<T | undefined> {
  return callCommand<T>('search_region_cities', { countryCode, locale, query });
}

export function updateBaziPredictionNote<T = unknown>(id: number, input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('update_bazi_prediction_note', { id, input, locale });
}

export function deleteLiuyaoRecord<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('delete_liuyao_record', { recordId, locale });
}

export function deleteMeihuaRecord<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('delete_meihua_record', { recordId, locale });
}

export function deleteQimenRecord<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('delete_qimen_record', { recordId, locale });
}

export function deleteXiaoLiuRenRecord<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('delete_xiao_liu_ren_record', { recordId, locale });
}

export function generateLiuyaoReport<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('generate_liuyao_report', { recordId, locale });
}

export function generateMeihuaReport<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('generate_meihua_report', { recordId, locale });
}

export function generateQimenReport<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('generate_qimen_report', { recordId, locale });
}

export function generateXiaoLiuRenReport<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('generate_xiao_liu_ren_report', { recordId, locale });
}

export function getDailyHexagramAnalysis<T = unknown>(locale: string | null | undefined, yinYangString: string): Promise<T | undefined> {
  return callCommand<T>('get_daily_hexagram_analysis', { locale, yinYangString });
}

export function getHexagramContent<T = unknown>(locale: string | null | undefined, number: number): Promise<T | undefined> {
  return callCommand<T>('get_hexagram_content', { locale, number });
}

export function getHexagramImage<T = unknown>(kind: string, number: number): Promise<T | undefined> {
  return callCommand<T>('get_hexagram_image', { kind, number });
}

export function getLiuyaoRecord<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('get_liuyao_record', { recordId, locale }));
}

export function getMeihuaRecord<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('get_meihua_record', { recordId, locale }));
}

export function getQimenRecord<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('get_qimen_record', { recordId, locale }));
}

export function getQimenReport<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('get_qimen_report', { recordId, locale }));
}

export function getXiaoLiuRenRecord<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('get_xiao_liu_ren_record', { recordId, locale }));
}

export function saveLiuyaoRecord<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('save_liuyao_record', { input, locale });
}

export function saveMeihuaRecord<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('save_meihua_record', { input, locale });
}

export function saveQimenRecord<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('save_qimen_record', { input, locale });
}

export function saveXiaoLiuRenRecord<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('save_xiao_liu_ren_record', { input, locale });
}

export function generateZiweiReport<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('generate_ziwei_report', { input, locale });
}

export function getZiweiPalaceReading<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('get_ziwei_palace_reading', { input, locale });
}

export function getZiweiReport<T = unknown>(reportId: number, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('get_ziwei_report', { reportId, locale }));
}

export function getZiweiReportProgress<T = unknown>(reportId: number, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('get_ziwei_report_progress', { reportId, locale }));
}

export async function deleteHehunRecords(ids: number[], locale?: string | null): Promise<void> {
  await callCommand('delete_hehun_records', { ids, locale });
}

export async function deleteHehuoRecords(ids: number[], locale?: string | null): Promise<void> {
  await callCommand('delete_hehuo_records', { ids, locale });
}

export async function deleteQimingRecords(ids: number[], locale?: string | null): Promise<void> {
  await callCommand('delete_qiming_records', { ids, locale });
}

export async function deleteTaohuaRecords(ids: number[], locale?: string | null): Promise<void> {
  await callCommand('delete_taohua_records', { ids, locale });
}

export function generateHehunReport<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('generate_hehun_report', { recordId, locale });
}

export function generateHehuoReport<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('generate_hehuo_report', { recordId, locale });
}

export function generateQimingReport<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('generate_qiming_report', { recordId, locale });
}

export function generateTaohuaReport<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('generate_taohua_report', { recordId, locale });
}

export function getHehunReport<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('get_hehun_report', { recordId, locale }));
}

export function getHehuoReport<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('get_hehuo_report', { recordId, locale }));
}

export function getQimingReport<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('get_qiming_report', { recordId, locale }));
}

export function getTaohuaReport<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('get_taohua_report', { recordId, locale }));
}

export function saveHehunRecord<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('save_hehun_record', { input, locale });
}

export function saveHehuoRecord<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('save_hehuo_record', { input, locale });
}

export function saveQimingRecord<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('save_qiming_record', { input, locale });
}

export function saveTaohuaRecord<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('save_taohua_record', { input, locale });
}

export async function deleteBiometricRecords(module: string, ids: number[], locale?: string | null): Promise<void> {
  await callCommand('delete_biometric_records', { module, ids, locale });
}

export async function deleteDreamRecords(ids: number[], locale?: string | null): Promise<void> {
  await callCommand('delete_dream_records', { ids, locale });
}

export async function deleteHaomaRecords(ids: number[], locale?: string | null): Promise<void> {
  await callCommand('delete_haoma_records', { ids, locale });
}

export async function deleteKlineRecords(ids: number[], locale?: string | null): Promise<void> {
  await callCommand('delete_kline_records', { ids, locale });
}

export function generateBiometricReport<T = unknown>(module: string, recordId: number, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('generate_biometric_report', { module, recordId, locale });
}

export function generateDreamReport<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('generate_dream_report', { recordId, locale });
}

export function generateHaomaReport<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('generate_haoma_report', { recordId, locale });
}

export function generateKlineReport<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('generate_kline_report', { recordId, locale });
}

export function getBiometricProgress<T = unknown>(module: string, recordId: number, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('get_biometric_progress', { module, recordId, locale }));
}

export function getBiometricReport<T = unknown>(module: string, recordId: number, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('get_biometric_report', { module, recordId, locale }));
}

export function getDreamReport<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('get_dream_report', { recordId, locale }));
}

export function getHaomaReport<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('get_haoma_report', { recordId, locale }));
}

export function getKlineReport<T = unknown>(recordId: number, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('get_kline_report', { recordId, locale }));
}

export function loadBiometricImage<T = unknown>(module: string, recordId: number, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('load_biometric_image', { module, recordId, locale }));
}

export function saveDreamRecord<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('save_dream_record', { input, locale });
}

export function saveHaomaRecord<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('save_haoma_record', { input, locale });
}

export function saveKlineRecord<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('save_kline_record', { input, locale });
}

export function uploadBiometricImage<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('upload_biometric_image', { input, locale });
}

export function getAcademyBook<T = unknown>(bookId: number, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('get_academy_book', { bookId, locale });
}

export function getAcademyChapterContent<T = unknown>(bookId: number, chapterId: number, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('get_academy_chapter_content', { bookId, chapterId, locale });
}

export function getAcademyCourse<T = unknown>(courseId: number, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('get_academy_course', { courseId, locale });
}

export function getAcademyVideoSource<T = unknown>(lessonId: number, locale: string | null | undefined, preview: boolean): Promise<T | undefined> {
  return callCommand<T>('get_academy_video_source', { lessonId, locale, preview });
}

export function getNewsArticle<T = unknown>(articleId: number, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('get_news_article', { articleId, locale });
}

export function listAcademyBooks<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('list_academy_books', { input, locale });
}

export function listAcademyCategories<T = unknown>(locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('list_academy_categories', { locale });
}

export function listAcademyChapters<T = unknown>(bookId: number, lastChapterNumber?: number | null, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('list_academy_chapters', { bookId, lastChapterNumber, locale });
}

export function listAcademyCourseCategories<T = unknown>(locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('list_academy_course_categories', { locale });
}

export function listAcademyCourses<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('list_academy_courses', { input, locale });
}

export function listAcademyLessons<T = unknown>(courseId: number, lastId?: number | null, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('list_academy_lessons', { courseId, lastId, locale });
}

export function listNewsArticles<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('list_news_articles', { input, locale });
}

export function listNewsCategories<T = unknown>(locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('list_news_categories', { locale });
}

export function createFeedback<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('create_feedback', { input, locale });
}

export async function deleteFeedback(id: number, locale?: string | null): Promise<void> {
  await callCommand('delete_feedback', { id, locale });
}

export async function discardFeedbackUpload(handle: number): Promise<void> {
  await callCommand('discard_feedback_upload', { handle });
}

export function getFeedbackDetail<T = unknown>(id: number, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('get_feedback_detail', { id, locale }));
}

export function getNotificationUnreadCounts<T = unknown>(locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('get_notification_unread_counts', { locale }));
}

export function listFeedback<T = unknown>(input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('list_feedback', { input, locale }));
}

export function listReportChatMessages<T = unknown>(sessionId: number, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('list_report_chat_messages', { sessionId, locale }));
}

export function loadFeedbackImage<T = unknown>(feedbackId: number, messageId: number | null | undefined, index: number, locale?: string | null): Promise<T | undefined> {
  return retryOnSessionChange(() => callCommand<T>('load_feedback_image', { feedbackId, messageId, index, locale }));
}

export function markAllNotificationsRead<T = unknown>(category?: string | null, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('mark_all_notifications_read', { category, locale });
}

export async function markNotificationRead(locale: string | null | undefined, uuid: string): Promise<void> {
  await callCommand('mark_notification_read', { locale, uuid });
}

export function sendFeedbackMessage<T = unknown>(id: number, input: CommandArgs, locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('send_feedback_message', { id, input, locale });
}

export function uploadFeedbackImage<T = unknown>(locale?: string | null): Promise<T | undefined> {
  return callCommand<T>('upload_feedback_image', { locale });
}
