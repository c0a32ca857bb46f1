// Feedback and notifications: a user's tickets with their conversation, the
// screenshots they upload and the pictures served back, and the user's
// notifications in four collections with read marks and unread counts.
//
// The service's staff answers every ticket and every message of the user a
// few seconds later (the delay is a setting tests shorten): the reply joins
// the conversation, is kept on the ticket, moves a pending ticket to
// "processing" and brings the user a feedback notification. The feedback
// collection lists tickets, not replies: one item per ticket, whose id is the
// ticket's (the program opens that ticket from it), showing the latest reply.
//
// Finished reports bring their owner a system notification too: the report
// job store adds it (report_jobs.hpp) through add_notification.
//
// Control routes for tests: /__standin/feedback/settings (replyDelayMs),
// /__standin/notifications (add one to a user's collection) and
// /__standin/feedback/hold|release {path} (keep the answers of a screenshot
// upload or of a notification collection back until released, so a test can
// change the session while they wait).
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <limits>
#include <memory>
#include <string>

#include "gates.hpp"
#include "notifications.hpp"
#include "report_jobs.hpp"
#include "routes.hpp"

namespace standin {
namespace {

constexpr std::int64_t kBadRequest = 400;
constexpr std::int64_t kNotFound = 404;
constexpr std::size_t kMaxPictureBytes = 5'242'880;

std::string text_of(const Value& v) {
  return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "";
}
std::int64_t int_of(const Value& v) {
  return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : 0;
}
json text_or_null(const Value& v) {
  return std::holds_alternative<std::string>(v) ? json(std::get<std::string>(v)) : json(nullptr);
}

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// "2024-03-05T08:09:10.123Z" of a moment in milliseconds.
std::string iso_time(std::int64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  char out[40];
  std::snprintf(out, sizeof out, "%s.%03dZ", text, static_cast<int>(ms % 1000));
  return out;
}

// The notification service's own form: "2024-03-05 08:09:10".
std::string server_time(std::int64_t ms) {
  std::string iso = iso_time(ms);
  return iso.substr(0, 10) + " " + iso.substr(11, 8);
}

std::string base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string unbase64(const std::string& text) {
  std::string out(3 * (text.size() / 4) + 3, '\0');
  const int n =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return {};
  out.resize(static_cast<std::size_t>(n));
  // EVP_DecodeBlock counts the padding as zero bytes.
  std::size_t pad = 0;
  for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it) ++pad;
  out.resize(out.size() - std::min(pad, out.size()));
  return out;
}

std::string random_hex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes));
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : raw) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

const char* sniff_mime(const std::string& bytes) {
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0) return "image/jpeg";
  if (bytes.size() >= 8 && bytes.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) == 0) return "image/png";
  if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WEBP") == 0)
    return "image/webp";
  return nullptr;
}

bool is_feedback_type(const json& v) {
  return v.is_string() && (v == "bug" || v == "suggestion" || v == "complaint" || v == "other");
}

bool is_text(const json& v, std::size_t max_bytes, bool may_be_empty = false) {
  return v.is_string() && (may_be_empty || !v.get_ref<const std::string&>().empty()) &&
         v.get_ref<const std::string&>().size() <= max_bytes;
}

bool is_address_list(const json& v, std::size_t max) {
  if (!v.is_array() || v.size() > max) return false;
  return std::all_of(v.begin(), v.end(), [](const json& a) { return a.is_string(); });
}

struct Area {
  std::atomic<std::int64_t> reply_delay_ms{4000};
  Gates gates;
};

struct Collection {
  const char* word;
  const char* category;
};
constexpr Collection kCollections[] = {
    {"system", "system"}, {"likes", "like"}, {"replies", "comment"}, {"feedbacks", "feedback"}};

const char* category_of(const std::string& word) {
  for (const auto& c : kCollections)
    if (word == c.word) return c.category;
  return nullptr;
}

const std::string kTicketColumns =
    "id, type, status, title, description, contact, screenshot_urls, created_ms, updated_ms";

// A ticket as the service answers it; a staff reply that is due counts.
json ticket_json(Database& db, const Row& r) {
  const std::int64_t id = int_of(r[0]);
  auto reply = db.query(
      "SELECT content, visible_ms FROM feedback_messages WHERE feedback_id = ? AND sender_type = 'admin' AND "
      "visible_ms <= ? ORDER BY id DESC LIMIT 1",
      {id, now_ms()});
  std::int64_t status = int_of(r[2]);
  std::int64_t updated = int_of(r[8]);
  json admin_reply = nullptr;
  if (!reply.empty()) {
    admin_reply = text_of(reply[0][0]);
    if (status == 0) status = 1;
    updated = std::max(updated, int_of(reply[0][1]));
  }
  return {{"id", id},
          {"type", text_of(r[1])},
          {"status", status},
          {"title", text_of(r[3])},
          {"description", text_of(r[4])},
          {"contact", text_or_null(r[5])},
          {"adminReply", admin_reply},
          {"screenshotUrls", json::parse(text_of(r[6]), nullptr, false)},
          {"createdAt", iso_time(int_of(r[7]))},
          {"updatedAt", updated > int_of(r[7]) ? json(iso_time(updated)) : json(nullptr)}};
}

json message_json(const Row& r) {
  return {{"id", int_of(r[0])},
          {"senderType", text_of(r[1])},
          {"senderName", text_or_null(r[2])},
          {"content", text_or_null(r[3])},
          {"imageUrls", json::parse(text_of(r[4]), nullptr, false)},
          {"createdAt", iso_time(int_of(r[5]))}};
}

json notification_json(const std::string& category, const Row& r) {
  // id, title, content, ref_type, ref_id, feedback_title, is_read, read_ms, created_ms
  json item = {{"id", int_of(r[0])},
               {"isRead", int_of(r[6]) != 0},
               {"readAt", int_of(r[7]) ? json(server_time(int_of(r[7]))) : json(nullptr)},
               {"createdAt", server_time(int_of(r[8]))}};
  if (category == "system") {
    item["title"] = text_of(r[1]);
    item["content"] = text_or_null(r[2]);
    item["refType"] = text_or_null(r[3]);
    item["refId"] = std::holds_alternative<std::int64_t>(r[4]) ? json(int_of(r[4])) : json(nullptr);
  } else if (category == "like") {
    item["commentContent"] = text_or_null(r[2]);
  } else if (category == "comment") {
    item["replyContent"] = text_or_null(r[2]);
  } else {
    item["adminReply"] = text_or_null(r[2]);
    item["feedbackTitle"] = text_or_null(r[5]);
    item["feedbackId"] = int_of(r[4]);
  }
  return item;
}

// The staff's answer to a ticket or message, due after the reply delay,
// and the notification that tells the user.
void schedule_staff_reply(Standin& s, Area& area, const Request& req, std::int64_t user, std::int64_t ticket,
                          const std::string& title) {
  const std::int64_t due = now_ms() + area.reply_delay_ms.load();
  const std::string reply =
      Standin::say(req, "您好，我们已收到您的反馈，正在处理中。这是测试服务的示意回复。",
                   "Hello, we have received your feedback and are looking into it. This is a sample reply "
                   "from the test service.");
  s.db().exec(
      "INSERT INTO feedback_messages (feedback_id, sender_type, sender_name, content, image_urls, "
      "created_ms, "
      "visible_ms) VALUES (?, 'admin', ?, ?, '[]', ?, ?)",
      {ticket, Standin::say(req, "客服小组", "Support team"), reply, due, due});
  NewNotification note;
  note.user = user;
  note.category = "feedback";
  note.content = reply;
  note.ref_id = ticket;
  note.feedback_title = title;
  note.created_ms = due;
  add_notification(s.db(), note);
}

}  // namespace

void create_notification_table(Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS notifications (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT "
      "NULL, "
      "category TEXT NOT NULL, title TEXT, content TEXT, ref_type TEXT, ref_id INTEGER, feedback_title TEXT, "
      "is_read INTEGER NOT NULL, read_ms INTEGER NOT NULL, created_ms INTEGER NOT NULL)");
}

std::int64_t add_notification(Database& db, const NewNotification& n) {
  const auto rows = db.query(
      "INSERT INTO notifications (user_id, category, title, content, ref_type, ref_id, feedback_title, "
      "is_read, read_ms, created_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
      {n.user, n.category, n.title, n.content, n.ref_type, n.ref_id, n.feedback_title,
       static_cast<std::int64_t>(n.read), n.read ? n.created_ms : 0, n.created_ms});
  return int_of(rows.at(0).at(0));
}

namespace {

using AreaRef = std::shared_ptr<Area>;

void create_feedback_tables(Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS feedback_tickets (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER "
      "NOT "
      "NULL, type TEXT NOT NULL, status INTEGER NOT NULL, title TEXT NOT NULL, description TEXT NOT NULL, "
      "contact TEXT, screenshot_urls TEXT NOT NULL, device_info TEXT, created_ms INTEGER NOT NULL, "
      "updated_ms "
      "INTEGER NOT NULL)");
  db.exec(
      "CREATE TABLE IF NOT EXISTS feedback_messages (id INTEGER PRIMARY KEY AUTOINCREMENT, feedback_id "
      "INTEGER "
      "NOT NULL, sender_type TEXT NOT NULL, sender_name TEXT, content TEXT, image_urls TEXT NOT NULL, "
      "created_ms "
      "INTEGER NOT NULL, visible_ms INTEGER NOT NULL)");
  db.exec(
      "CREATE TABLE IF NOT EXISTS feedback_pictures (name TEXT PRIMARY KEY, user_id INTEGER NOT NULL, mime "
      "TEXT "
      "NOT NULL, data TEXT NOT NULL)");
  create_notification_table(db);
}

void refuse(const Request& req, Response& res, const char* zh, const char* en) {
  Standin::envelope(res, nullptr, kBadRequest, Standin::say(req, zh, en), 400);
}

// Screenshots the user uploads for a ticket, and the pictures served back.
void register_screenshot_routes(Standin& s, const AreaRef& area) {
  s.post("/v1/feedback/upload-screenshot", [&s, area](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    area->gates.pass(req.path);
    if (!req.has_file("file")) return refuse(req, res, "请选择图片", "Choose a picture.");
    const auto file = req.get_file_value("file");
    const char* mime = sniff_mime(file.content);
    if (!mime || file.content.empty() || file.content.size() > kMaxPictureBytes)
      return refuse(req, res, "仅支持 5MB 以内的 JPG、PNG 或 WebP 图片",
                    "Only JPG, PNG or WebP pictures up to 5 MB.");
    const std::string name = random_hex(16);
    s.db().exec("INSERT INTO feedback_pictures (name, user_id, mime, data) VALUES (?, ?, ?, ?)",
                {name, *user, std::string(mime), base64(file.content)});
    const std::string host = req.get_header_value("Host");
    Standin::envelope(res, {{"url", "https://" + host + "/v1/feedback/pictures/" + name}});
  });

  // The stored pictures, as the object store serves them: no session needed.
  s.get(R"(/v1/feedback/pictures/([0-9a-f]{32}))", [&s](const Request& req, Response& res) {
    auto rows = s.db().query("SELECT mime, data FROM feedback_pictures WHERE name = ?",
                             {std::string(req.matches[1])});
    if (rows.empty()) {
      res.status = 404;
      return;
    }
    res.set_content(unbase64(text_of(rows[0][1])), text_of(rows[0][0]));
  });
}

// The ticket of the path, when it is the user's; else answers 404.
std::optional<Row> owned_ticket(Standin& s, const Request& req, Response& res, std::int64_t user) {
  auto rows = s.db().query("SELECT " + kTicketColumns + " FROM feedback_tickets WHERE id = ? AND user_id = ?",
                           {std::stoll(req.matches[1]), user});
  if (rows.empty()) {
    Standin::envelope(res, nullptr, kNotFound,
                      Standin::say(req, "反馈不存在", "The feedback does not exist."), 404);
    return std::nullopt;
  }
  return rows[0];
}

// The user's tickets: listed newest first, opened, filed, deleted while pending.
void register_ticket_routes(Standin& s, const AreaRef& area) {
  s.get("/v1/feedback", [&s](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    const std::int64_t limit =
        req.has_param("limit") ? std::clamp(std::atoll(req.get_param_value("limit").c_str()), 1LL, 50LL) : 20;
    std::string where = " FROM feedback_tickets WHERE user_id = ?";
    std::vector<Value> params = {*user};
    if (req.has_param("status")) {
      where += " AND status = ?";
      params.emplace_back(static_cast<std::int64_t>(std::atoll(req.get_param_value("status").c_str())));
    }
    if (req.has_param("type")) {
      where += " AND type = ?";
      params.emplace_back(req.get_param_value("type"));
    }
    if (req.has_param("keyword")) {
      where += " AND (instr(title, ?) > 0 OR instr(description, ?) > 0)";
      params.emplace_back(req.get_param_value("keyword"));
      params.emplace_back(req.get_param_value("keyword"));
    }
    const std::int64_t total = int_of(s.db().query("SELECT COUNT(*)" + where, params).at(0)[0]);
    if (req.has_param("lastId")) {
      where += " AND id < ?";
      params.emplace_back(static_cast<std::int64_t>(std::atoll(req.get_param_value("lastId").c_str())));
    }
    params.emplace_back(limit + 1);
    auto rows = s.db().query("SELECT " + kTicketColumns + where + " ORDER BY id DESC LIMIT ?", params);
    const bool more = static_cast<std::int64_t>(rows.size()) > limit;
    if (more) rows.pop_back();
    json items = json::array();
    for (const auto& r : rows) items.push_back(ticket_json(s.db(), r));
    Standin::envelope(res, {{"items", items},
                            {"pagination",
                             {{"total", total},
                              {"hasMore", more},
                              {"lastId", rows.empty() ? json(nullptr) : json(int_of(rows.back()[0]))}}}});
  });

  s.post("/v1/feedback", [&s, area](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || !is_feedback_type(body.value("type", json())) ||
        !is_text(body.value("title", json()), 1024) || !is_text(body.value("description", json()), 40'000) ||
        !(body.value("contact", json()).is_null() || is_text(body["contact"], 400)) ||
        !is_address_list(body.value("screenshotUrls", json()), 5) ||
        !body.value("deviceInfo", json()).is_object())
      return refuse(req, res, "反馈内容不完整", "The feedback is incomplete.");
    const std::int64_t now = now_ms();
    const auto inserted = s.db().query(
        "INSERT INTO feedback_tickets (user_id, type, status, title, description, contact, screenshot_urls, "
        "device_info, created_ms, updated_ms) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
        {*user, body["type"].get<std::string>(), body["title"].get<std::string>(),
         body["description"].get<std::string>(),
         body["contact"].is_null() ? Value(nullptr) : Value(body["contact"].get<std::string>()),
         body["screenshotUrls"].dump(), body["deviceInfo"].dump(), now, now});
    const std::int64_t id = int_of(inserted.at(0).at(0));
    schedule_staff_reply(s, *area, req, *user, id, body["title"].get<std::string>());
    auto rows = s.db().query("SELECT " + kTicketColumns + " FROM feedback_tickets WHERE id = ?", {id});
    Standin::envelope(res, ticket_json(s.db(), rows.at(0)));
  });

  s.get(R"(/v1/feedback/(\d{1,18}))", [&s](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    auto ticket = owned_ticket(s, req, res, *user);
    if (!ticket) return;
    Standin::envelope(res, ticket_json(s.db(), *ticket));
  });

  s.del(R"(/v1/feedback/(\d{1,18}))", [&s](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    auto ticket = owned_ticket(s, req, res, *user);
    if (!ticket) return;
    if (ticket_json(s.db(), *ticket)["status"] != 0)
      return refuse(req, res, "只能删除待处理的反馈", "Only pending feedback can be deleted.");
    const std::int64_t id = int_of((*ticket)[0]);
    s.db().exec("DELETE FROM feedback_messages WHERE feedback_id = ?", {id});
    s.db().exec("DELETE FROM feedback_tickets WHERE id = ?", {id});
    Standin::envelope(res, {{"id", id}});
  });
}

// A ticket's conversation: oldest first, and the user's messages with the
// staff's answer to each.
void register_conversation_routes(Standin& s, const AreaRef& area) {
  // Oldest first, after `lastId`; a staff reply shows once it is due.
  s.get(R"(/v1/feedback/(\d{1,18})/messages)", [&s](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    auto ticket = owned_ticket(s, req, res, *user);
    if (!ticket) return;
    const std::int64_t limit =
        req.has_param("limit") ? std::clamp(std::atoll(req.get_param_value("limit").c_str()), 1LL, 50LL) : 30;
    const std::int64_t after =
        req.has_param("lastId") ? std::atoll(req.get_param_value("lastId").c_str()) : 0;
    auto rows = s.db().query(
        "SELECT id, sender_type, sender_name, content, image_urls, created_ms FROM feedback_messages WHERE "
        "feedback_id = ? AND id > ? AND visible_ms <= ? ORDER BY id LIMIT ?",
        {int_of((*ticket)[0]), after, now_ms(), limit + 1});
    const bool more = static_cast<std::int64_t>(rows.size()) > limit;
    if (more) rows.pop_back();
    json items = json::array();
    for (const auto& r : rows) items.push_back(message_json(r));
    Standin::envelope(
        res,
        {{"items", items},
         {"pagination",
          {{"hasMore", more}, {"lastId", rows.empty() ? json(nullptr) : json(int_of(rows.back()[0]))}}}});
  });

  s.post(R"(/v1/feedback/(\d{1,18})/messages)", [&s, area](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || !(body.value("content", json()).is_null() || is_text(body["content"], 20'000)) ||
        !is_address_list(body.value("imageUrls", json()), 9) ||
        (body["content"].is_null() && body["imageUrls"].empty()))
      return refuse(req, res, "消息不完整", "The message is incomplete.");
    auto ticket = owned_ticket(s, req, res, *user);
    if (!ticket) return;
    if (int_of((*ticket)[2]) == 3)
      return refuse(req, res, "反馈已关闭，无法回复", "This feedback is closed and takes no more replies.");
    const std::int64_t id = int_of((*ticket)[0]);
    const std::int64_t now = now_ms();
    const auto inserted = s.db().query(
        "INSERT INTO feedback_messages (feedback_id, sender_type, sender_name, content, image_urls, "
        "created_ms, "
        "visible_ms) VALUES (?, 'user', NULL, ?, ?, ?, ?) RETURNING id",
        {id, body["content"].is_null() ? Value(nullptr) : Value(body["content"].get<std::string>()),
         body["imageUrls"].dump(), now, now});
    const std::int64_t message = int_of(inserted.at(0).at(0));
    s.db().exec("UPDATE feedback_tickets SET updated_ms = ? WHERE id = ?", {now, id});
    schedule_staff_reply(s, *area, req, *user, id, text_of((*ticket)[3]));
    auto rows = s.db().query(
        "SELECT id, sender_type, sender_name, content, image_urls, created_ms FROM feedback_messages WHERE "
        "id = ?",
        {message});
    Standin::envelope(res, message_json(rows.at(0)));
  });
}

// The user's notifications: unread counts, the four collections newest
// first, read marks.
void register_notification_routes(Standin& s, const AreaRef& area) {
  // The service writes reports on its own, whether or not anyone asks how
  // they are getting on: reports due by now have brought their notifications
  // before the notifications are read.
  ReportJobs& jobs = report_jobs(s);

  s.get("/v1/notifications/unread-counts", [&s, &jobs](const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    jobs.settle_due();
    json counts = {{"system", 0}, {"like", 0}, {"comment", 0}, {"feedback", 0}};
    // A ticket counts once however many replies it has waiting.
    auto rows = s.db().query(
        "SELECT category, CASE WHEN category = 'feedback' THEN COUNT(DISTINCT COALESCE(ref_id, id)) ELSE "
        "COUNT(*) END FROM "
        "notifications WHERE user_id = ? AND is_read = 0 AND created_ms <= ? GROUP BY category",
        {*user, now_ms()});
    for (const auto& r : rows) counts[text_of(r[0])] = int_of(r[1]);
    Standin::envelope(res, counts);
  });

  // Newest first, ids below `lastId`.
  s.get(R"(/v1/notifications/(system|likes|replies|feedbacks))", [&s, area, &jobs](const Request& req,
                                                                                   Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return;
    if (req.matches[1] == "system") jobs.settle_due();
    const std::string word = req.matches[1];
    area->gates.pass(req.path);
    const std::int64_t limit =
        req.has_param("limit") ? std::clamp(std::atoll(req.get_param_value("limit").c_str()), 1LL, 50LL) : 20;
    const std::int64_t before = req.has_param("lastId") ? std::atoll(req.get_param_value("lastId").c_str())
                                                        : std::numeric_limits<std::int64_t>::max();
    // The feedback collection is one item per ticket, keyed by the ticket's id: its latest staff reply.
    // (A feedback notification added by a test without a ticket is keyed by its own id.)
    const bool tickets = word == "feedbacks";
    auto rows =
        tickets ? s.db().query(
                      "SELECT COALESCE(ref_id, id) AS k, title, content, ref_type, ref_id, feedback_title, "
                      "is_read, read_ms, created_ms FROM notifications n WHERE user_id = ? AND category = "
                      "'feedback' AND COALESCE(ref_id, id) < ? AND created_ms <= ? AND id = (SELECT MAX(id) "
                      "FROM notifications m WHERE m.user_id = n.user_id AND m.category = 'feedback' AND "
                      "COALESCE(m.ref_id, m.id) = COALESCE(n.ref_id, n.id) AND m.created_ms <= ?) ORDER BY k "
                      "DESC LIMIT ?",
                      {*user, before, now_ms(), now_ms(), limit + 1})
                : s.db().query(
                      "SELECT id, title, content, ref_type, ref_id, feedback_title, is_read, read_ms, "
                      "created_ms FROM notifications WHERE user_id = ? AND category = ? AND id < ? AND "
                      "created_ms <= ? ORDER BY id DESC LIMIT ?",
                      {*user, std::string(category_of(word)), before, now_ms(), limit + 1});
    const bool more = static_cast<std::int64_t>(rows.size()) > limit;
    if (more) rows.pop_back();
    json items = json::array();
    for (const auto& r : rows) items.push_back(notification_json(category_of(word), r));
    Standin::envelope(res, {{"items", items}, {"pagination", {{"hasMore", more}}}});
  });

  // Read marks carry no body; whatever body comes is not looked at.
  s.patch(R"(/v1/notifications/(system|likes|replies|feedbacks)/(\d{1,18})/read)",
          [&s](const Request& req, Response& res) {
            auto user = s.require_user(req, res);
            if (!user) return;
            const std::string category = category_of(req.matches[1]);
            const std::int64_t id = std::stoll(req.matches[2]);
            // A feedback item is its ticket: reading it reads every reply that has arrived on the ticket.
            const char* key = category == "feedback" ? "COALESCE(ref_id, id)" : "id";
            auto rows = s.db().query(std::string("SELECT id FROM notifications WHERE ") + key +
                                         " = ? AND user_id = ? AND category = ? AND created_ms <= ?",
                                     {id, *user, category, now_ms()});
            if (rows.empty()) {
              Standin::envelope(res, nullptr, kNotFound,
                                Standin::say(req, "通知不存在", "The notification does not exist."), 404);
              return;
            }
            const std::int64_t now = now_ms();
            s.db().exec(std::string("UPDATE notifications SET is_read = 1, read_ms = ? WHERE ") + key +
                            " = ? AND user_id = ? AND category = ? AND is_read = 0 AND created_ms <= ?",
                        {now, id, *user, category, now});
            Standin::envelope(res, nullptr);
          });

  s.patch(R"(/v1/notifications/(system|likes|replies|feedbacks)/read-all)",
          [&s](const Request& req, Response& res) {
            auto user = s.require_user(req, res);
            if (!user) return;
            s.db().exec(
                "UPDATE notifications SET is_read = 1, read_ms = ? WHERE user_id = ? AND category = ? AND "
                "is_read = 0 AND "
                "created_ms <= ?",
                {now_ms(), *user, std::string(category_of(req.matches[1])), now_ms()});
            Standin::envelope(res, {{"updated", nullptr}});
          });
}

// Control routes for tests.
void register_feedback_control_routes(Standin& s, const AreaRef& area) {
  s.post("/__standin/feedback/settings", [area](const Request& req, Response& res) {
    json j = json::parse(req.body, nullptr, false);
    if (j.is_object() && j.value("replyDelayMs", json()).is_number_integer())
      area->reply_delay_ms = j["replyDelayMs"].get<std::int64_t>();
    Standin::envelope(res, {{"replyDelayMs", area->reply_delay_ms.load()}});
  });

  // {userId, category (system|like|comment|feedback), title?, content?,
  //  refType?, refId?, feedbackTitle?, isRead?, createdAt? (ms)}
  s.post("/__standin/notifications", [&s](const Request& req, Response& res) {
    json j = json::parse(req.body, nullptr, false);
    if (!j.is_object() || !j.value("userId", json()).is_number_integer() ||
        !j.value("category", json()).is_string()) {
      Standin::envelope(res, nullptr, kBadRequest, "userId and category are required", 400);
      return;
    }
    auto text = [&](const char* key) -> Value {
      return j.value(key, json()).is_string() ? Value(j[key].get<std::string>()) : Value(nullptr);
    };
    const std::int64_t created =
        j.value("createdAt", json()).is_number_integer() ? j["createdAt"].get<std::int64_t>() : now_ms();
    NewNotification note;
    note.user = j["userId"].get<std::int64_t>();
    note.category = j["category"].get<std::string>();
    note.title = text("title");
    note.content = text("content");
    note.ref_type = text("refType");
    if (j.value("refId", json()).is_number_integer()) note.ref_id = j["refId"].get<std::int64_t>();
    note.feedback_title = text("feedbackTitle");
    note.read = j.value("isRead", false);
    note.created_ms = created;
    Standin::envelope(res, {{"id", add_notification(s.db(), note)}});
  });

  s.post("/__standin/feedback/hold", [area](const Request& req, Response& res) {
    json j = json::parse(req.body, nullptr, false);
    if (j.is_object() && j.value("path", json()).is_string()) area->gates.hold(j["path"].get<std::string>());
    Standin::envelope(res, nullptr);
  });
  s.post("/__standin/feedback/release", [area](const Request& req, Response& res) {
    json j = json::parse(req.body, nullptr, false);
    if (j.is_object() && j.value("path", json()).is_string())
      area->gates.release(j["path"].get<std::string>());
    Standin::envelope(res, nullptr);
  });
}

}  // namespace

void register_feedback_routes(Standin& s) {
  auto area = std::make_shared<Area>();
  create_feedback_tables(s.db());
  register_screenshot_routes(s, area);
  register_ticket_routes(s, area);
  register_conversation_routes(s, area);
  register_notification_routes(s, area);
  register_feedback_control_routes(s, area);
}

}  // namespace standin
