#include "lingji/biometric.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <utility>

#include "api/images.hpp"
#include "api/json_readers.hpp"
#include "api/record_family.hpp"
#include "api/request_headers.hpp"
#include "api/response.hpp"
#include "api/road.hpp"
#include "api/session.hpp"
#include "api/validators.hpp"
#include "api/web_url.hpp"
#include "core/text.hpp"
#include "lingji/record_page.hpp"
#include "platform/services.hpp"

namespace kestrane::lingji {
namespace {

constexpr std::chrono::milliseconds kBiometricTimeout{20000};
constexpr std::chrono::milliseconds kUploadTimeout{60000};
constexpr api::ChosenImageRule kPhotoFile{1,
                                          kMaxPhotoBytes,
                                          "BIOMETRIC_IMAGE_INVALID_PATH",
                                          "BIOMETRIC_IMAGE_READ_FAILED",
                                          "BIOMETRIC_IMAGE_READ_FAILED",
                                          "BIOMETRIC_IMAGE_INVALID_SIZE",
                                          "BIOMETRIC_IMAGE_INVALID_TYPE"};
constexpr api::ImageDownloadRule kPhotoDownload{1,
                                                kMaxPhotoBytes,
                                                "BIOMETRIC_IMAGE_NETWORK_ERROR",
                                                "BIOMETRIC_IMAGE_LOAD_FAILED",
                                                "BIOMETRIC_IMAGE_INVALID_SIZE",
                                                "BIOMETRIC_IMAGE_INVALID_TYPE"};
constexpr std::size_t kBiometricWriteLimit = 1'048'576;
constexpr std::size_t kBiometricReadLimit = 4'194'304;
constexpr std::size_t kBiometricTimeCap = 128;
constexpr std::size_t kMessageUnits = 500;
constexpr std::size_t kMaxStatusCodes = 6;
constexpr const char* kFilterName = "JPG, PNG, or WebP image";

std::string label(const BiometricModule& m, std::string_view what) {
  return std::string(m.label) + std::string(what);
}

std::optional<std::string> time_text(const json& data, api::Aliases aliases) {
  return api::json_first_string(data, aliases, kBiometricTimeCap);
}

// One action of a module on the record-family road. `label_text` must
// outlive the request (a local of the awaiting body).
api::RecordAction biometric_action(const BiometricModule& m, std::string_view label_text,
                                   std::string_view network_code, std::string_view failure_code,
                                   std::string_view invalid_code, std::size_t limit = kBiometricWriteLimit) {
  return api::RecordAction{std::string(m.word), label_text, network_code,     failure_code,
                           invalid_code,        limit,      kBiometricTimeout};
}

// One to six distinct codes of -2..3, each with an optional sign.
Result<std::optional<std::string>> status_filter(const std::optional<std::string>& text) {
  if (!text) return std::optional<std::string>();
  const std::string_view trimmed = trim_white_space(*text);
  if (trimmed.empty()) return std::optional<std::string>();
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = trimmed.find(',', from);
    parts.push_back(
        trim_white_space(trimmed.substr(from, comma == std::string_view::npos ? comma : comma - from)));
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  const auto fail = [] { return err("INVALID_BIOMETRIC_STATUS"); };
  if (parts.size() > kMaxStatusCodes) return fail();
  std::set<int> seen;
  std::string out;
  for (const auto part : parts) {
    std::string_view digits = part;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
      negative = digits.front() == '-';
      digits.remove_prefix(1);
    }
    if (digits.empty() || digits.size() > 3) return fail();
    int value = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return fail();
      value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    if (value < -2 || value > 3 || !seen.insert(value).second) return fail();
    if (!out.empty()) out += ',';
    out += std::to_string(value);
  }
  return std::optional<std::string>(std::move(out));
}

Result<std::optional<std::string>> timestamp(const std::optional<std::string>& text, std::string_view code) {
  if (!text) return std::optional<std::string>();
  const std::string_view trimmed = trim_white_space(*text);
  if (!api::is_iso_utc_timestamp(trimmed)) return err(std::string(code));
  return std::optional<std::string>(std::string(trimmed));
}

Result<std::string> list_query_text(const BiometricListInput& q) {
  if (q.last_id && *q.last_id < 1) return err("INVALID_BIOMETRIC_CURSOR");
  auto status = status_filter(q.status);
  if (!status) return err(status.error());
  auto start = timestamp(q.start_date, "INVALID_BIOMETRIC_START_DATE");
  if (!start) return err(start.error());
  auto end = timestamp(q.end_date, "INVALID_BIOMETRIC_END_DATE");
  if (!end) return err(end.error());
  std::string query = "?page=1&limit=" + std::to_string(page_size(q.limit));
  if (q.last_id) query += "&lastId=" + std::to_string(*q.last_id);
  if (*status) query += "&status=" + api::form_encode(**status);
  if (*start) query += "&startDate=" + api::form_encode(**start);
  if (*end) query += "&endDate=" + api::form_encode(**end);
  return query;
}

struct ReportFetch {
  json data;
  std::string token;
};

// The report's `data` and the session it was read with.
Async<Result<ReportFetch>> fetch_biometric_report(api::AuthState& auth, platform::Services* services,
                                                  const BiometricModule& m, std::int64_t record_id,
                                                  Locale locale) {
  if (record_id < 1) co_return err("INVALID_BIOMETRIC_RECORD_ID");
  auto session = api::read_session_token(auth, services ? services->secrets : nullptr);
  if (!session) co_return err(session.error());
  const std::string token = session->token;
  const std::string report_label = label(m, "报告");
  auto report =
      biometric_action(m, report_label, "BIOMETRIC_REPORT_NETWORK_ERROR", "BIOMETRIC_REPORT_LOAD_FAILED",
                       "BIOMETRIC_REPORT_INVALID_RESPONSE", kBiometricReadLimit);
  auto command = api::record_command(report, "GET", report.path + "/report/" + std::to_string(record_id),
                                     std::move(locale));
  command.session = std::move(*session);
  auto data = co_await api::fetch_record_data(auth, services, std::move(report), std::move(command));
  if (!data) co_return err(data.error());
  co_return ReportFetch{std::move(*data), token};
}

ImageDataUrlData expired_photo() {
  return ImageDataUrlData{std::nullopt, true};
}

}  // namespace

Result<BiometricModule> check_biometric_module(std::string_view text) {
  const std::string_view word = trim_white_space(text);
  if (word == "palmistry") return BiometricModule{"palmistry", "手相"};
  if (word == "physiognomy") return BiometricModule{"physiognomy", "面相"};
  return err("INVALID_BIOMETRIC_MODULE");
}

Result<std::optional<std::string>> validate_biometric_message(const std::optional<std::string>& text) {
  if (!text) return std::optional<std::string>();
  const std::string_view trimmed = trim_white_space(*text);
  if (trimmed.empty()) return std::optional<std::string>();
  if (utf16_length(trimmed) > kMessageUnits) return err("INVALID_BIOMETRIC_MESSAGE");
  std::size_t pos = 0;
  while (pos < trimmed.size()) {
    const auto c = next_scalar(trimmed, pos);
    if (!c) return err("INVALID_BIOMETRIC_MESSAGE");
    const bool c0 = *c <= 0x1F && *c != 0x09 && *c != 0x0A && *c != 0x0D;
    if (c0 || (*c >= 0x7F && *c <= 0x9F)) return err("INVALID_BIOMETRIC_MESSAGE");
  }
  return std::optional<std::string>(std::string(trimmed));
}

const json& unwrap_record_object(const json& value) {
  if (value.is_object()) {
    const auto it = value.find("record");
    if (it != value.end() && it->is_object()) return *it;
  }
  return value;
}

std::optional<BiometricRecordData> normalize_biometric_record(const json& value, bool with_reading) {
  if (!value.is_object()) return std::nullopt;
  const auto id = api::json_first_i64(value, {"id"});
  if (!id || *id < 1) return std::nullopt;
  BiometricRecordData r;
  r.id = *id;
  const auto status = api::json_first_i64(value, {"status"});
  r.status = status && *status >= -2 && *status <= 3 ? *status : 0;
  if (auto bazi_id = api::json_first_i64(value, {"baziId", "bazi_id"}); bazi_id && *bazi_id >= 1)
    r.bazi_id = *bazi_id;
  if (const json* raw = api::json_first_key(value, {"baziSnapshot", "bazi_snapshot"})) {
    const json snapshot = api::parse_embedded_json(*raw).value_or(*raw);
    BiometricBaziSnapshotData s;
    s.bazi = api::json_first_string(snapshot, {"bazi"}, 32);
    s.birth_time = api::json_first_string(snapshot, {"birthTime", "birth_time"}, 128);
    s.birth_timezone = api::json_first_string(snapshot, {"birthTimezone", "birth_timezone"}, 100);
    s.gender = api::json_first_string(snapshot, {"gender"}, 24);
    s.name = api::json_first_string(snapshot, {"name", "nickname"}, 80);
    if (s.bazi || s.birth_time || s.birth_timezone || s.gender || s.name) r.bazi_snapshot = std::move(s);
  }
  r.created_at = time_text(value, {"createdAt", "created_at"}).value_or("");
  r.end_time = time_text(value, {"endTime", "end_time"});
  r.estimated_end_time = time_text(value, {"estimatedEndTime", "estimated_end_time"});
  r.image_deleted_at = time_text(value, {"imageDeletedAt", "image_deleted_at"});
  r.has_image = !r.image_deleted_at && api::json_first_string(value, {"imageUrl", "image_url"}, 4096);
  r.language = api::json_first_string(value, {"language"}, 32);
  if (with_reading)
    r.narrative_markdown =
        api::json_first_string(value, {"narrativeMarkdown", "narrative_markdown"}, 200'000);
  r.start_time = time_text(value, {"startTime", "start_time"});
  r.updated_at = time_text(value, {"updatedAt", "updated_at"});
  r.user_message = api::json_first_string(value, {"userMessage", "user_message"}, 500);
  return r;
}

// ---- upload ----

Async<Result<BiometricUploadData>> upload_biometric_image(api::AuthState& auth, platform::Services* services,
                                                          BiometricUploadInput input, Locale locale) {
  if (!input.ai_consent) co_return err("BIOMETRIC_CONSENT_REQUIRED");
  auto module = check_biometric_module(input.module);
  if (!module) co_return err(module.error());
  if (input.bazi_id && *input.bazi_id < 1) co_return err("INVALID_BIOMETRIC_BAZI_ID");
  auto note = validate_biometric_message(input.user_message);
  if (!note) co_return err(note.error());
  // The session before the dialog: a signed-out user never sees it.
  auto session = api::read_session_token(auth, services ? services->secrets : nullptr);
  if (!session) co_return err(session.error());

  if (!services || !services->dialogs) co_return err("BIOMETRIC_IMAGE_READ_FAILED");
  auto choice = services->dialogs->open_file(
      "", {platform::FileFilter{kFilterName, {"*.jpg", "*.jpeg", "*.png", "*.webp"}}});
  if (!choice) co_return BiometricUploadData{true, std::nullopt, std::nullopt};
  auto photo = api::read_chosen_image(*choice, kPhotoFile);
  if (!photo) co_return err(photo.error());
  const api::ImageType type = photo->type;
  std::string preview = api::make_data_url(type.mime, photo->bytes);

  const std::string language = api::normalize_locale(locale);
  const std::string upload_label = label(*module, "照片上传");
  auto upload = biometric_action(*module, upload_label, "BIOMETRIC_UPLOAD_NETWORK_ERROR",
                                 "BIOMETRIC_UPLOAD_FAILED", "BIOMETRIC_UPLOAD_INVALID_RESPONSE");
  upload.timeout = kUploadTimeout;
  auto command = api::record_command(upload, "POST", upload.path, language);
  command.session = std::move(*session);
  command.form.push_back(
      api::FormPart{"image", std::string(type.file_name), std::string(type.mime), std::move(photo->bytes)});
  command.form.push_back(api::FormPart{"language", "", "", language});
  if (input.bazi_id) command.form.push_back(api::FormPart{"baziId", "", "", std::to_string(*input.bazi_id)});
  if (*note) command.form.push_back(api::FormPart{"userMessage", "", "", std::move(**note)});
  auto data = co_await api::fetch_record_data(auth, services, std::move(upload), std::move(command));
  if (!data) co_return err(data.error());
  auto record = normalize_biometric_record(unwrap_record_object(*data), false);
  if (!record) co_return err("BIOMETRIC_UPLOAD_INVALID_RESPONSE");
  co_return BiometricUploadData{false, std::move(preview), std::move(*record)};
}

// ---- generation ----

Async<Result<RecordReportGenerationData>> generate_biometric_report(api::AuthState& auth,
                                                                    platform::Services* services,
                                                                    std::string module_text,
                                                                    std::int64_t record_id, Locale locale) {
  auto module = check_biometric_module(module_text);
  if (!module) co_return err(module.error());
  if (record_id < 1) co_return err("INVALID_BIOMETRIC_RECORD_ID");
  const std::string generate_label = label(*module, "报告生成");
  auto generate = biometric_action(*module, generate_label, "BIOMETRIC_GENERATE_NETWORK_ERROR",
                                   "BIOMETRIC_GENERATE_FAILED", {});
  auto envelope =
      co_await api::order_report(auth, services, std::move(generate), record_id, std::move(locale));
  if (!envelope) co_return err(envelope.error());
  const json data = envelope->data.value_or(json());
  RecordReportGenerationData answer;
  answer.record_id = record_id;
  const auto status = api::json_first_i64(data, {"status"});
  answer.status = status && *status >= -2 && *status <= 3 ? *status : 1;
  answer.estimated_end_time = time_text(data, {"estimatedEndTime", "estimated_end_time"});
  co_return answer;
}

// ---- progress, report, photo ----

Async<Result<BiometricProgressData>> get_biometric_progress(api::AuthState& auth,
                                                            platform::Services* services,
                                                            std::string module_text, std::int64_t record_id,
                                                            Locale locale) {
  auto module = check_biometric_module(module_text);
  if (!module) co_return err(module.error());
  if (record_id < 1) co_return err("INVALID_BIOMETRIC_RECORD_ID");
  const std::string progress_label = label(*module, "报告进度");
  auto progress_action = biometric_action(*module, progress_label, "BIOMETRIC_PROGRESS_NETWORK_ERROR",
                                          "BIOMETRIC_PROGRESS_FAILED", "BIOMETRIC_PROGRESS_INVALID_RESPONSE");
  auto command =
      api::record_command(progress_action, "GET",
                          progress_action.path + "/progress/" + std::to_string(record_id), std::move(locale));
  auto data = co_await api::fetch_record_data(auth, services, std::move(progress_action), std::move(command));
  if (!data) co_return err(data.error());
  auto answer = read_biometric_progress(*data, record_id);
  if (!answer) co_return err("BIOMETRIC_PROGRESS_INVALID_RESPONSE");
  co_return std::move(*answer);
}

std::optional<BiometricProgressData> read_biometric_progress(const json& data, std::int64_t record_id) {
  const auto status = api::json_first_i64(data, {"status"});
  if (!status || *status < -2 || *status > 3) return std::nullopt;
  BiometricProgressData answer;
  answer.record_id = record_id;
  answer.status = static_cast<std::int8_t>(*status);
  answer.end_time = time_text(data, {"endTime", "end_time"});
  answer.estimated_end_time = time_text(data, {"estimatedEndTime", "estimated_end_time"});
  answer.start_time = time_text(data, {"startTime", "start_time"});
  auto progress = api::json_first_f64(data, {"progress"});
  if (!progress || !std::isfinite(*progress)) progress = *status == 2 || *status == 3 ? 100.0 : 0.0;
  answer.progress = std::clamp(*progress, 0.0, 100.0);
  return answer;
}

Async<Result<BiometricRecordData>> get_biometric_report(api::AuthState& auth, platform::Services* services,
                                                        std::string module_text, std::int64_t record_id,
                                                        Locale locale) {
  auto module = check_biometric_module(module_text);
  if (!module) co_return err(module.error());
  auto fetched = co_await fetch_biometric_report(auth, services, *module, record_id, std::move(locale));
  if (!fetched) co_return err(fetched.error());
  auto record = normalize_biometric_record(unwrap_record_object(fetched->data), true);
  if (!record) co_return err("BIOMETRIC_REPORT_INVALID_RESPONSE");
  co_return std::move(*record);
}

Async<Result<ImageDataUrlData>> load_biometric_image(api::AuthState& auth, platform::Services* services,
                                                     std::string module_text, std::int64_t record_id,
                                                     Locale locale) {
  auto module = check_biometric_module(module_text);
  if (!module) co_return err(module.error());
  auto fetched = co_await fetch_biometric_report(auth, services, *module, record_id, std::move(locale));
  if (!fetched) co_return err(fetched.error());
  const json& record = unwrap_record_object(fetched->data);
  if (time_text(record, {"imageDeletedAt", "image_deleted_at"})) co_return expired_photo();
  const auto address = api::json_first_string(record, {"imageUrl", "image_url"}, 4096);
  if (!address) co_return expired_photo();
  auto url = api::allowed_image_url(auth.server, *address, api::picture_host_policy(auth.server));
  if (!url) co_return err("BIOMETRIC_IMAGE_URL_REJECTED");
  auto photo = co_await api::download_image(auth, services, std::move(*url), std::move(fetched->token),
                                            kPhotoDownload);
  if (!photo) co_return err(photo.error());
  if (!*photo) co_return expired_photo();
  co_return ImageDataUrlData{std::move(**photo), false};
}

// ---- list and deletion ----

Async<Result<LingjiRecordPageData<BiometricRecordData>>> list_biometric_records(api::AuthState& auth,
                                                                                platform::Services* services,
                                                                                BiometricListInput query,
                                                                                Locale locale) {
  auto module = check_biometric_module(query.module);
  if (!module) co_return err(module.error());
  auto sent = list_query_text(query);
  if (!sent) co_return err(sent.error());
  const std::string list_label = label(*module, "历史");
  auto list = biometric_action(*module, list_label, "BIOMETRIC_RECORDS_NETWORK_ERROR",
                               "BIOMETRIC_RECORDS_LOAD_FAILED", "BIOMETRIC_RECORDS_INVALID_RESPONSE",
                               kBiometricReadLimit);
  auto body =
      co_await api::fetch_record_list(auth, services, std::move(list), std::move(*sent), std::move(locale));
  if (!body) co_return err(body.error());
  co_return shape_record_page<BiometricRecordData>(*body, page_size(query.limit), &normalize_biometric_record,
                                                   "BIOMETRIC_RECORDS_LOAD_FAILED",
                                                   "BIOMETRIC_RECORDS_INVALID_RESPONSE");
}

Async<Result<Unit>> delete_biometric_records(api::AuthState& auth, platform::Services* services,
                                             std::string module_text, std::vector<std::int64_t> ids,
                                             Locale locale) {
  auto module = check_biometric_module(module_text);
  if (!module) co_return err(module.error());
  if (!is_valid_id_list(ids)) co_return err("INVALID_BIOMETRIC_RECORD_IDS");
  const std::string delete_label = label(*module, "记录删除");
  auto remove = biometric_action(*module, delete_label, "BIOMETRIC_DELETE_NETWORK_ERROR",
                                 "BIOMETRIC_DELETE_FAILED", {});
  json list = std::move(ids);
  auto envelope =
      co_await api::delete_records(auth, services, std::move(remove), std::move(list), std::move(locale));
  if (!envelope) co_return err(envelope.error());
  co_return Unit{};
}

void register_biometric_commands(BodyRegistry& r) {
  r.add<cmd::upload_biometric_image>([](CommandContext ctx, auto a) {
    return upload_biometric_image(ctx.auth, ctx.services, std::move(a.input), std::move(a.locale));
  });
  r.add<cmd::generate_biometric_report>([](CommandContext ctx, auto a) {
    return generate_biometric_report(ctx.auth, ctx.services, std::move(a.module), a.record_id,
                                     std::move(a.locale));
  });
  r.add<cmd::get_biometric_progress>([](CommandContext ctx, auto a) {
    return get_biometric_progress(ctx.auth, ctx.services, std::move(a.module), a.record_id,
                                  std::move(a.locale));
  });
  r.add<cmd::get_biometric_report>([](CommandContext ctx, auto a) {
    return get_biometric_report(ctx.auth, ctx.services, std::move(a.module), a.record_id,
                                std::move(a.locale));
  });
  r.add<cmd::load_biometric_image>([](CommandContext ctx, auto a) {
    return load_biometric_image(ctx.auth, ctx.services, std::move(a.module), a.record_id,
                                std::move(a.locale));
  });
  r.add<cmd::list_biometric_records>([](CommandContext ctx, auto a) {
    return list_biometric_records(ctx.auth, ctx.services, std::move(a.query), std::move(a.locale));
  });
  r.add<cmd::delete_biometric_records>([](CommandContext ctx, auto a) {
    return delete_biometric_records(ctx.auth, ctx.services, std::move(a.module), std::move(a.ids),
                                    std::move(a.locale));
  });
}

}  // namespace kestrane::lingji
