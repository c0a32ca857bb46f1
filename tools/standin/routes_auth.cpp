// Sign-in and account: verification codes, sign-in by code, QR sign-in
// sessions, token refresh, the profile with its avatar, e-mail and phone
// binding and account closing, all kept in SQLite. Test-only control routes
// under /__standin/auth/ read issued codes, find the account of a destination,
// move QR sessions along, change stored profiles, expire tokens and hold a route until released.
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <ctime>
#include <set>

#include "gates.hpp"
#include "routes.hpp"

namespace standin {
namespace {

constexpr std::int64_t kBadRequest = 400;
constexpr std::int64_t kNotFound = 404;
constexpr std::int64_t kConflict = 409;
constexpr std::int64_t kCodeLifetime = 600;
constexpr std::int64_t kQrLifetime = 300;
constexpr std::int64_t kClosingDelay = 15 * 86'400;

std::int64_t now_seconds() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

std::string iso_time(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
  return text;
}

std::string random_hex(std::size_t bytes) {
  std::vector<unsigned char> b(bytes);
  if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) throw std::runtime_error("no randomness");
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : b) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

std::string random_code() {
  unsigned char b[4];
  if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("no randomness");
  const std::uint32_t n =
      (std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3]) % 1'000'000;
  char text[8];
  std::snprintf(text, sizeof text, "%06u", n);
  return text;
}

std::string digest(const std::string& secret) {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(secret.data(), secret.size(), d, &len, EVP_sha256(), nullptr);
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out += hex[d[i] >> 4];
    out += hex[d[i] & 15];
  }
  return out;
}

std::optional<std::string> decode_base64(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  const int n =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  std::size_t pad = 0;
  if (!text.empty() && text.back() == '=') ++pad;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++pad;
  out.resize(static_cast<std::size_t>(n) - pad);
  return out;
}

std::string text_of(const Value& v) {
  return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "";
}
std::optional<std::int64_t> int_of(const Value& v) {
  if (std::holds_alternative<std::int64_t>(v)) return std::get<std::int64_t>(v);
  return std::nullopt;
}
json json_or_null(const Value& v) {
  return std::holds_alternative<std::string>(v) ? json(std::get<std::string>(v)) : json(nullptr);
}

std::optional<std::string> bearer(const Request& req) {
  const std::string value = req.get_header_value("Authorization");
  if (value.rfind("Bearer ", 0) != 0) return std::nullopt;
  return value.substr(7);
}

struct Settings {
  std::mutex mutex;
  std::optional<std::int64_t> expires_in = 604'800;
  bool desktop_qr_login = true;
};

// The profile members an update may set.
const std::set<std::string> kProfileKeys = {"birth_timezone", "birthday",  "city",      "country",
                                            "district",       "gender",    "isDST",     "is_true_sun",
                                            "latitude",       "longitude", "nick_name", "province"};

struct AuthArea {
  explicit AuthArea(Standin& server) : s(server) {}
  Standin& s;
  Gates gates;
  Settings settings;

  Database& db() { return s.db(); }

  std::optional<json> body_object(const Request& req, Response& res) {
    json body = json::parse(req.body, nullptr, false);
    if (!body.is_object()) {
      Standin::envelope(res, nullptr, kBadRequest,
                        Standin::say(req, "请求内容无效", "The request is not valid."), 400);
      return std::nullopt;
    }
    return body;
  }

  // The bearer's user, refusing tokens past their expiry.
  std::optional<std::int64_t> user_of(const Request& req, Response& res) {
    auto user = s.require_user(req, res);
    if (!user) return std::nullopt;
    auto rows =
        db().query("SELECT expires_at FROM auth_tokens WHERE token_digest = ?", {digest(*bearer(req))});
    if (!rows.empty() && int_of(rows[0][0]).value_or(0) <= now_seconds()) {
      Standin::unauthorized(req, res);
      return std::nullopt;
    }
    ensure_user(*user);
    return user;
  }

  void ensure_user(std::int64_t id) {
    const std::string now = iso_time(now_seconds());
    json profile = {{"nick_name", "用户" + std::to_string(id)},
                    {"birth_timezone", "Asia/Shanghai"},
                    {"gender", 0},
                    {"status", 0},
                    {"created_at", now},
                    {"updated_at", now}};
    db().exec("INSERT OR IGNORE INTO auth_users (id, profile) VALUES (?, ?)", {id, profile.dump()});
  }

  std::int64_t user_for(const std::string& column, const std::string& destination) {
    auto rows = db().query("SELECT id FROM auth_users WHERE " + column + " = ?", {destination});
    if (!rows.empty()) return std::get<std::int64_t>(rows[0][0]);
    auto next = db().query("SELECT COALESCE(MAX(id), 1000) + 1 FROM auth_users");
    const std::int64_t id = std::get<std::int64_t>(next[0][0]);
    ensure_user(id);
    db().exec("UPDATE auth_users SET " + column + " = ? WHERE id = ?", {destination, id});
    return id;
  }

  json profile_of(std::int64_t id) {
    auto rows = db().query("SELECT profile, email, phone FROM auth_users WHERE id = ?", {id});
    json profile = json::parse(text_of(rows.at(0)[0]), nullptr, false);
    if (!profile.is_object()) profile = json::object();
    if (!profile.contains("email")) profile["email"] = json_or_null(rows[0][1]);
    if (!profile.contains("phone")) profile["phone"] = json_or_null(rows[0][2]);
    profile["id"] = id;
    return profile;
  }

  void save_profile(std::int64_t id, const json& profile) {
    db().exec("UPDATE auth_users SET profile = ? WHERE id = ?", {profile.dump(), id});
  }

  json stored_profile(std::int64_t id) {
    auto rows = db().query("SELECT profile FROM auth_users WHERE id = ?", {id});
    json profile = json::parse(text_of(rows.at(0)[0]), nullptr, false);
    return profile.is_object() ? profile : json::object();
  }

  // A fresh token for `user`, valid for the configured lifetime.
  json issue_login(std::int64_t user) {
    const std::string token = "ks_" + random_hex(24);
    std::optional<std::int64_t> expires_in;
    {
      std::lock_guard lock(settings.mutex);
      expires_in = settings.expires_in;
    }
    s.add_session(token, user);
    const std::int64_t lifetime = expires_in.value_or(1'209'600);
    db().exec("INSERT OR REPLACE INTO auth_tokens (token_digest, user_id, expires_at) VALUES (?, ?, ?)",
              {digest(token), user, now_seconds() + lifetime});
    json profile = profile_of(user);
    return {{"accessToken", token},
            {"expiresIn", expires_in ? json(*expires_in) : json(nullptr)},
            {"user", {{"id", user}, {"nick_name", profile.value("nick_name", json(nullptr))}}},
            {"error", 0},
            {"message", nullptr}};
  }

  // Takes the newest unused code of `purpose` for `destination`.
  bool take_code(const std::string& destination, const std::string& purpose, const std::string& code) {
    auto rows = db().query(
        "SELECT id, code, created_at FROM auth_codes WHERE destination = ? AND purpose = ? AND used = 0 "
        "ORDER BY id DESC LIMIT 1",
        {destination, purpose});
    if (rows.empty() || text_of(rows[0][1]) != code ||
        std::get<std::int64_t>(rows[0][2]) + kCodeLifetime < now_seconds()) {
      return false;
    }
    db().exec("UPDATE auth_codes SET used = 1 WHERE id = ?", {rows[0][0]});
    return true;
  }

  // The QR session named in the path when the browser secret matches.
  std::optional<Row> qr_session(const Request& req, Response& res) {
    const std::string id = req.matches[1];
    auto rows = db().query(
        "SELECT id, secret_digest, status, expires_at, user_id FROM qr_sessions WHERE id = ?", {id});
    const std::string secret = req.get_header_value("x-qr-browser-secret");
    if (rows.empty() || secret.empty() || text_of(rows[0][1]) != digest(secret)) {
      Standin::envelope(res, nullptr, kNotFound,
                        Standin::say(req, "扫码会话不存在", "The QR sign-in session does not exist."), 404);
      return std::nullopt;
    }
    Row row = rows[0];
    const std::string status = text_of(row[2]);
    if ((status == "pending" || status == "scanned" || status == "approved") &&
        std::get<std::int64_t>(row[3]) <= now_seconds()) {
      db().exec("UPDATE qr_sessions SET status = 'expired' WHERE id = ?", {id});
      row[2] = std::string("expired");
    }
    return row;
  }

  void send_code(const Request& req, Response& res, const char* key) {
    gates.pass(req.path);
    auto body = body_object(req, res);
    if (!body) return;
    const json destination = body->value(key, json());
    const json purpose = body->value("type", json());
    if (!destination.is_string() || destination.get<std::string>().empty() || !purpose.is_string() ||
        (purpose != "login" && purpose != "bind")) {
      Standin::envelope(res, nullptr, kBadRequest,
                        Standin::say(req, "验证码请求无效", "The verification code request is not valid."));
      return;
    }
    db().exec("INSERT INTO auth_codes (destination, purpose, code, created_at) VALUES (?, ?, ?, ?)",
              {destination.get<std::string>(), purpose.get<std::string>(), random_code(), now_seconds()});
    Standin::envelope(res, nullptr);
  }

  // A new avatar (a data URL), or the profile's other members.
  void update_profile(const Request& req, Response& res) {
    gates.pass(req.path);
    auto user = user_of(req, res);
    if (!user) return;
    auto body = body_object(req, res);
    if (!body) return;
    json profile = stored_profile(*user);
    if (body->contains("avatar")) {
      const json avatar = (*body)["avatar"];
      const std::string text = avatar.is_string() ? avatar.get<std::string>() : "";
      const auto comma = text.find(";base64,");
      const std::string mime =
          text.rfind("data:", 0) == 0 && comma != std::string::npos ? text.substr(5, comma - 5) : "";
      auto bytes = mime.empty() ? std::nullopt : decode_base64(text.substr(comma + 8));
      if (!bytes || (mime != "image/png" && mime != "image/jpeg" && mime != "image/webp")) {
        Standin::envelope(res, nullptr, kBadRequest,
                          Standin::say(req, "头像格式无效", "The avatar format is not valid."));
        return;
      }
      db().exec(
          "UPDATE auth_users SET avatar_mime = ?, avatar_data = ?, avatar_rev = avatar_rev + 1 WHERE id = ?",
          {mime, text.substr(comma + 8), *user});
      auto rev = db().query("SELECT avatar_rev FROM auth_users WHERE id = ?", {*user});
      profile["avatar"] = "https://" + req.get_header_value("Host") + "/media/avatars/" +
                          std::to_string(*user) + "?v=" + std::to_string(std::get<std::int64_t>(rev[0][0]));
    } else {
      const json nick = body->value("nick_name", json());
      if (!nick.is_string() || nick.get<std::string>().empty()) {
        Standin::envelope(res, nullptr, kBadRequest,
                          Standin::say(req, "昵称不能为空", "The nickname cannot be empty."));
        return;
      }
      for (auto& [key, value] : body->items()) {
        if (kProfileKeys.count(key)) profile[key] = value;
      }
      if (!body->contains("birthday")) profile.erase("birthday");
    }
    profile["updated_at"] = iso_time(now_seconds());
    save_profile(*user, profile);
    Standin::envelope(res, nullptr);
  }

  void change_binding(const Request& req, Response& res, const char* key, const char* column) {
    gates.pass(req.path);
    auto user = user_of(req, res);
    if (!user) return;
    auto body = body_object(req, res);
    if (!body) return;
    const json destination = body->value(key, json());
    const json code = body->value("code", json());
    if (!destination.is_string() || !code.is_string()) {
      Standin::envelope(res, nullptr, kBadRequest,
                        Standin::say(req, "绑定请求无效", "The binding request is not valid."));
      return;
    }
    if (!take_code(destination.get<std::string>(), "bind", code.get<std::string>())) {
      Standin::envelope(
          res, nullptr, kBadRequest,
          Standin::say(req, "验证码错误或已过期", "The verification code is wrong or has expired."));
      return;
    }
    auto taken = db().query(std::string("SELECT id FROM auth_users WHERE ") + column + " = ? AND id != ?",
                            {destination.get<std::string>(), *user});
    if (!taken.empty()) {
      Standin::envelope(
          res, nullptr, kConflict,
          Standin::say(req, "该联系方式已绑定其他账号", "This contact is already bound to another account."));
      return;
    }
    db().exec(std::string("UPDATE auth_users SET ") + column + " = ? WHERE id = ?",
              {destination.get<std::string>(), *user});
    json profile = stored_profile(*user);
    profile.erase(column);
    profile["updated_at"] = iso_time(now_seconds());
    save_profile(*user, profile);
    Standin::envelope(res, nullptr);
  }
};

using Area = std::shared_ptr<AuthArea>;

void create_auth_tables(Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS auth_codes (id INTEGER PRIMARY KEY AUTOINCREMENT, destination TEXT NOT "
      "NULL, "
      "purpose TEXT NOT NULL, code TEXT NOT NULL, created_at INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT "
      "0)");
  db.exec(
      "CREATE TABLE IF NOT EXISTS auth_users (id INTEGER PRIMARY KEY, email TEXT UNIQUE, phone TEXT UNIQUE, "
      "profile TEXT NOT NULL, avatar_mime TEXT, avatar_data TEXT, avatar_rev INTEGER NOT NULL DEFAULT 0)");
  db.exec(
      "CREATE TABLE IF NOT EXISTS auth_tokens (token_digest TEXT PRIMARY KEY, user_id INTEGER NOT NULL, "
      "expires_at INTEGER NOT NULL)");
  db.exec(
      "CREATE TABLE IF NOT EXISTS qr_sessions (id TEXT PRIMARY KEY, secret_digest TEXT NOT NULL, status TEXT "
      "NOT "
      "NULL, expires_at INTEGER NOT NULL, user_id INTEGER, device_label TEXT NOT NULL, locale TEXT NOT "
      "NULL)");
}

// Codes, sign-in by code, token refresh and what sign-in the service offers.
void register_sign_in_routes(Standin& s, const Area& area) {
  s.post("/v1/email/send", [area](const Request& req, Response& res) { area->send_code(req, res, "email"); });
  s.post("/v1/sms/send",
         [area](const Request& req, Response& res) { area->send_code(req, res, "phoneNumber"); });

  s.post("/v1/auth/login", [area](const Request& req, Response& res) {
    area->gates.pass(req.path);
    auto body = area->body_object(req, res);
    if (!body) return;
    const json type = body->value("login_type", json());
    const char* key = type == "phone_login" ? "phone" : "email";
    const json destination = body->value(key, json());
    const json code = body->value("code", json());
    if ((type != "phone_login" && type != "email_login") || !destination.is_string() || !code.is_string()) {
      res.set_content(
          json{{"accessToken", nullptr},
               {"error", kBadRequest},
               {"message", Standin::say(req, "登录请求无效", "The sign-in request is not valid.")}}
              .dump(),
          "application/json");
      return;
    }
    if (!area->take_code(destination.get<std::string>(), "login", code.get<std::string>())) {
      res.set_content(json{{"accessToken", nullptr},
                           {"error", 10010},
                           {"message", Standin::say(req, "验证码错误或已过期",
                                                    "The verification code is wrong or has expired.")}}
                          .dump(),
                      "application/json");
      return;
    }
    const std::int64_t user =
        area->user_for(type == "phone_login" ? "phone" : "email", destination.get<std::string>());
    res.set_content(area->issue_login(user).dump(), "application/json");
  });

  s.post("/v1/auth/refresh_token", [area](const Request& req, Response& res) {
    area->gates.pass(req.path);
    auto user = area->user_of(req, res);
    if (!user) return;
    const json login = area->issue_login(*user);
    // The old token ends with the refresh.
    area->db().exec("DELETE FROM sessions WHERE token_digest = ?", {digest(*bearer(req))});
    res.set_content(login.dump(), "application/json");
  });

  s.get("/v1/auth/capabilities", [area](const Request& req, Response& res) {
    area->gates.pass(req.path);
    std::lock_guard lock(area->settings.mutex);
    Standin::envelope(res, {{"desktopQrLogin", area->settings.desktop_qr_login}});
  });
}

// QR sign-in: the session the window shows, polled until the phone approves
// it, consumed for a token, or cancelled.
void register_qr_routes(Standin& s, const Area& area) {
  s.post("/v1/auth/qr/sessions", [area](const Request& req, Response& res) {
    area->gates.pass(req.path);
    auto body = area->body_object(req, res);
    if (!body) return;
    const json label = body->value("deviceLabel", json());
    const json locale = body->value("locale", json());
    if (!label.is_string() || !locale.is_string()) {
      Standin::envelope(res, nullptr, kBadRequest,
                        Standin::say(req, "扫码会话请求无效", "The QR sign-in request is not valid."));
      return;
    }
    const std::string id = random_hex(16), secret = random_hex(32);
    const std::int64_t expires = now_seconds() + kQrLifetime;
    area->db().exec("INSERT INTO qr_sessions VALUES (?, ?, 'pending', ?, NULL, ?, ?)",
                    {id, digest(secret), expires, label.get<std::string>(), locale.get<std::string>()});
    Standin::envelope(res, {{"sessionId", id},
                            {"browserSecret", secret},
                            {"qrPayload", "https://www.kestrane.app/qr-login?session=" + id},
                            {"pollIntervalMs", 2000},
                            {"expiresAt", iso_time(expires)}});
  });

  s.get(R"(/v1/auth/qr/sessions/([^/]+))", [area](const Request& req, Response& res) {
    area->gates.pass(req.path);
    auto row = area->qr_session(req, res);
    if (!row) return;
    Standin::envelope(
        res, {{"status", text_of((*row)[2])}, {"expiresAt", iso_time(std::get<std::int64_t>((*row)[3]))}});
  });

  s.post(R"(/v1/auth/qr/sessions/([^/]+)/consume)", [area](const Request& req, Response& res) {
    area->gates.pass(req.path);
    auto row = area->qr_session(req, res);
    if (!row) return;
    if (text_of((*row)[2]) != "approved" || !int_of((*row)[4])) {
      res.set_content(json{{"accessToken", nullptr},
                           {"error", kConflict},
                           {"message", Standin::say(req, "扫码会话尚未确认",
                                                    "The QR sign-in has not been confirmed yet.")}}
                          .dump(),
                      "application/json");
      return;
    }
    area->db().exec("UPDATE qr_sessions SET status = 'consumed' WHERE id = ?", {(*row)[0]});
    res.set_content(area->issue_login(*int_of((*row)[4])).dump(), "application/json");
  });

  s.del(R"(/v1/auth/qr/sessions/([^/]+))", [area](const Request& req, Response& res) {
    area->gates.pass(req.path);
    auto row = area->qr_session(req, res);
    if (!row) return;
    const std::string status = text_of((*row)[2]);
    if (status == "pending" || status == "scanned" || status == "approved") {
      area->db().exec("UPDATE qr_sessions SET status = 'cancelled' WHERE id = ?", {(*row)[0]});
    }
    Standin::envelope(res, nullptr);
  });
}

// The profile with its avatar, e-mail and phone binding, and account closing.
void register_profile_routes(Standin& s, const Area& area) {
  s.get("/v1/users/get_user_info", [area](const Request& req, Response& res) {
    area->gates.pass(req.path);
    auto user = area->user_of(req, res);
    if (!user) return;
    Standin::envelope(res, area->profile_of(*user));
  });

  s.post("/v1/users/update_user",
         [area](const Request& req, Response& res) { area->update_profile(req, res); });

  s.get(R"(/media/avatars/(\d+))", [area](const Request& req, Response& res) {
    area->gates.pass(req.path);
    auto rows = area->db().query("SELECT avatar_mime, avatar_data FROM auth_users WHERE id = ?",
                                 {std::stoll(std::string(req.matches[1]))});
    if (rows.empty() || !std::holds_alternative<std::string>(rows[0][1])) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    auto bytes = decode_base64(text_of(rows[0][1]));
    res.set_content(bytes.value_or(""), text_of(rows[0][0]));
  });

  s.post("/v1/users/change_email",
         [area](const Request& req, Response& res) { area->change_binding(req, res, "email", "email"); });
  s.post("/v1/users/change_phone", [area](const Request& req, Response& res) {
    area->change_binding(req, res, "phoneNumber", "phone");
  });

  s.post("/v1/users/close_user", [area](const Request& req, Response& res) {
    area->gates.pass(req.path);
    auto user = area->user_of(req, res);
    if (!user) return;
    json profile = area->stored_profile(*user);
    if (profile.value("status", 0) == 1) {
      Standin::envelope(res, nullptr, kConflict,
                        Standin::say(req, "账号已在注销流程中", "The account is already being closed."));
      return;
    }
    profile["status"] = 1;
    profile["will_close_at"] = iso_time(now_seconds() + kClosingDelay);
    area->save_profile(*user, profile);
    Standin::envelope(res, nullptr);
  });
  s.post("/v1/users/cancel_close_user", [area](const Request& req, Response& res) {
    area->gates.pass(req.path);
    auto user = area->user_of(req, res);
    if (!user) return;
    json profile = area->stored_profile(*user);
    if (profile.value("status", 0) != 1) {
      Standin::envelope(res, nullptr, kConflict,
                        Standin::say(req, "账号未处于注销流程", "The account is not being closed."));
      return;
    }
    profile["status"] = 0;
    profile["will_close_at"] = nullptr;
    area->save_profile(*user, profile);
    Standin::envelope(res, nullptr);
  });
}

// A control route's refusal of a malformed body.
void bad(Response& res, const std::string& why) {
  Standin::envelope(res, nullptr, kBadRequest, why, 400);
}

// Test-only control routes (never logged, never faulted) that read and change
// what the service keeps: issued codes, accounts, QR sessions, profiles.
void register_auth_control_routes(Standin& s, const Area& area) {
  s.get("/__standin/auth/codes", [area](const Request& req, Response& res) {
    auto rows = area->db().query(
        "SELECT code, purpose FROM auth_codes WHERE destination = ? ORDER BY id DESC LIMIT 1",
        {req.get_param_value("destination")});
    if (rows.empty()) {
      Standin::envelope(res, nullptr);
      return;
    }
    Standin::envelope(res, {{"code", text_of(rows[0][0])}, {"purpose", text_of(rows[0][1])}});
  });
  // The account a sign-in destination (e-mail or phone) belongs to, so a test
  // can make things happen to the user it signed in as.
  s.get("/__standin/auth/user", [area](const Request& req, Response& res) {
    const std::string destination = req.get_param_value("destination");
    const char* column = destination.find('@') == std::string::npos ? "phone" : "email";
    auto rows =
        area->db().query(std::string("SELECT id FROM auth_users WHERE ") + column + " = ?", {destination});
    Standin::envelope(res,
                      rows.empty() ? json(nullptr) : json({{"userId", std::get<std::int64_t>(rows[0][0])}}));
  });
  s.post("/__standin/auth/qr", [area](const Request& req, Response& res) {
    json j = json::parse(req.body, nullptr, false);
    if (!j.is_object() || !j.value("sessionId", json()).is_string() ||
        !j.value("status", json()).is_string()) {
      bad(res, "expected {\"sessionId\": text, \"status\": text, \"userId\"?: number}");
      return;
    }
    const json user = j.value("userId", json());
    if (user.is_number_integer()) area->ensure_user(user.get<std::int64_t>());
    area->db().exec("UPDATE qr_sessions SET status = ?, user_id = COALESCE(?, user_id) WHERE id = ?",
                    {j["status"].get<std::string>(),
                     user.is_number_integer() ? Value(user.get<std::int64_t>()) : Value(nullptr),
                     j["sessionId"].get<std::string>()});
    Standin::envelope(res, true);
  });
  s.get("/__standin/auth/qr", [area](const Request& req, Response& res) {
    auto rows = area->db().query("SELECT status, device_label, locale FROM qr_sessions WHERE id = ?",
                                 {req.get_param_value("sessionId")});
    if (rows.empty()) {
      Standin::envelope(res, nullptr);
      return;
    }
    Standin::envelope(res, {{"status", text_of(rows[0][0])},
                            {"deviceLabel", text_of(rows[0][1])},
                            {"locale", text_of(rows[0][2])}});
  });
  s.get("/__standin/auth/profile", [area](const Request& req, Response& res) {
    const std::int64_t id = std::stoll(req.get_param_value("userId"));
    area->ensure_user(id);
    Standin::envelope(res, area->profile_of(id));
  });
  // Replaces members of a stored profile by raw JSON values (for the
  // client's reading rules); "remove" lists members to drop.
  s.post("/__standin/auth/profile", [area](const Request& req, Response& res) {
    json j = json::parse(req.body, nullptr, false);
    if (!j.is_object() || !j.value("userId", json()).is_number_integer()) {
      bad(res, "expected {\"userId\": number, \"fields\"?: object, \"remove\"?: [text]}");
      return;
    }
    const std::int64_t id = j["userId"].get<std::int64_t>();
    area->ensure_user(id);
    json profile = area->stored_profile(id);
    if (j.contains("fields") && j["fields"].is_object()) {
      for (auto& [key, value] : j["fields"].items()) profile[key] = value;
    }
    if (j.contains("remove") && j["remove"].is_array()) {
      for (const auto& key : j["remove"])
        if (key.is_string()) profile.erase(key.get<std::string>());
    }
    area->save_profile(id, profile);
    Standin::envelope(res, true);
  });
}

// Test-only switches: the token lifetime and QR sign-in on offer, a token's
// end, and requests held until released.
void register_auth_switch_routes(Standin& s, const Area& area) {
  s.post("/__standin/auth/settings", [area](const Request& req, Response& res) {
    json j = json::parse(req.body, nullptr, false);
    std::lock_guard lock(area->settings.mutex);
    if (j.is_object() && j.contains("expiresIn")) {
      area->settings.expires_in = j["expiresIn"].is_number_integer()
                                      ? std::optional<std::int64_t>(j["expiresIn"].get<std::int64_t>())
                                      : std::nullopt;
    }
    if (j.is_object() && j.contains("desktopQrLogin"))
      area->settings.desktop_qr_login = j["desktopQrLogin"] == true;
    Standin::envelope(res, true);
  });
  // Ends a token's life on the server (its refresh and reads answer 401).
  s.post("/__standin/auth/expire", [area](const Request& req, Response& res) {
    json j = json::parse(req.body, nullptr, false);
    if (!j.is_object() || !j.value("token", json()).is_string()) {
      bad(res, "expected {\"token\": text}");
      return;
    }
    area->db().exec("DELETE FROM sessions WHERE token_digest = ?", {digest(j["token"].get<std::string>())});
    Standin::envelope(res, true);
  });
  s.post("/__standin/auth/hold", [area](const Request& req, Response& res) {
    json j = json::parse(req.body, nullptr, false);
    if (!j.is_object() || !j.value("path", json()).is_string()) return bad(res, "expected {\"path\": text}");
    area->gates.hold(j["path"].get<std::string>());
    Standin::envelope(res, true);
  });
  s.post("/__standin/auth/release", [area](const Request& req, Response& res) {
    json j = json::parse(req.body, nullptr, false);
    if (!j.is_object() || !j.value("path", json()).is_string()) return bad(res, "expected {\"path\": text}");
    area->gates.release(j["path"].get<std::string>());
    Standin::envelope(res, true);
  });
}

}  // namespace

void register_auth_routes(Standin& s) {
  create_auth_tables(s.db());
  auto area = std::make_shared<AuthArea>(s);
  register_sign_in_routes(s, area);
  register_qr_routes(s, area);
  register_profile_routes(s, area);
  register_auth_control_routes(s, area);
  register_auth_switch_routes(s, area);
}

}  // namespace standin
