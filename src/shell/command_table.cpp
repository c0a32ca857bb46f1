#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "shell/commands.hpp"

namespace kestrane {
namespace {

constexpr RunMode L = RunMode::local;
constexpr RunMode T = RunMode::task;
constexpr unsigned A = kAuthState;
constexpr unsigned LS = kLocalState;
constexpr unsigned U = kUploads;

ArgSpec s(std::string_view k) { return {k, ArgKind::string}; }
ArgSpec os(std::string_view k) { return {k, ArgKind::opt_string}; }
ArgSpec i64(std::string_view k) { return {k, ArgKind::int64}; }
ArgSpec oi64(std::string_view k) { return {k, ArgKind::opt_int64}; }
ArgSpec u64(std::string_view k) { return {k, ArgKind::uint64}; }
ArgSpec ou32(std::string_view k) { return {k, ArgKind::opt_uint32}; }
ArgSpec u16(std::string_view k) { return {k, ArgKind::uint16}; }
ArgSpec u8(std::string_view k) { return {k, ArgKind::uint8}; }
ArgSpec ou8(std::string_view k) { return {k, ArgKind::opt_uint8}; }
ArgSpec oi8(std::string_view k) { return {k, ArgKind::opt_int8}; }
ArgSpec b(std::string_view k) { return {k, ArgKind::boolean}; }
ArgSpec on(std::string_view k) { return {k, ArgKind::opt_number}; }
ArgSpec list(std::string_view k) { return {k, ArgKind::int64_list}; }
ArgSpec orient(std::string_view k) { return {k, ArgKind::orientation}; }
ArgSpec rec(std::string_view k, std::string_view type) { return {k, ArgKind::record, type}; }
const ArgSpec loc = os("locale");
const ArgSpec rid = i64("recordId");

std::vector<CommandSpec> build_table() {
  return {
      // Shell
      {"open_legal_document", L, {s("document"), loc}},
      {"print_webview", L, {orient("orientation")}},
      {"save_png_export", T, {rec("input", "SavePngExportInput")}},
      // Server access and session
      {"check_api_health", T, {}},
      {"has_saved_session", L, {}, A},
      {"runtime_info", L, {}},
      // Sign-in and account
      {"begin_qr_login", T, {loc}, A},
      {"cancel_account_closure", T, {loc}, A},
      {"cancel_qr_login", T, {}, A},
      {"close_account", T, {s("confirmation"), loc}, A},
      {"desktop_auth_capabilities", T, {}},
      {"ensure_session", T, {loc}, A},
      {"get_account_profile", T, {loc}, A},
      {"load_account_avatar", T, {loc}, A},
      {"login_with_code", T, {s("code"), s("destination"), loc, s("method")}, A},
      {"poll_qr_login", T, {}, A},
      {"send_account_binding_code", T, {s("destination"), loc, s("method")}, A},
      {"send_login_code", T, {s("destination"), loc, s("method")}, A},
      {"sign_in_with_apple", T, {}, A},
      {"sign_out", L, {}, A},
      {"update_account_avatar", T, {loc}, A},
      {"update_account_binding", T, {rec("input", "AccountBindingInput"), loc}, A},
      {"update_account_profile", T, {rec("input", "AccountProfileUpdateInput"), loc}, A},
      // Local state, preferences, almanac and calendar notes
      {"clear_almanac_favorites", L, {}, LS},
      {"delete_calendar_note", T, {loc, s("uuid")}, A},
      {"get_daily_hexagram_state", L, {}, LS},
      {"get_desktop_almanac_state", L, {}, LS},
      {"get_desktop_preferences", L, {}},
      {"list_calendar_notes", T, {s("endAt"), loc, s("startAt")}, A},
      {"record_almanac_query", L, {s("activityKey"), u8("type")}, LS},
      {"record_desktop_profile_birthday_mutation", L, {s("dateKey")}},
      {"save_calendar_note", T, {rec("input", "CalendarNoteMutationInput"), loc}, A},
      {"save_daily_hexagram_state", L, {rec("input", "DesktopDailyHexagramState")}, LS},
      {"set_desktop_bazi_inspector_preferences", L, {b("collapsed"), u16("width")}},
      {"set_desktop_bazi_preferences",
       L,
       {b("isMangPai"), b("lateZiSect"), b("reverseZhuOrder"), b("showLiuShi"), b("showShenSha"), b("showTmsZhu")}},
      {"set_desktop_coin_code", L, {s("coinCode")}},
      {"set_desktop_divination_tool", L, {s("divinationTool")}},
      {"set_desktop_qimen_preferences",
       L,
       {s("dingJuMethod"), b("showAnGan"), b("trueSolarEnabled"), s("trueSolarCity"), on("trueSolarLongitude")}},
      {"set_desktop_ziwei_day_divide", L, {s("ziweiDayDivide")}},
      {"toggle_almanac_favorite", L, {s("activityKey"), s("dateKey"), u8("type")}, LS},
      // Bazi
      {"create_bazi_prediction_note", T, {rec("input", "BaziPredictionNoteCreateInput"), loc}, A},
      {"delete_bazi_prediction_note", T, {i64("id"), loc}, A},
      {"delete_bazi_record", T, {s("id"), loc}, A},
      {"generate_bazi_daily_report", T, {rec("input", "BaziGenerateDailyReportInput"), loc}, A},
      {"generate_bazi_report", T, {rec("input", "BaziGenerateReportInput"), loc}, A},
      {"get_bazi_report", T, {i64("baziId"), i64("reportId"), s("reportType"), loc}, A},
      {"get_bazi_report_progress", T, {i64("reportId"), s("reportType"), loc}, A},
      {"list_bazi_prediction_notes", T, {i64("baziId"), oi64("lastId"), ou32("limit"), loc}, A},
      {"list_bazi_records", T, {os("category"), ou32("limit"), loc, ou32("page"), os("searchQuery")}, A},
      {"list_bazi_reports", T, {i64("baziId"), loc}, A},
      {"list_bazi_reports_by_type", T, {s("reportType"), ou32("limit"), loc, ou32("page")}, A},
      {"list_region_cities", T, {s("countryCode"), loc}},
      {"list_region_countries", T, {loc}},
      {"save_bazi_record", T, {rec("input", "BaziRecordMutationInput"), loc}, A},
      {"search_region_cities", T, {s("countryCode"), loc, s("query")}},
      {"update_bazi_prediction_note", T, {i64("id"), rec("input", "BaziPredictionNoteUpdateInput"), loc}, A},
      // Divination
      {"delete_liuyao_record", T, {rid, loc}, A},
      {"delete_meihua_record", T, {rid, loc}, A},
      {"delete_qimen_record", T, {rid, loc}, A},
      {"delete_xiao_liu_ren_record", T, {rid, loc}, A},
      {"generate_liuyao_report", T, {rid, loc}, A},
      {"generate_meihua_report", T, {rid, loc}, A},
      {"generate_qimen_report", T, {rid, loc}, A},
      {"generate_xiao_liu_ren_report", T, {rid, loc}, A},
      {"get_daily_hexagram_analysis", T, {loc, s("yinYangString")}, A},
      {"get_hexagram_content", T, {loc, u8("number")}},
      {"get_hexagram_image", T, {s("kind"), u8("number")}},
      {"get_liuyao_record", T, {rid, loc}, A},
      {"get_meihua_record", T, {rid, loc}, A},
      {"get_qimen_record", T, {rid, loc}, A},
      {"get_qimen_report", T, {rid, loc}, A},
      {"get_xiao_liu_ren_record", T, {rid, loc}, A},
      {"list_liuyao_records", T, {oi64("lastId"), ou32("limit"), loc, oi8("status")}, A},
      {"list_meihua_records", T, {oi64("lastId"), ou32("limit"), loc}, A},
      {"list_qimen_records", T, {oi64("lastId"), ou32("limit"), loc}, A},
      {"list_xiao_liu_ren_records", T, {oi64("lastId"), ou32("limit"), loc}, A},
      {"save_liuyao_record", T, {rec("input", "LiuyaoSaveInput"), loc}, A},
      {"save_meihua_record", T, {rec("input", "MeihuaSaveInput"), loc}, A},
      {"save_qimen_record", T, {rec("input", "QimenSaveInput"), loc}, A},
      {"save_xiao_liu_ren_record", T, {rec("input", "XiaoLiuRenSaveInput"), loc}, A},
      // Ziwei
      {"generate_ziwei_report", T, {rec("input", "ZiweiGenerateReportInput"), loc}, A},
      {"get_ziwei_palace_reading", T, {rec("input", "ZiweiPalaceReadingInput"), loc}, A},
      {"get_ziwei_report", T, {i64("reportId"), loc}, A},
      {"get_ziwei_report_progress", T, {i64("reportId"), loc}, A},
      {"list_ziwei_reports", T, {s("reportType"), ou32("limit"), loc, ou32("page")}, A},
      // Lingji tools, first half
      {"delete_hehun_records", T, {list("ids"), loc}, A},
      {"delete_hehuo_records", T, {list("ids"), loc}, A},
      {"delete_qiming_records", T, {list("ids"), loc}, A},
      {"delete_taohua_records", T, {list("ids"), loc}, A},
      {"generate_hehun_report", T, {rid, loc}, A},
      {"generate_hehuo_report", T, {rid, loc}, A},
      {"generate_qiming_report", T, {rid, loc}, A},
      {"generate_taohua_report", T, {rid, loc}, A},
      {"get_hehun_report", T, {rid, loc}, A},
      {"get_hehuo_report", T, {rid, loc}, A},
      {"get_qiming_report", T, {rid, loc}, A},
      {"get_taohua_report", T, {rid, loc}, A},
      {"list_hehun_records", T, {loc, rec("query", "HehunListInput")}, A},
      {"list_hehuo_records", T, {loc, rec("query", "HehuoListInput")}, A},
      {"list_qiming_records", T, {loc, rec("query", "QimingListInput")}, A},
      {"list_taohua_records", T, {loc, rec("query", "TaohuaListInput")}, A},
      {"save_hehun_record", T, {rec("input", "HehunSaveInput"), loc}, A},
      {"save_hehuo_record", T, {rec("input", "HehuoSaveInput"), loc}, A},
      {"save_qiming_record", T, {rec("input", "QimingSaveInput"), loc}, A},
      {"save_taohua_record", T, {rec("input", "TaohuaSaveInput"), loc}, A},
      // Lingji tools, second half
      {"delete_biometric_records", T, {s("module"), list("ids"), loc}, A},
      {"delete_dream_records", T, {list("ids"), loc}, A},
      {"delete_haoma_records", T, {list("ids"), loc}, A},
      {"delete_kline_records", T, {list("ids"), loc}, A},
      {"generate_biometric_report", T, {s("module"), rid, loc}, A},
      {"generate_dream_report", T, {rid, loc}, A},
      {"generate_haoma_report", T, {rid, loc}, A},
      {"generate_kline_report", T, {rid, loc}, A},
      {"get_biometric_progress", T, {s("module"), rid, loc}, A},
      {"get_biometric_report", T, {s("module"), rid, loc}, A},
      {"get_dream_report", T, {rid, loc}, A},
      {"get_haoma_report", T, {rid, loc}, A},
      {"get_kline_report", T, {rid, loc}, A},
      {"list_biometric_records", T, {loc, rec("query", "BiometricListInput")}, A},
      {"list_dream_records", T, {loc, rec("query", "DreamListInput")}, A},
      {"list_haoma_records", T, {loc, rec("query", "HaomaListInput")}, A},
      {"list_kline_records", T, {loc, rec("query", "KlineListInput")}, A},
      {"load_biometric_image", T, {s("module"), rid, loc}, A},
      {"save_dream_record", T, {rec("input", "DreamSaveInput"), loc}, A},
      {"save_haoma_record", T, {rec("input", "HaomaSaveInput"), loc}, A},
      {"save_kline_record", T, {rec("input", "KlineSaveInput"), loc}, A},
      {"upload_biometric_image", T, {rec("input", "BiometricUploadInput"), loc}, A},
      // Academy, news and course video
      {"get_academy_book", T, {i64("bookId"), loc}},
      {"get_academy_chapter_content", T, {i64("bookId"), i64("chapterId"), loc}},
      {"get_academy_course", T, {i64("courseId"), loc}},
      {"get_academy_video_source", L, {i64("lessonId"), loc, b("preview")}},
      {"get_news_article", T, {i64("articleId"), loc}},
      {"list_academy_books", T, {rec("input", "AcademyBooksInput"), loc}},
      {"list_academy_categories", T, {loc}},
      {"list_academy_chapters", T, {i64("bookId"), ou32("lastChapterNumber"), loc}},
      {"list_academy_course_categories", T, {loc}},
      {"list_academy_courses", T, {rec("input", "AcademyCoursesInput"), loc}},
      {"list_academy_lessons", T, {i64("courseId"), oi64("lastId"), loc}},
      {"list_news_articles", T, {rec("input", "NewsArticlesInput"), loc}},
      {"list_news_categories", T, {loc}},
      // Feedback, notifications and report chat
      {"create_feedback", T, {rec("input", "FeedbackCreateInput"), loc}, A | U},
      {"create_report_chat_session", T, {rec("input", "CreateReportChatSessionInput"), loc}, A},
      {"delete_feedback", T, {i64("id"), loc}, A},
      {"discard_feedback_upload", L, {u64("handle")}, A | U},
      {"get_feedback_detail", T, {i64("id"), loc}, A},
      {"get_notification_unread_counts", T, {loc}, A},
      {"list_feedback", T, {rec("input", "FeedbackListInput"), loc}, A},
      {"list_feedback_messages", T, {i64("id"), oi64("lastId"), ou8("limit"), loc}, A},
      {"list_notifications", T, {loc, rec("query", "NotificationListInput")}, A},
      {"list_report_chat_messages", T, {i64("sessionId"), loc}, A},
      {"load_feedback_image", T, {i64("feedbackId"), oi64("messageId"), u8("index"), loc}, A},
      {"mark_all_notifications_read", T, {os("category"), loc}, A},
      {"mark_notification_read", T, {loc, s("uuid")}, A},
      {"send_feedback_message", T, {i64("id"), rec("input", "FeedbackMessageInput"), loc}, A | U},
      {"send_report_chat_message", T, {rec("input", "SendReportChatMessageInput"), loc}, A},
      {"upload_feedback_image", T, {loc}, A | U},
  };
}

}  // namespace

const std::vector<CommandSpec>& command_table() {
  static const std::vector<CommandSpec> table = build_table();
  return table;
}

const CommandSpec* find_command(std::string_view name) {
  static const std::unordered_map<std::string_view, const CommandSpec*> index = [] {
    std::unordered_map<std::string_view, const CommandSpec*> m;
    for (const auto& entry : command_table()) m.emplace(entry.name, &entry);
    return m;
  }();
  auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

namespace {
std::mutex& record_mutex() {
  static std::mutex m;
  return m;
}
std::unordered_map<std::string, std::vector<std::string>>& record_registry() {
  static std::unordered_map<std::string, std::vector<std::string>> r;
  return r;
}
}  // namespace

void register_record_fields(std::string_view record_type, std::vector<std::string> fields) {
  std::lock_guard lock(record_mutex());
  record_registry()[std::string(record_type)] = std::move(fields);
}

const std::vector<std::string>* record_fields(std::string_view record_type) {
  std::lock_guard lock(record_mutex());
  auto& r = record_registry();
  auto it = r.find(std::string(record_type));
  return it == r.end() ? nullptr : &it->second;
}

std::string dump_json(const AnswerJson& value) {
  return value.dump(-1, ' ', false, AnswerJson::error_handler_t::replace);
}

Result<json> record_field(const json& record, std::string_view field, bool required) {
  auto it = record.find(std::string(field));
  if (it == record.end() || it->is_null()) {
    if (required) return err("missing field `" + std::string(field) + "`");
    return json(nullptr);
  }
  return *it;
}

const std::optional<json>& CommandArgs::get(std::string_view key) const {
  static const std::optional<json> none;
  for (const auto& [k, v] : values_)
    if (k == key) return v;
  return none;
}

std::optional<std::string> CommandArgs::opt_str(std::string_view key) const {
  const auto& v = get(key);
  if (!v) return std::nullopt;
  return v->get<std::string>();
}
std::optional<std::int64_t> CommandArgs::opt_i64(std::string_view key) const {
  const auto& v = get(key);
  if (!v) return std::nullopt;
  return v->get<std::int64_t>();
}
std::optional<std::uint64_t> CommandArgs::opt_u64(std::string_view key) const {
  const auto& v = get(key);
  if (!v) return std::nullopt;
  return v->get<std::uint64_t>();
}
std::optional<double> CommandArgs::opt_number(std::string_view key) const {
  const auto& v = get(key);
  if (!v) return std::nullopt;
  return v->get<double>();
}
std::vector<std::int64_t> CommandArgs::i64_list(std::string_view key) const {
  return get(key)->get<std::vector<std::int64_t>>();
}

}  // namespace kestrane
