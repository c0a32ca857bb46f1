#include "lingji/biometric.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <utility>

#include "api/images.hpp"
#include "api/json_readers.hpp"
#include "api/request_headers.hpp"
#include "api/response.hpp"
#include "api/road.hpp"
#include "api/session.hpp"
#include "api/validators.hpp"
#include "core/text.hpp"
#include "lingji/record_page.hpp"
#include "platform/services.hpp"

namespace kestrane::lingji {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds kBiometricTimeout{20000};
constexpr std::chrono::milliseconds kUploadTimeout{60000};
constexpr std::chrono::milliseconds kDownloadTimeout{30000};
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

api::ServerCommand biometric_command(std::string method, std::string path, std::string_view label_text,
                                     std::string_view network_code, Locale locale) {
  const bool reading = method == "GET";
  auto command =
      api::signed_command(std::move(method), std::move(path), label_text, network_code, std::move(locale));
  command.timeout = kBiometricTimeout;
  command.retry = reading;
  command.byte_limit = kBiometricWriteLimit;
  return command;
}

// The value of a query parameter as a form encoder writes it.
std::string form_encoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '*') {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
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
  if (*status) query += "&status=" + form_encoded(**status);
  if (*start) query += "&startDate=" + form_encoded(**start);
  if (*end) query += "&endDate=" + form_encoded(**end);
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
  auto command = biometric_command("GET", std::string(m.word) + "/report/" + std::to_string(record_id), "",
                                   "BIOMETRIC_REPORT_NETWORK_ERROR", std::move(locale));
  const std::string report_label = label(m, "报告");
  command.label = report_label;
  command.byte_limit = kBiometricReadLimit;
  command.session = std::move(*session);
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  auto data = api::unwrap_api_envelope(std::move(*envelope), "BIOMETRIC_REPORT_LOAD_FAILED",
                                       "BIOMETRIC_REPORT_INVALID_RESPONSE");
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

std::optional<fs::path> local_choice_path(const fs::path& choice) {
  const std::string text = choice.string();
  if (text.empty()) return std::nullopt;
  if (text.front() == '/') return choice;
  // A scheme: only file:// on this machine names a local file.
  constexpr std::string_view file_scheme = "file://";
  std::string head = text.substr(0, file_scheme.size());
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (head != file_scheme) {
    // Neither an absolute path nor an address: a relative path as it is.
    return text.find("://") == std::string::npos ? std::optional<fs::path>(choice) : std::nullopt;
  }
  const std::string rest = text.substr(file_scheme.size());
  const auto slash = rest.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::string host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string path;
  for (std::size_t i = slash; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    if (i + 2 >= rest.size() || !std::isxdigit(static_cast<unsigned char>(rest[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(rest[i + 2])))
      return std::nullopt;
    path += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return fs::path(path);
}

Result<std::string> read_photo_file(const fs::path& path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; the descriptor
  // then says what was opened.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return err("BIOMETRIC_IMAGE_READ_FAILED");
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return err("BIOMETRIC_IMAGE_READ_FAILED");
  // A folder, a pipe or an empty file holds no photo to read; only a real file says anything by its size.
  if (!S_ISREG(st.st_mode) || st.st_size < 1) return err("BIOMETRIC_IMAGE_READ_FAILED");
  if (static_cast<std::uint64_t>(st.st_size) > kMaxPhotoBytes) return err("BIOMETRIC_IMAGE_INVALID_SIZE");
  std::string bytes(kMaxPhotoBytes + 1, '\0');
  std::size_t have = 0;
  while (have < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return err("BIOMETRIC_IMAGE_READ_FAILED");
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  bytes.resize(have);
  if (bytes.empty()) return err("BIOMETRIC_IMAGE_READ_FAILED");
  if (bytes.size() > kMaxPhotoBytes) return err("BIOMETRIC_IMAGE_INVALID_SIZE");
  return bytes;
}

std::optional<std::string> allowed_photo_url(const ApiSettings& server, std::string_view text,
                                             bool& send_session) {
  send_session = false;
  auto policy = api::default_image_host_policy(server);
  auto url = api::parse_url(text);
  if (!url) return std::nullopt;
  auto api_url = api::parse_url(server.root_url());
  const bool on_api_host = api_url && url->host == api_url->host;
  if (url->port && *url->port != 443) {
    // Only the API origin itself may name another port (a loopback stand-in).
    if (!api_url || !on_api_host || url->scheme != api_url->scheme || url->port != api_url->port)
      return std::nullopt;
    api::ParsedUrl on_default = *url;
    on_default.port.reset();
    if (!api::validate_image_url(on_default.href(), policy)) return std::nullopt;
  } else if (!api::validate_image_url(text, policy)) {
    return std::nullopt;
  }
  send_session = on_api_host;
  return url->href();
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
  auto path = local_choice_path(*choice);
  if (!path) co_return err("BIOMETRIC_IMAGE_INVALID_PATH");
  auto bytes = read_photo_file(*path);
  if (!bytes) co_return err(bytes.error());
  const auto type = api::sniff_image_type(std::string_view(*bytes));
  if (!type) co_return err("BIOMETRIC_IMAGE_INVALID_TYPE");
  std::string preview = api::make_data_url(type->mime, *bytes);

  const std::string language = api::normalize_locale(locale);
  const std::string upload_label = label(*module, "照片上传");
  auto command = biometric_command("POST", std::string(module->word), upload_label,
                                   "BIOMETRIC_UPLOAD_NETWORK_ERROR", language);
  command.timeout = kUploadTimeout;
  command.session = std::move(*session);
  command.form.push_back(
      api::FormPart{"image", std::string(type->file_name), std::string(type->mime), std::move(*bytes)});
  command.form.push_back(api::FormPart{"language", "", "", language});
  if (input.bazi_id) command.form.push_back(api::FormPart{"baziId", "", "", std::to_string(*input.bazi_id)});
  if (*note) command.form.push_back(api::FormPart{"userMessage", "", "", std::move(**note)});
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  auto data = api::unwrap_api_envelope(std::move(*envelope), "BIOMETRIC_UPLOAD_FAILED",
                                       "BIOMETRIC_UPLOAD_INVALID_RESPONSE");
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
  auto command = biometric_command("POST", std::string(module->word) + "/generate-report", generate_label,
                                   "BIOMETRIC_GENERATE_NETWORK_ERROR", std::move(locale));
  command.json_body = json{{"id", record_id}};
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0)
    co_return err(api::server_message_or(envelope->message, "BIOMETRIC_GENERATE_FAILED"));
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
  auto command =
      biometric_command("GET", std::string(module->word) + "/progress/" + std::to_string(record_id),
                        progress_label, "BIOMETRIC_PROGRESS_NETWORK_ERROR", std::move(locale));
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  auto data = api::unwrap_api_envelope(std::move(*envelope), "BIOMETRIC_PROGRESS_FAILED",
                                       "BIOMETRIC_PROGRESS_INVALID_RESPONSE");
  if (!data) co_return err(data.error());
  const auto status = api::json_first_i64(*data, {"status"});
  if (!status || *status < -2 || *status > 3) co_return err("BIOMETRIC_PROGRESS_INVALID_RESPONSE");
  BiometricProgressData answer;
  answer.record_id = record_id;
  answer.status = static_cast<std::int8_t>(*status);
  answer.end_time = time_text(*data, {"endTime", "end_time"});
  answer.estimated_end_time = time_text(*data, {"estimatedEndTime", "estimated_end_time"});
  answer.start_time = time_text(*data, {"startTime", "start_time"});
  auto progress = api::json_first_f64(*data, {"progress"});
  if (!progress || !std::isfinite(*progress)) progress = *status == 2 || *status == 3 ? 100.0 : 0.0;
  answer.progress = std::clamp(*progress, 0.0, 100.0);
  co_return answer;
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
  bool send_session = false;
  auto url = allowed_photo_url(auth.server, *address, send_session);
  if (!url) co_return err("BIOMETRIC_IMAGE_URL_REJECTED");

  api::ServerCommand command;
  command.method = "GET";
  command.url = std::move(*url);
  if (send_session) command.headers.push_back(api::Header{"authorization", "Bearer " + fetched->token, true});
  command.timeout = kDownloadTimeout;
  command.byte_limit = kMaxPhotoBytes;
  command.network_code = "BIOMETRIC_IMAGE_NETWORK_ERROR";
  auto response = co_await api::send(auth, services, std::move(command));
  if (!response) co_return err(response.error());
  const int status = response->status;
  if (status == 403 || status == 404 || status == 410) co_return expired_photo();
  if (status < 200 || status > 299) co_return err("BIOMETRIC_IMAGE_LOAD_FAILED");
  switch (response->outcome.body_state) {
    case api::Outcome::Body::complete:
      break;
    case api::Outcome::Body::too_long:
      co_return err("BIOMETRIC_IMAGE_INVALID_SIZE");
    case api::Outcome::Body::declared_too_long:
    case api::Outcome::Body::failed:
    case api::Outcome::Body::not_read:
      co_return err("BIOMETRIC_IMAGE_LOAD_FAILED");
  }
  const std::string& bytes = response->outcome.body;
  if (bytes.empty() || bytes.size() > kMaxPhotoBytes) co_return err("BIOMETRIC_IMAGE_INVALID_SIZE");
  const auto type = api::sniff_image_type(std::string_view(bytes));
  if (!type) co_return err("BIOMETRIC_IMAGE_INVALID_TYPE");
  co_return ImageDataUrlData{api::make_data_url(type->mime, bytes), false};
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
  auto command = biometric_command("GET", std::string(module->word) + *sent, list_label,
                                   "BIOMETRIC_RECORDS_NETWORK_ERROR", std::move(locale));
  command.byte_limit = kBiometricReadLimit;
  auto body = co_await api::call_json(auth, services, std::move(command));
  if (!body) co_return err(body.error());
  co_return shape_record_page<BiometricRecordData>(*body, page_size(query.limit), &normalize_biometric_record,
                                                   "BIOMETRIC_RECORDS_LOAD_FAILED");
}

Async<Result<Unit>> delete_biometric_records(api::AuthState& auth, platform::Services* services,
                                             std::string module_text, std::vector<std::int64_t> ids,
                                             Locale locale) {
  auto module = check_biometric_module(module_text);
  if (!module) co_return err(module.error());
  if (!is_valid_id_list(ids)) co_return err("INVALID_BIOMETRIC_RECORD_IDS");
  const std::string delete_label = label(*module, "记录删除");
  auto command = biometric_command("DELETE", std::string(module->word), delete_label,
                                   "BIOMETRIC_DELETE_NETWORK_ERROR", std::move(locale));
  command.json_body = json{{"ids", std::move(ids)}};
  auto envelope = co_await api::call_envelope(auth, services, std::move(command));
  if (!envelope) co_return err(envelope.error());
  if (envelope->error != 0)
    co_return err(api::server_message_or(envelope->message, "BIOMETRIC_DELETE_FAILED"));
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
