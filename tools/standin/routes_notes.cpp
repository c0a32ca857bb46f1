// Calendar notes: per-user dated notes kept in SQLite. Listing by a range of
// event dates, create, update and delete, all for the bearer's user only.
#include <openssl/rand.h>

#include <cstdio>

#include "routes.hpp"

namespace standin {
namespace {

constexpr std::int64_t kBadRequest = 400;
constexpr std::int64_t kNotFound = 404;

std::string new_note_uuid() {
  unsigned char b[16];
  if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("no randomness");
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  char text[37];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  return text;
}

std::string now_text(Database& db) {
  auto rows = db.query("SELECT strftime('%Y-%m-%dT%H:%M:%fZ','now')");
  return std::get<std::string>(rows.at(0).at(0));
}

std::string text_of(const Value& v) {
  return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "";
}

json note_json(const Row& r) {
  json tags = json::parse(text_of(r[6]), nullptr, false);
  if (!tags.is_array()) tags = json::array();
  return {{"uuid", text_of(r[0])},
          {"title", text_of(r[1])},
          {"content", text_of(r[2])},
          {"eventDate", text_of(r[3])},
          {"fortune", text_of(r[4])},
          {"score", std::get<std::int64_t>(r[5])},
          {"tags", tags},
          {"createdAt", text_of(r[7])},
          {"updatedAt", text_of(r[8])}};
}

// The body of a create or update: the fields the shell sends, checked only
// for presence and kind (the shell does the real checking).
std::optional<json> note_body(const Request& req, Response& res) {
  json body = json::parse(req.body, nullptr, false);
  const bool ok = body.is_object() && body.contains("title") && body["title"].is_string() &&
                  body.contains("content") && body["content"].is_string() && body.contains("eventDate") &&
                  body["eventDate"].is_string() && body.value("fortune", json("")).is_string() &&
                  body.value("score", json(50)).is_number_integer() &&
                  body.value("tags", json::array()).is_array();
  if (!ok) {
    Standin::envelope(res, nullptr, kBadRequest,
                      Standin::say(req, "笔记内容不完整", "The note is incomplete."));
    return std::nullopt;
  }
  return body;
}

}  // namespace

void register_note_routes(Standin& s) {
  s.db().exec(
      "CREATE TABLE IF NOT EXISTS notes (uuid TEXT PRIMARY KEY, user_id INTEGER NOT NULL, title TEXT NOT "
      "NULL, "
      "content TEXT NOT NULL, event_date TEXT NOT NULL, fortune TEXT NOT NULL, score INTEGER NOT NULL, "
      "tags TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL)");
  const std::string columns =
      "uuid, title, content, event_date, fortune, score, tags, created_at, updated_at";

  s.post("/v1/note/get_note_by_date", [&s, columns](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.value("start_date", json()).is_string() ||
        !body.value("end_date", json()).is_string()) {
      Standin::envelope(res, nullptr, kBadRequest,
                        Standin::say(req, "日期范围无效", "The date range is not valid."));
      return;
    }
    auto rows =
        s.db().query("SELECT " + columns +
                         " FROM notes WHERE user_id = ? AND event_date >= ? AND event_date <= ? "
                         "ORDER BY event_date, created_at",
                     {*user, body["start_date"].get<std::string>(), body["end_date"].get<std::string>()});
    json list = json::array();
    for (const auto& r : rows) list.push_back(note_json(r));
    Standin::envelope(res, {{"list", list}});
  });

  s.post("/v1/note/create", [&s](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    auto body = note_body(req, res);
    if (!body) return;
    const std::string uuid = new_note_uuid();
    const std::string now = now_text(s.db());
    s.db().exec(
        "INSERT INTO notes VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {uuid, *user, (*body)["title"].get<std::string>(), (*body)["content"].get<std::string>(),
         (*body)["eventDate"].get<std::string>(), body->value("fortune", std::string()),
         body->value("score", std::int64_t{50}), body->value("tags", json::array()).dump(), now, now});
    Standin::envelope(res, {{"uuid", uuid}});
  });

  s.post("/v1/note/update", [&s](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    auto body = note_body(req, res);
    if (!body) return;
    const json uuid = body->value("uuid", json());
    if (!uuid.is_string()) {
      Standin::envelope(res, nullptr, kBadRequest,
                        Standin::say(req, "缺少笔记编号", "The note ID is missing."));
      return;
    }
    auto found = s.db().query("SELECT uuid FROM notes WHERE uuid = ? AND user_id = ?",
                              {uuid.get<std::string>(), *user});
    if (found.empty()) {
      Standin::envelope(res, nullptr, kNotFound, Standin::say(req, "笔记不存在", "The note does not exist."));
      return;
    }
    s.db().exec(
        "UPDATE notes SET title = ?, content = ?, event_date = ?, fortune = ?, score = ?, tags = ?, "
        "updated_at = ? "
        "WHERE uuid = ? AND user_id = ?",
        {(*body)["title"].get<std::string>(), (*body)["content"].get<std::string>(),
         (*body)["eventDate"].get<std::string>(), body->value("fortune", std::string()),
         body->value("score", std::int64_t{50}), body->value("tags", json::array()).dump(), now_text(s.db()),
         uuid.get<std::string>(), *user});
    Standin::envelope(res, {{"uuid", uuid}});
  });

  s.del(R"(/v1/note/([A-Za-z0-9_-]+))", [&s](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    const std::string uuid = req.matches[1];
    auto found = s.db().query("SELECT uuid FROM notes WHERE uuid = ? AND user_id = ?", {uuid, *user});
    if (found.empty()) {
      Standin::envelope(res, nullptr, kNotFound, Standin::say(req, "笔记不存在", "The note does not exist."));
      return;
    }
    s.db().exec("DELETE FROM notes WHERE uuid = ? AND user_id = ?", {uuid, *user});
    Standin::envelope(res, nullptr);
  });
}

}  // namespace standin
