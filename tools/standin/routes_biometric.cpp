// Palm (palmistry) and face (physiognomy) readings: a multipart photo upload
// that becomes a per-user record in SQLite, the photo served back from the
// API host under /media/biometric/<id>, the reading written over time by the
// shared report-job store (its speed set through /__standin/report-jobs, so
// tests never wait), progress, the report as Markdown in the request's
// language, a list with the status and time filters and batch deletion.
#include <openssl/evp.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "report_jobs.hpp"
#include "routes.hpp"

namespace standin {
namespace {

constexpr std::int64_t kBadRequest = 400;
constexpr std::int64_t kNotFound = 404;
constexpr std::int64_t kDefaultLimit = 30;
constexpr std::int64_t kMaxLimit = 50;
constexpr std::size_t kMaxPhoto = 8'388'608;
// Room for the photo and the small fields beside it.
constexpr std::size_t kMaxForm = kMaxPhoto + 64 * 1024;

struct Module {
  const char* word;
  bool palm;
};
constexpr Module kModules[] = {{"palmistry", true}, {"physiognomy", false}};

std::string text_of(const Value& v) {
  return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "";
}
std::optional<std::int64_t> int_of(const Value& v) {
  if (std::holds_alternative<std::int64_t>(v)) return std::get<std::int64_t>(v);
  return std::nullopt;
}

std::string now_text(Database& db) {
  return std::get<std::string>(db.query("SELECT strftime('%Y-%m-%dT%H:%M:%fZ','now')").at(0).at(0));
}

std::optional<std::int64_t> parse_int(const std::string& text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  const std::size_t start = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (start == text.size()) return std::nullopt;
  for (std::size_t i = start; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  return std::stoll(text);
}

// The type the bytes say, as the service decides it.
std::optional<std::string> photo_type(const std::string& b) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  if (b.size() >= 3 && at(0) == 0xFF && at(1) == 0xD8 && at(2) == 0xFF) return "image/jpeg";
  if (b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return "image/png";
  if (b.size() >= 12 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WEBP") == 0) return "image/webp";
  return std::nullopt;
}

std::string encode_base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(std::max(n, 0)));
  return out;
}

std::string decode_base64(const std::string& text) {
  std::string out(3 * (text.size() / 4), '\0');
  const int n =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return {};
  std::size_t size = static_cast<std::size_t>(n);
  if (!text.empty() && text.back() == '=') --size;
  if (text.size() > 1 && text[text.size() - 2] == '=') --size;
  out.resize(size);
  return out;
}

// yyyy-mm-ddThh:mm:ss.sssZ, as the shell sends the list's window.
bool is_timestamp(const std::string& t) {
  if (t.size() != 24 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' ||
      t[19] != '.' || t[23] != 'Z')
    return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 22})
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

// The sample reading, in Markdown, in the request's language.
std::string sample_reading(bool palm, bool zh, const std::string& note) {
  std::string out;
  if (zh) {
    out = palm ? "# 手相解读（样例）\n\n" : "# 面相解读（样例）\n\n";
    out += "> 这是开发用替身服务器写的样例报告，不是真实的 AI 解读。\n\n";
    if (palm) {
      out +=
          "## 总览\n\n掌形匀称，掌纹清晰，整体气色平和。\n\n"
          "## 主要掌纹\n\n- **生命线**：弧度饱满，精力充沛。\n- **智慧线**：平直而长，思路清楚。\n"
          "- **感情线**：末端分叉，重情而有分寸。\n- **事业线**：自腕上行，事业稳中有进。\n\n";
    } else {
      out +=
          "## 总览\n\n五官端正，三庭比例协调，神采安定。\n\n"
          "## 三庭\n\n- **上庭**：额头开阔，早年得助。\n- **中庭**：鼻梁挺直，中年有为。\n"
          "- **下庭**：下颌圆润，晚景安稳。\n\n";
    }
    if (!note.empty()) out += "## 你关心的问题\n\n" + note + "\n\n样例报告不针对具体问题作答。\n\n";
    out += "## 提示\n\n样例内容仅供测试界面使用。\n";
  } else {
    out = palm ? "# Palm reading (sample)\n\n" : "# Face reading (sample)\n\n";
    out += "> This is a sample report written by the development stand-in, not a real AI reading.\n\n";
    if (palm) {
      out +=
          "## Overview\n\nAn even palm with clear lines and a calm overall tone.\n\n"
          "## Main lines\n\n- **Life line**: a full curve, plenty of energy.\n"
          "- **Head line**: long and straight, clear thinking.\n"
          "- **Heart line**: forked at its end, warm yet measured.\n"
          "- **Fate line**: rising from the wrist, steady progress at work.\n\n";
    } else {
      out +=
          "## Overview\n\nBalanced features, well-proportioned thirds and a settled expression.\n\n"
          "## The three zones\n\n- **Upper zone**: a broad forehead, early support.\n"
          "- **Middle zone**: a straight nose bridge, an active middle age.\n"
          "- **Lower zone**: a rounded jaw, a calm later life.\n\n";
    }
    if (!note.empty())
      out += "## Your question\n\n" + note + "\n\nA sample report does not answer particular questions.\n\n";
    out += "## Note\n\nThis sample text only exercises the interface.\n";
  }
  return out;
}

struct Stored {
  std::int64_t id = 0;
  std::string module;
  std::optional<std::int64_t> bazi_id;
  std::string user_message, language, created_at, updated_at;
  std::optional<std::int64_t> job;
  bool has_photo = false;
};

class Biometrics {
 public:
  explicit Biometrics(Standin& s) : s_(s), jobs_(report_jobs(s)) {
    s.db().exec(
        "CREATE TABLE IF NOT EXISTS biometric_readings (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id "
        "INTEGER "
        "NOT NULL, module TEXT NOT NULL, bazi_id INTEGER, user_message TEXT NOT NULL, language TEXT NOT "
        "NULL, "
        "image_mime TEXT, image_data TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, job_id "
        "INTEGER)");
  }

  std::vector<Stored> of_user(std::int64_t user, const std::string& module) {
    auto rows = s_.db().query(std::string(kColumns) + " WHERE user_id = ? AND module = ? ORDER BY id DESC",
                              {user, module});
    std::vector<Stored> out;
    for (const auto& r : rows) out.push_back(stored(r));
    return out;
  }
  std::optional<Stored> one(std::int64_t user, const std::string& module, std::int64_t id) {
    auto rows = s_.db().query(std::string(kColumns) + " WHERE user_id = ? AND module = ? AND id = ?",
                              {user, module, id});
    if (rows.empty()) return std::nullopt;
    return stored(rows[0]);
  }
  std::int64_t add(std::int64_t user, const std::string& module, std::optional<std::int64_t> bazi_id,
                   const std::string& note, const std::string& language, const std::string& mime,
                   const std::string& bytes) {
    const std::string now = now_text(s_.db());
    s_.db().exec(
        "INSERT INTO biometric_readings (user_id, module, bazi_id, user_message, language, image_mime, "
        "image_data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {user, module, bazi_id ? Value(*bazi_id) : Value(nullptr), note, language, mime, encode_base64(bytes),
         now, now});
    return s_.db().last_insert_id();
  }
  // The photo of a record of `user`: its type and bytes.
  std::optional<std::pair<std::string, std::string>> photo(std::int64_t user, std::int64_t id) {
    auto rows = s_.db().query(
        "SELECT image_mime, image_data FROM biometric_readings WHERE user_id = ? AND id = ? AND image_data "
        "IS NOT "
        "NULL",
        {user, id});
    if (rows.empty()) return std::nullopt;
    return std::pair{text_of(rows[0][0]), decode_base64(text_of(rows[0][1]))};
  }
  void set_job(std::int64_t id, std::int64_t job) {
    s_.db().exec("UPDATE biometric_readings SET job_id = ?, updated_at = ? WHERE id = ?",
                 {job, now_text(s_.db()), id});
  }
  void remove(std::int64_t id) { s_.db().exec("DELETE FROM biometric_readings WHERE id = ?", {id}); }
  std::optional<ReportJobs::View> job_of(const Stored& r) {
    return r.job ? jobs_.find(*r.job) : std::nullopt;
  }
  ReportJobs& jobs() { return jobs_; }

  // The record as the service answers it; the reading only where asked.
  json answer(const Request& req, const Stored& r, bool with_reading) {
    const auto job = job_of(r);
    json out = {
        {"id", r.id},
        {"module", r.module},
        {"baziId", r.bazi_id ? json(*r.bazi_id) : json(nullptr)},
        {"baziSnapshot", nullptr},
        {"userMessage", r.user_message.empty() ? json(nullptr) : json(r.user_message)},
        {"language", r.language},
        {"status", job ? job->status : 0},
        {"imageUrl", r.has_photo ? json(photo_url(req, r.id)) : json(nullptr)},
        {"imageDeletedAt", nullptr},
        {"createdAt", r.created_at},
        {"updatedAt", r.updated_at},
        {"startTime", job ? json(job->created_at) : json(nullptr)},
        {"estimatedEndTime",
         job && job->status == ReportJobs::kGenerating ? json(job->estimated_end_time) : json(nullptr)},
        {"endTime",
         job && job->status == ReportJobs::kCompleted ? json(job->estimated_end_time) : json(nullptr)}};
    if (with_reading && job && job->status == ReportJobs::kCompleted && job->document)
      out["narrativeMarkdown"] = job->document->value("markdown", "");
    return out;
  }

 private:
  static constexpr const char* kColumns =
      "SELECT id, module, bazi_id, user_message, language, created_at, updated_at, job_id, image_data IS NOT "
      "NULL "
      "FROM biometric_readings";

  static std::string photo_url(const Request& req, std::int64_t id) {
    return "https://" + req.get_header_value("Host") + "/media/biometric/" + std::to_string(id);
  }

  Stored stored(const Row& r) {
    Stored out;
    out.id = int_of(r[0]).value_or(0);
    out.module = text_of(r[1]);
    out.bazi_id = int_of(r[2]);
    out.user_message = text_of(r[3]);
    out.language = text_of(r[4]);
    out.created_at = text_of(r[5]);
    out.updated_at = text_of(r[6]);
    out.job = int_of(r[7]);
    out.has_photo = int_of(r[8]).value_or(0) != 0;
    return out;
  }

  Standin& s_;
  ReportJobs& jobs_;
};

void refuse(const Request& req, Response& res, const char* zh, const char* en) {
  Standin::envelope(res, nullptr, kBadRequest, Standin::say(req, zh, en));
}

// The upload's form: "image" (a photo file), "language", then optionally
// "baziId" and "userMessage", in that order and nothing else.
void upload(Standin& s, Biometrics& store, const Module& m, const Request& req, Response& res,
            const FormBody& form) {
  auto user = s.require_user(req, res);
  if (!user) return;
  if (!form.complete)
    return refuse(req, res, "上传内容不完整或过大", "The upload is incomplete or too large.");
  const auto& parts = form.parts;
  static const std::vector<std::string> kOrder = {"image", "language", "baziId", "userMessage"};
  std::size_t next = 0;
  for (const auto& part : parts) {
    while (next < kOrder.size() && kOrder[next] != part.name) ++next;
    if (next == kOrder.size()) return refuse(req, res, "上传字段无效", "The upload fields are not valid.");
    ++next;
  }
  if (parts.size() < 2 || parts[0].name != "image" || parts[1].name != "language")
    return refuse(req, res, "缺少照片或语言", "The photo or the language is missing.");
  const FormPart& image = parts[0];
  const auto type = photo_type(image.data);
  if (image.file_name.empty() || image.data.empty() || image.data.size() > kMaxPhoto || !type ||
      *type != image.content_type)
    return refuse(req, res, "照片格式无效", "The photo is not a valid JPG, PNG or WebP image.");
  std::optional<std::int64_t> bazi_id;
  std::string note;
  for (std::size_t i = 2; i < parts.size(); ++i) {
    if (parts[i].name == "baziId") {
      bazi_id = parse_int(parts[i].data);
      if (!bazi_id || *bazi_id < 1) return refuse(req, res, "命盘编号无效", "The chart ID is not valid.");
    } else {
      note = parts[i].data;
    }
  }
  const std::int64_t id = store.add(*user, m.word, bazi_id, note, parts[1].data, *type, image.data);
  Standin::envelope(res, store.answer(req, *store.one(*user, m.word, id), false));
}

struct Filters {
  std::int64_t limit = kDefaultLimit;
  std::optional<std::int64_t> last_id;
  std::set<std::int64_t> statuses;
  std::string start, end;
};

std::optional<Filters> read_filters(const Request& req) {
  Filters f;
  if (req.has_param("limit")) {
    auto limit = parse_int(req.get_param_value("limit"));
    if (!limit) return std::nullopt;
    f.limit = std::clamp<std::int64_t>(*limit, 1, kMaxLimit);
  }
  if (req.has_param("lastId")) {
    f.last_id = parse_int(req.get_param_value("lastId"));
    if (!f.last_id || *f.last_id < 1) return std::nullopt;
  }
  if (req.has_param("status")) {
    const std::string text = req.get_param_value("status");
    std::size_t from = 0;
    while (true) {
      const std::size_t comma = text.find(',', from);
      auto code = parse_int(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
      if (!code || *code < -2 || *code > 3) return std::nullopt;
      f.statuses.insert(*code);
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
  }
  for (auto [key, slot] : {std::pair{"startDate", &f.start}, std::pair{"endDate", &f.end}}) {
    if (!req.has_param(key)) continue;
    if (!is_timestamp(req.get_param_value(key))) return std::nullopt;
    *slot = req.get_param_value(key);
  }
  return f;
}

void register_module(Standin& s, Biometrics& store, const Module& m) {
  const std::string base = std::string("/v1/") + m.word;

  s.post_form(base, kMaxForm, [&s, &store, &m](const Request& req, Response& res, const FormBody& form) {
    upload(s, store, m, req, res, form);
  });

  s.get(base, [&s, &store, &m](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    const auto filters = read_filters(req);
    if (!filters) return refuse(req, res, "查询参数无效", "The query parameters are not valid.");
    std::vector<json> matching;
    for (const auto& r : store.of_user(*user, m.word)) {
      json item = store.answer(req, r, false);
      if (!filters->statuses.empty() && !filters->statuses.count(item["status"].get<std::int64_t>()))
        continue;
      // The stored times have the shape of the window's bounds, so text order is time order.
      if (!filters->start.empty() && r.created_at < filters->start) continue;
      if (!filters->end.empty() && r.created_at > filters->end) continue;
      matching.push_back(std::move(item));
    }
    json items = json::array();
    for (const auto& item : matching) {
      if (filters->last_id && item["id"].get<std::int64_t>() >= *filters->last_id) continue;
      if (static_cast<std::int64_t>(items.size()) == filters->limit + 1) break;
      items.push_back(item);
    }
    const bool has_more = static_cast<std::int64_t>(items.size()) > filters->limit;
    if (has_more) items.erase(items.end() - 1);
    json page = {{"hasMore", has_more},
                 {"lastId", items.empty() ? json(nullptr) : items.back()["id"]},
                 {"limit", filters->limit},
                 {"total", matching.size()}};
    Standin::envelope(res, {{"list", items}, {"pagination", page}});
  });

  s.get(base + R"(/report/(\d{1,18}))", [&s, &store, &m](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    auto record = store.one(*user, m.word, std::stoll(req.matches[1]));
    if (!record)
      return Standin::envelope(res, nullptr, kNotFound,
                               Standin::say(req, "记录不存在", "The reading does not exist."));
    Standin::envelope(res, {{"record", store.answer(req, *record, true)}});
  });

  s.get(base + R"(/progress/(\d{1,18}))", [&s, &store, &m](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    auto record = store.one(*user, m.word, std::stoll(req.matches[1]));
    if (!record)
      return Standin::envelope(res, nullptr, kNotFound,
                               Standin::say(req, "记录不存在", "The reading does not exist."));
    const auto job = store.job_of(*record);
    const json shown = store.answer(req, *record, false);
    Standin::envelope(res, {{"recordId", record->id},
                            {"status", shown["status"]},
                            {"progress", job ? job->progress : 0},
                            {"startTime", shown["startTime"]},
                            {"estimatedEndTime", shown["estimatedEndTime"]},
                            {"endTime", shown["endTime"]}});
  });

  s.post(base + "/generate-report", [&s, &store, &m](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    json body = json::parse(req.body, nullptr, false);
    const json id = body.is_object() ? body.value("id", json()) : json();
    auto record = id.is_number_integer() ? store.one(*user, m.word, id.get<std::int64_t>()) : std::nullopt;
    if (!record)
      return Standin::envelope(res, nullptr, kNotFound,
                               Standin::say(req, "记录不存在", "The reading does not exist."));
    auto job = store.job_of(*record);
    // A reading being written or written already is not ordered twice; a
    // failed one may be ordered again.
    if (!job || job->status == ReportJobs::kFailed) {
      const bool zh = Standin::say(req, "zh", "en") == "zh";
      const bool palm = m.palm;
      const std::string note = record->user_message;
      const std::int64_t job_id = store.jobs().create(
          [palm, zh, note] {
            return json{{"markdown", sample_reading(palm, zh, note)}};
          },
          ReportJobs::notice(req, *user, m.word, record->id));
      store.set_job(record->id, job_id);
      job = store.jobs().find(job_id);
    }
    json data = {{"recordId", record->id}, {"status", job->status}};
    if (job->status == ReportJobs::kGenerating) data["estimatedEndTime"] = job->estimated_end_time;
    Standin::envelope(res, data);
  });

  s.del(base, [&s, &store, &m](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    json body = json::parse(req.body, nullptr, false);
    const json ids = body.is_object() ? body.value("ids", json()) : json();
    if (!ids.is_array() || ids.empty())
      return refuse(req, res, "缺少记录编号", "The reading IDs are missing.");
    std::int64_t deleted = 0;
    for (const auto& id : ids) {
      if (!id.is_number_integer()) continue;
      if (auto record = store.one(*user, m.word, id.get<std::int64_t>())) {
        store.remove(record->id);
        ++deleted;
      }
    }
    Standin::envelope(res, {{"deleted", deleted}});
  });
}

}  // namespace

void register_biometric_routes(Standin& s) {
  static std::unique_ptr<Biometrics> store;
  store = std::make_unique<Biometrics>(s);
  for (const auto& m : kModules) register_module(s, *store, m);

  // The photo itself, for its owner only (the shell sends the session to the
  // API host); a photo that is gone answers 404.
  s.get(R"(/media/biometric/(\d{1,18}))", [&s](const Request& req, Response& res) {
    auto user = s.bearer_user(req);
    auto photo = user ? store->photo(*user, std::stoll(req.matches[1])) : std::nullopt;
    if (!photo) {
      res.status = 404;
      return;
    }
    res.set_content(photo->second, photo->first);
  });
}

}  // namespace standin
