// Palm (palmistry) and face (physiognomy) readings on the one record route
// family (record_family.hpp): a multipart photo upload that becomes a
// per-user record, the photo served back from the API host under
// /media/biometric/<id>, the reading's progress, and the reading itself as
// Markdown in the request's language, written over time by the shared
// report-job store (its speed set through /__standin/report-jobs, so tests
// never wait).
#include <openssl/evp.h>

#include <algorithm>
#include <string>
#include <vector>

#include "record_family.hpp"
#include "routes.hpp"

namespace standin {
namespace {

constexpr std::int64_t kBadRequest = 400;
constexpr std::size_t kMaxPhoto = 8'388'608;
// Room for the photo and the small fields beside it.
constexpr std::size_t kMaxForm = kMaxPhoto + 64 * 1024;

std::string text_of(const Value& v) {
  return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "";
}
std::optional<std::int64_t> int_of(const Value& v) {
  if (std::holds_alternative<std::int64_t>(v)) return std::get<std::int64_t>(v);
  return std::nullopt;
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

constexpr const char* kTable = "biometric_readings";

// The record's own columns, in the table's order.
enum Column : std::size_t { kBaziId, kUserMessage, kLanguage, kImageMime, kHasPhoto };

RecordTable biometric_table() {
  return {kTable,
          "module",
          "%Y-%m-%dT%H:%M:%fZ",
          {{"bazi_id", "INTEGER"},
           {"user_message", "TEXT NOT NULL"},
           {"language", "TEXT NOT NULL"},
           {"image_mime", "TEXT"},
           // A record is read without its photo, only whether it has one.
           {"image_data", "TEXT", "image_data IS NOT NULL"}}};
}

std::string photo_url(const Request& req, std::int64_t id) {
  return "https://" + req.get_header_value("Host") + "/media/biometric/" + std::to_string(id);
}

// The record as the service answers it (the reading itself comes as
// `narrativeMarkdown` where asked for).
json biometric_members(const std::string& module, const Request& req, const StoredRecord& r,
                       const JobView& job) {
  const std::string note = text_of(r.own[kUserMessage]);
  const auto bazi_id = int_of(r.own[kBaziId]);
  return {
      {"module", module},
      {"baziId", bazi_id ? json(*bazi_id) : json(nullptr)},
      {"baziSnapshot", nullptr},
      {"userMessage", note.empty() ? json(nullptr) : json(note)},
      {"language", text_of(r.own[kLanguage])},
      {"imageUrl", int_of(r.own[kHasPhoto]).value_or(0) != 0 ? json(photo_url(req, r.id)) : json(nullptr)},
      {"imageDeletedAt", nullptr},
      {"startTime", job ? json(job->created_at) : json(nullptr)},
      {"estimatedEndTime", nullptr},  // set while the reading is being written
      {"endTime", job && job->status == ReportJobs::kCompleted ? json(job->ended_at) : json(nullptr)}};
}

void refuse(const Request& req, Response& res, const char* zh, const char* en) {
  Standin::envelope(res, nullptr, kBadRequest, Standin::say(req, zh, en));
}

// The upload's form: "image" (a photo file), "language", then optionally
// "baziId" and "userMessage", in that order and nothing else.
void upload(Standin& s, RecordRoutes& family, const Request& req, Response& res, const FormBody& form) {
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
      bazi_id = whole_number(parts[i].data);
      if (!bazi_id || *bazi_id < 1) return refuse(req, res, "命盘编号无效", "The chart ID is not valid.");
    } else {
      note = parts[i].data;
    }
  }
  const std::int64_t id = family.add(*user, {bazi_id ? Value(*bazi_id) : Value(nullptr), note, parts[1].data,
                                             *type, encode_base64(image.data)});
  Standin::envelope(res, family.answer(req, *family.one(*user, id), false));
}

// The reading's progress: its status, percentage and times.
void progress(Standin& s, RecordRoutes& family, const Request& req, Response& res) {
  auto user = s.require_user(req, res);
  if (!user) return;
  const auto record = family.one(*user, std::stoll(req.matches[1]));
  if (!record) return family.not_found(req, res);
  const auto job = family.job_of(*record);
  const json shown = family.answer(req, *record, false);
  Standin::envelope(res, {{"recordId", record->id},
                          {"status", shown["status"]},
                          {"progress", job ? job->progress : 0},
                          {"startTime", shown["startTime"]},
                          {"estimatedEndTime", shown["estimatedEndTime"]},
                          {"endTime", shown["endTime"]}});
}

RecordFamily module_family(const char* word, bool palm) {
  RecordFamily f;
  f.word = word;
  f.table = biometric_table();
  f.noun = {"记录", "reading"};
  f.members = [module = std::string(word)](const Request& req, const StoredRecord& r, const JobView& job) {
    return biometric_members(module, req, r, job);
  };
  f.report_members = [](const json& document) {
    return json{{"narrativeMarkdown", document.value("markdown", "")}};
  };
  f.writer = [palm](const StoredRecord& record, bool zh) -> ReportJobs::Builder {
    return [palm, zh, note = text_of(record.own[kUserMessage])] {
      return json{{"markdown", sample_reading(palm, zh, note)}};
    };
  };
  f.dates = DateBounds::instant;
  return f;
}

}  // namespace

void register_biometric_routes(Standin& s) {
  for (const auto& [word, palm] : {std::pair{"palmistry", true}, std::pair{"physiognomy", false}}) {
    RecordRoutes& family = register_record_family(s, module_family(word, palm));
    s.post_form(std::string("/v1/") + word, kMaxForm,
                [&s, &family](const Request& req, Response& res, const FormBody& form) {
                  upload(s, family, req, res, form);
                });
    s.get(std::string("/v1/") + word + R"(/progress/(\d{1,18}))",
          [&s, &family](const Request& req, Response& res) { progress(s, family, req, res); });
  }

  // The photo itself, for its owner only (the shell sends the session to the
  // API host); a photo that is gone answers 404.
  s.get(R"(/media/biometric/(\d{1,18}))", [&s](const Request& req, Response& res) {
    const auto user = s.bearer_user(req);
    const auto rows = user ? s.db().query(std::string("SELECT image_mime, image_data FROM ") + kTable +
                                              " WHERE user_id = ? AND id = ? AND image_data IS NOT NULL",
                                          {*user, std::stoll(req.matches[1])})
                           : std::vector<Row>();
    if (rows.empty()) {
      res.status = 404;
      return;
    }
    res.set_content(decode_base64(text_of(rows[0][1])), text_of(rows[0][0]));
  });
}

}  // namespace standin
