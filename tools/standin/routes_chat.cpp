// Report chat: one chat session per user and report, its messages, and a
// short sample answer to each question that quotes the report's title.
#include <string>

#include "routes.hpp"

namespace standin {
namespace {

constexpr std::int64_t kBadRequest = 400;
constexpr std::int64_t kNotFound = 404;

std::string text_of(const Value& v) {
  return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "";
}
std::int64_t int_of(const Value& v) {
  return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : 0;
}

json session_json(const Row& r) {
  return {
      {"id", int_of(r[0])}, {"refId", int_of(r[1])}, {"refType", text_of(r[2])}, {"title", text_of(r[3])}};
}

json message_json(const Row& r) {
  return {{"id", int_of(r[0])},
          {"role", text_of(r[1])},
          {"content", text_of(r[2])},
          {"createdAt", text_of(r[3])}};
}

// The title of the report a chat is about: the bazi report's own title when
// the stand-in wrote that report, else the title the chat was opened with.
std::string report_title(Database& db, const Row& session) {
  auto rows = db.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'bazi_reports'");
  if (!rows.empty()) {
    auto found = db.query("SELECT title FROM bazi_reports WHERE id = ? AND report_type = ?",
                          {int_of(session[1]), text_of(session[2])});
    if (!found.empty()) return text_of(found[0][0]);
  }
  return text_of(session[3]);
}

}  // namespace

void register_chat_routes(Standin& s) {
  s.db().exec(
      "CREATE TABLE IF NOT EXISTS chat_sessions (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT "
      "NULL, "
      "ref_id INTEGER NOT NULL, ref_type TEXT NOT NULL, title TEXT NOT NULL, UNIQUE (user_id, ref_type, "
      "ref_id))");
  s.db().exec(
      "CREATE TABLE IF NOT EXISTS chat_messages (id INTEGER PRIMARY KEY AUTOINCREMENT, session_id INTEGER "
      "NOT NULL, "
      "role TEXT NOT NULL, content TEXT NOT NULL, client_msg_id TEXT, created_at TEXT NOT NULL)");
  const std::string session_columns = "id, ref_id, ref_type, title";

  s.post("/v1/chat/sessions", [&s, session_columns](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.value("refId", json()).is_number_integer() ||
        !body.value("refType", json()).is_string() || !body.value("title", json()).is_string() ||
        body.value("type", json()) != "report") {
      Standin::envelope(res, nullptr, kBadRequest,
                        Standin::say(req, "会话请求不完整", "The chat request is incomplete."));
      return;
    }
    const std::vector<Value> key = {*user, body["refType"].get<std::string>(),
                                    body["refId"].get<std::int64_t>()};
    const std::string find =
        "SELECT " + session_columns + " FROM chat_sessions WHERE user_id = ? AND ref_type = ? AND ref_id = ?";
    auto rows = s.db().query(find, key);
    const bool reused = !rows.empty();
    if (!reused) {
      s.db().exec("INSERT INTO chat_sessions (user_id, ref_type, ref_id, title) VALUES (?, ?, ?, ?)",
                  {*user, body["refType"].get<std::string>(), body["refId"].get<std::int64_t>(),
                   body["title"].get<std::string>()});
      rows = s.db().query(find, key);
    }
    Standin::envelope(res, {{"reused", reused}, {"session", session_json(rows.at(0))}});
  });

  auto owned_session = [&s, session_columns](const Request& req, Response& res,
                                             std::int64_t user) -> std::optional<Row> {
    auto rows = s.db().query("SELECT " + session_columns + " FROM chat_sessions WHERE id = ? AND user_id = ?",
                             {std::stoll(req.matches[1]), user});
    if (rows.empty()) {
      Standin::envelope(res, nullptr, kNotFound, Standin::say(req, "会话不存在", "The chat does not exist."));
      return std::nullopt;
    }
    return rows[0];
  };

  s.get(R"(/v1/chat/sessions/(\d{1,18})/messages)", [&s, owned_session](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    auto session = owned_session(req, res, *user);
    if (!session) return;
    const std::int64_t limit = req.has_param("limit")
                                   ? std::clamp(std::atoll(req.get_param_value("limit").c_str()), 1LL, 100LL)
                                   : 100;
    auto rows = s.db().query(
        "SELECT id, role, content, created_at FROM chat_messages WHERE session_id = ? ORDER BY id LIMIT ?",
        {int_of((*session)[0]), limit});
    json items = json::array();
    for (const auto& r : rows) items.push_back(message_json(r));
    Standin::envelope(res, {{"session", session_json(*session)}, {"items", items}});
  });

  s.post(R"(/v1/chat/sessions/(\d{1,18})/messages)", [&s, owned_session](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.value("content", json()).is_string() ||
        !body.value("clientMsgId", json()).is_string()) {
      Standin::envelope(res, nullptr, kBadRequest,
                        Standin::say(req, "消息不完整", "The message is incomplete."));
      return;
    }
    auto session = owned_session(req, res, *user);
    if (!session) return;
    const std::int64_t session_id = int_of((*session)[0]);
    auto insert = [&s, session_id](const std::string& role, const std::string& content,
                                   const Value& client_id) {
      return s.db()
          .query(
              "INSERT INTO chat_messages (session_id, role, content, client_msg_id, created_at) "
              "VALUES (?, ?, ?, ?, strftime('%Y-%m-%d %H:%M:%S','now')) RETURNING id, role, content, "
              "created_at",
              {session_id, role, content, client_id})
          .at(0);
    };
    const std::string title = report_title(s.db(), *session);
    const Row question =
        insert("user", body["content"].get<std::string>(), body["clientMsgId"].get<std::string>());
    const std::string reply = Standin::say(req, "", "") +
                              (Standin::say(req, "zh", "en") == "zh"
                                   ? "样例回复：关于《" + title + "》，这是测试服务的示意回答，并非真实解读。"
                                   : "Sample reply about \"" + title +
                                         "\": this is a placeholder answer from the test service, not a "
                                         "real reading.");
    const Row answer = insert("assistant", reply, nullptr);
    Standin::envelope(res,
                      {{"userMessage", message_json(question)}, {"assistantMessage", message_json(answer)}});
  });
}

}  // namespace standin
