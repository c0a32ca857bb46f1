#include "notifications/notifications.hpp"

#include <algorithm>
#include <chrono>
#include <set>
#include <stdexcept>
#include <utility>

#include "api/auth_state.hpp"
#include "api/json_readers.hpp"
#include "api/request_headers.hpp"
#include "api/road.hpp"
#include "api/validators.hpp"
#include "api/web_url.hpp"
#include "core/json_strict.hpp"
#include "core/text.hpp"
#include "platform/services.hpp"

namespace kestrane::notifications {
namespace {

constexpr std::size_t kPageLimit = 2'097'152;
constexpr std::size_t kCountsLimit = 1'048'576;
constexpr std::uint64_t kMaxCount = 1'000'000'000;
constexpr std::chrono::milliseconds kNotificationTimeout{20000};
// What a failed status is told as: the road's sentence with the status, so the
// window can name the kind ("server error 503"), as for every other command.
constexpr std::string_view kListLabel = "通知列表";
constexpr std::string_view kReadLabel = "通知已读";
constexpr std::string_view kCountsLabel = "通知未读数";

bool is_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// 1..16 ASCII digits (leading zeros allowed) whose value is 1..2^53-1.
std::optional<std::uint64_t> parse_notification_id(std::string_view text) {
  if (text.size() > 16 || !is_digits(text)) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  if (value < 1 || value > kMaxNotificationId) return std::nullopt;
  return value;
}

std::uint64_t id_value(const NotificationItemData& item) {
  return std::stoull(item.id);
}

int page_limit(std::optional<std::uint8_t> limit) {
  if (!limit) return 20;
  return std::clamp<int>(*limit, 1, 50);
}

bool is_success(int status) {
  return status >= 200 && status <= 299;
}

Async<Result<NotificationPage>> fetch_notification_page(api::AuthState& auth, platform::Services* services,
                                                        std::string category, Position position, int limit,
                                                        api::SessionSnapshot session, std::string locale) {
  auto word = category_path_word(category);
  if (!word) co_return err("INVALID_NOTIFICATION_CATEGORY");
  std::vector<std::pair<std::string, std::string>> query = {{"limit", std::to_string(limit)}};
  if (position.last_id) query.emplace_back("lastId", std::to_string(*position.last_id));
  auto command =
      api::signed_command("GET", "notifications/" + std::string(*word) + api::form_query(query),
                          "NOTIFICATIONS_LOAD_FAILED", "NOTIFICATIONS_NETWORK_ERROR", std::move(locale));
  command.session = std::move(session);
  command.retry = true;
  command.timeout = kNotificationTimeout;
  command.byte_limit = kPageLimit;
  auto answer = co_await api::send(auth, services, std::move(command));
  if (!answer) co_return err(answer.error());
  if (!is_success(answer->status)) co_return err(api::unavailable_text(kListLabel, answer->status));
  auto body = api::received_body(answer->outcome, "NOTIFICATIONS_LOAD_FAILED");
  if (!body) co_return err("NOTIFICATIONS_INVALID_RESPONSE");
  auto envelope = api::read_api_envelope(answer->status, *body, "NOTIFICATIONS_LOAD_FAILED");
  if (!envelope) co_return err("NOTIFICATIONS_INVALID_RESPONSE");
  if (envelope->error != 0) co_return err("NOTIFICATIONS_LOAD_FAILED");
  if (!envelope->data || envelope->data->is_null()) co_return err("NOTIFICATIONS_INVALID_RESPONSE");
  co_return parse_notification_list(category, *envelope->data, static_cast<std::size_t>(limit),
                                    position.last_id);
}

// One PATCH of a read mark, with the session read at the command's start.
Async<Result<Unit>> mark_notifications_remote(api::AuthState& auth, platform::Services* services,
                                              std::string path_word, std::optional<std::uint64_t> id,
                                              std::string locale, api::SessionSnapshot session) {
  bool known = false;
  for (std::string_view word : {"likes", "system", "replies", "feedbacks"})
    known = known || path_word == word;
  if (!known) co_return err("INVALID_NOTIFICATION_CATEGORY");
  if (auth.session_generation.load() != session.generation) co_return err("AUTH_SESSION_CHANGED");
  const std::string path =
      "notifications/" + path_word + "/" + (id ? std::to_string(*id) + "/read" : "read-all");
  const std::uint64_t generation = session.generation;
  auto command = api::signed_command("PATCH", path, "NOTIFICATION_READ_FAILED",
                                     "NOTIFICATION_READ_NETWORK_ERROR", std::move(locale));
  command.session = std::move(session);
  command.timeout = kNotificationTimeout;
  command.byte_limit = kCountsLimit;
  auto answer = co_await api::send(auth, services, std::move(command));
  if (!answer) co_return err(answer.error());
  if (!is_success(answer->status)) co_return err(api::unavailable_text(kReadLabel, answer->status));
  auto body = api::received_body(answer->outcome, "NOTIFICATION_READ_FAILED");
  if (!body) co_return err("NOTIFICATION_READ_INVALID_RESPONSE");
  auto envelope = api::read_api_envelope(answer->status, *body, "NOTIFICATION_READ_FAILED");
  if (!envelope) co_return err("NOTIFICATION_READ_INVALID_RESPONSE");
  if (envelope->error != 0) co_return err("NOTIFICATION_READ_FAILED");
  if (auth.session_generation.load() != generation) co_return err("AUTH_SESSION_CHANGED");
  co_return Unit{};
}

}  // namespace

std::optional<std::string_view> category_path_word(std::string_view category) {
  if (category == "system") return "system";
  if (category == "like") return "likes";
  if (category == "comment") return "replies";
  if (category == "feedback") return "feedbacks";
  return std::nullopt;
}

Result<std::vector<std::string>> parse_notification_category(const std::optional<std::string>& text) {
  const std::string_view word = text ? trim_white_space(*text) : std::string_view{};
  if (word.empty() || word == "all")
    return std::vector<std::string>(std::begin(kCategories), std::end(kCategories));
  for (std::string_view known : kCategories)
    if (word == known) return std::vector<std::string>{std::string(known)};
  return err("INVALID_NOTIFICATION_CATEGORY");
}

// ---- items ------------------------------------------------------------------

std::optional<std::string> normalize_notification_time(std::string_view text) {
  if (api::is_iso_utc_timestamp(text)) return std::string(text);
  if (text.size() < 19 || text.size() > 26 || text[10] != ' ') return std::nullopt;
  for (char c : text)
    if (static_cast<unsigned char>(c) > 0x7F) return std::nullopt;
  std::string fraction;
  if (text.size() > 19) {
    if (text[19] != '.') return std::nullopt;
    fraction = std::string(text.substr(20));
    if (!fraction.empty() && !is_digits(fraction)) return std::nullopt;
  }
  std::string millis = (fraction + "000").substr(0, 3);
  std::string out =
      std::string(text.substr(0, 10)) + "T" + std::string(text.substr(11, 8)) + "." + millis + "Z";
  if (!api::is_iso_utc_timestamp(out)) return std::nullopt;
  return out;
}

std::optional<std::string> map_notification_ref_type(std::string_view text) {
  std::string key(trim_white_space(text));
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  static const std::pair<std::string_view, std::string_view> table[] = {
      {"bazi_analysis", "bazi_analysis"},
      {"dayun_analysis", "dayun_analysis"},
      {"bazi_dayun", "dayun_analysis"},
      {"liunian_analysis", "liunian_analysis"},
      {"bazi_liunian", "liunian_analysis"},
      {"liuyue_analysis", "liuyue_analysis"},
      {"bazi_liuyue", "liuyue_analysis"},
      {"liuri_analysis", "liuri_analysis"},
      {"bazi_liuri", "liuri_analysis"},
      {"ziwei_analysis", "ziwei_analysis"},
      {"ziwei_dayun_analysis", "ziwei_dayun_analysis"},
      {"ziwei_liunian_analysis", "ziwei_liunian_analysis"},
      {"ziwei_liuyue_analysis", "ziwei_liuyue_analysis"},
      {"najia_liuyao", "najia_liuyao"},
      {"liuyao", "najia_liuyao"},
      {"jiemeng", "jiemeng"},
      {"qiming", "qiming"},
      {"haoma", "haoma"},
      {"taohua", "taohua"},
      {"hehun", "hehun"},
      {"heyuan", "hehun"},
      {"hehuo", "hehuo"},
      {"kline", "kline"},
      {"palmistry", "palmistry"},
      {"palm", "palmistry"},
      {"physiognomy", "physiognomy"},
      {"facial", "physiognomy"},
  };
  for (const auto& [from, to] : table)
    if (key == from) return std::string(to);
  return std::nullopt;
}

std::optional<NotificationItemData> parse_notification_item(std::string_view kind, const json& raw) {
  if (!category_path_word(kind)) return std::nullopt;
  auto id_text = api::json_first_text(raw, {"id"}, 16);
  auto id = id_text ? parse_notification_id(*id_text) : std::nullopt;
  if (!id) return std::nullopt;
  auto created_text = api::json_first_text(raw, {"createdAt"}, 128);
  auto created = created_text ? normalize_notification_time(*created_text) : std::nullopt;
  if (!created) return std::nullopt;
  NotificationItemData item;
  if (kind == "system") {
    auto title = api::json_first_text(raw, {"title"}, 200);
    if (!title) return std::nullopt;
    item.title = std::move(*title);
  }
  std::optional<std::string> content;
  if (kind == "system") content = api::json_first_text(raw, {"content"}, 20'000);
  if (kind == "comment") content = api::json_first_text(raw, {"replyContent"}, 20'000);
  if (kind == "like") content = api::json_first_text(raw, {"commentContent"}, 20'000);
  if (kind == "feedback") content = api::json_first_text(raw, {"adminReply", "feedbackTitle"}, 20'000);
  item.content = content.value_or("");
  std::optional<std::string> report_type;
  if (kind == "system") {
    if (auto ref_type = api::json_first_text(raw, {"refType"}, 64))
      report_type = map_notification_ref_type(*ref_type);
  }
  auto ref_id = api::json_first_i64(raw, {"refId"});
  item.action_kind = "none";
  if (report_type && ref_id && *ref_id >= 1 && static_cast<std::uint64_t>(*ref_id) <= kMaxNotificationId) {
    item.action_kind = "report";
    item.action_ref_id = *ref_id;
    item.action_ref_type = *report_type;
  } else if (kind == "feedback") {
    item.action_kind = "feedback";
    item.action_ref_id = static_cast<std::int64_t>(*id);
  }
  item.is_read = api::json_first_bool(raw, {"isRead"});
  if (auto read_text = api::json_first_text(raw, {"readAt"}, 128))
    item.read_at = normalize_notification_time(*read_text);
  item.id = std::to_string(*id);
  item.uuid = std::string(kind) + ":" + item.id;
  item.event_key = "";
  item.category = std::string(kind);
  item.created_at = std::move(*created);
  return item;
}

// ---- the cursor -------------------------------------------------------------

Result<Cursor> decode_notification_cursor(const std::optional<std::string>& text,
                                          const std::vector<std::string>& categories, bool all,
                                          bool unread_only) {
  Cursor cursor;
  if (!all) cursor.category = categories.front();
  cursor.unread_only = unread_only;
  if (!text) {
    for (const auto& c : categories) cursor.positions[c] = Position{};
    return cursor;
  }
  const Error invalid = err("INVALID_NOTIFICATION_CURSOR");
  if (text->empty() || text->size() > kMaxCursorBytes) return invalid;
  auto parsed = parse_strict(*text);
  if (!parsed || !parsed->is_object()) return invalid;
  const json& object = *parsed;
  for (const auto& [key, value] : object.items()) {
    if (key != "category" && key != "unread_only" && key != "positions") return invalid;
  }
  std::optional<std::string> category;
  if (auto it = object.find("category"); it != object.end() && !it->is_null()) {
    if (!it->is_string()) return invalid;
    category = it->get<std::string>();
  }
  auto flag = object.find("unread_only");
  if (flag == object.end() || !flag->is_boolean()) return invalid;
  auto positions = object.find("positions");
  if (positions == object.end() || !positions->is_object()) return invalid;
  std::map<std::string, Position> read;
  for (const auto& [name, value] : positions->items()) {
    if (!value.is_object()) return invalid;
    Position p;
    for (const auto& [key, member] : value.items()) {
      if (key != "last_id" && key != "done") return invalid;
    }
    auto done = value.find("done");
    if (done == value.end() || !done->is_boolean()) return invalid;
    p.done = done->get<bool>();
    if (auto last = value.find("last_id"); last != value.end() && !last->is_null()) {
      if (!last->is_number_unsigned()) return invalid;
      const std::uint64_t id = last->get<std::uint64_t>();
      if (id < 1 || id > kMaxNotificationId) return invalid;
      p.last_id = id;
    }
    read[name] = p;
  }
  if (category != cursor.category) return invalid;
  if (flag->get<bool>() != unread_only) return invalid;
  if (read.size() != categories.size()) return invalid;
  for (const auto& c : categories)
    if (!read.count(c)) return invalid;
  cursor.positions = std::move(read);
  return cursor;
}

std::string encode_notification_cursor(const Cursor& cursor) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["category"] =
      cursor.category ? nlohmann::ordered_json(*cursor.category) : nlohmann::ordered_json(nullptr);
  out["unread_only"] = cursor.unread_only;
  nlohmann::ordered_json positions = nlohmann::ordered_json::object();
  for (const auto& [name, p] : cursor.positions) {
    nlohmann::ordered_json position = nlohmann::ordered_json::object();
    position["last_id"] = p.last_id ? nlohmann::ordered_json(*p.last_id) : nlohmann::ordered_json(nullptr);
    position["done"] = p.done;
    positions[name] = std::move(position);
  }
  out["positions"] = std::move(positions);
  return out.dump();
}

// ---- pages and the merge ----------------------------------------------------

Result<NotificationPage> parse_notification_list(std::string_view category, const json& data,
                                                 std::size_t limit,
                                                 std::optional<std::uint64_t> requested_last_id) {
  const Error invalid = err("NOTIFICATIONS_INVALID_RESPONSE");
  if (!data.is_object()) return invalid;
  auto items = data.find("items");
  auto pagination = data.find("pagination");
  if (items == data.end() || !items->is_array() || pagination == data.end() || !pagination->is_object())
    return invalid;
  auto has_more = pagination->find("hasMore");
  if (has_more == pagination->end() || !has_more->is_boolean()) return invalid;
  NotificationPage page;
  page.category = std::string(category);
  page.has_more = has_more->get<bool>();
  if (items->size() > limit) return invalid;
  if (items->empty() && page.has_more) return invalid;
  std::set<std::uint64_t> ids;
  for (const auto& raw : *items) {
    auto item = parse_notification_item(category, raw);
    if (!item) return invalid;
    const std::uint64_t id = id_value(*item);
    if (!ids.insert(id).second) return invalid;
    if (requested_last_id && id >= *requested_last_id) return invalid;
    page.items.push_back(std::move(*item));
  }
  return page;
}

Result<NotificationListData> merge_notification_pages(Cursor cursor,
                                                      const std::vector<NotificationPage>& pages,
                                                      std::size_t limit) {
  for (const auto& page : pages)
    if (!cursor.positions.count(page.category)) return err("INVALID_NOTIFICATION_CURSOR");
  std::vector<std::size_t> consumed(pages.size(), 0);
  NotificationListData out;
  out.limit = static_cast<std::int64_t>(limit);
  for (std::size_t taken = 0; taken < limit; ++taken) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (consumed[i] >= pages[i].items.size()) continue;
      if (!best) {
        best = i;
        continue;
      }
      const auto& candidate = pages[i].items[consumed[i]];
      const auto& current = pages[*best].items[consumed[*best]];
      // Newer first; then the larger id; on a full tie the later page.
      const int by_time = candidate.created_at.compare(current.created_at);
      if (by_time > 0 || (by_time == 0 && id_value(candidate) >= id_value(current))) best = i;
    }
    if (!best) break;
    const auto& chosen = pages[*best].items[consumed[*best]++];
    cursor.positions[pages[*best].category].last_id = id_value(chosen);
    if (!cursor.unread_only || !chosen.is_read) out.items.push_back(chosen);
  }
  for (std::size_t i = 0; i < pages.size(); ++i)
    cursor.positions[pages[i].category].done = consumed[i] == pages[i].items.size() && !pages[i].has_more;
  out.has_more = std::any_of(cursor.positions.begin(), cursor.positions.end(),
                             [](const auto& entry) { return !entry.second.done; });
  if (out.has_more) out.cursor = encode_notification_cursor(cursor);
  return out;
}

// ---- commands ---------------------------------------------------------------

Async<Result<NotificationListData>> list_notifications(api::AuthState& auth, platform::Services* services,
                                                       NotificationListInput query,
                                                       std::optional<std::string> locale) {
  auto categories = parse_notification_category(query.category);
  if (!categories) co_return err(categories.error());
  const bool all = categories->size() > 1;
  auto cursor = decode_notification_cursor(query.cursor, *categories, all, query.unread_only.value_or(false));
  if (!cursor) co_return err(cursor.error());
  const int limit = page_limit(query.limit);
  auto session = api::read_session_token(auth, services ? services->secrets : nullptr);
  if (!session) co_return err(session.error());
  const std::string lang = api::normalize_locale(locale);

  // Every category not yet done is asked at once; the first failure ends the
  // command at once, and the fetches still running are left to end on their
  // own (they use only what they were given and the process-wide states). The
  // pages keep the cursor's key order.
  std::vector<Async<Result<NotificationPage>>> fetches;
  for (const auto& [name, position] : cursor->positions) {
    if (position.done) continue;
    fetches.push_back(fetch_notification_page(auth, services, name, position, limit, *session, lang));
  }
  auto fetched = co_await first_failure_of(std::move(fetches),
                                           [](const Result<NotificationPage>& page) { return !page.ok(); });
  if (fetched.failure) {
    if (!*fetched.failure) throw std::runtime_error("a notification page fetch ended in an exception");
    co_return err((*fetched.failure)->error());
  }
  std::vector<NotificationPage> pages;
  for (auto& page : fetched.values) pages.push_back(std::move(*page));
  if (auth.session_generation.load() != session->generation) co_return err("AUTH_SESSION_CHANGED");
  co_return merge_notification_pages(std::move(*cursor), pages, static_cast<std::size_t>(limit));
}

std::optional<NotificationTarget> parse_notification_uuid(std::string_view uuid) {
  const auto colon = uuid.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto word = category_path_word(uuid.substr(0, colon));
  auto id = parse_notification_id(uuid.substr(colon + 1));
  if (!word || !id) return std::nullopt;
  return NotificationTarget{std::string(*word), *id};
}

Result<NotificationUnreadCountsData> parse_unread_counts(const json& data) {
  const Error invalid = err("NOTIFICATION_COUNTS_INVALID_RESPONSE");
  if (!data.is_object()) return invalid;
  NotificationUnreadCountsData out;
  out.total = 0;
  // Each category's count, under its name or the name the server also uses
  // (one list per category: an initializer_list held in a pair would not
  // outlive the pair's construction).
  const auto read = [&](std::initializer_list<std::string_view> keys) {
    return api::json_first_i64(data, keys);
  };
  const std::pair<const char*, std::optional<std::int64_t>> members[] = {
      {"system", read({"system"})},
      {"like", read({"like"})},
      {"comment", read({"comment", "reply"})},
      {"feedback", read({"feedback"})}};
  for (const auto& [category, count] : members) {
    if (!count || *count < 0 || static_cast<std::uint64_t>(*count) > kMaxCount) return invalid;
    out.by_category[category] = static_cast<std::uint32_t>(*count);
    out.total += static_cast<std::uint64_t>(*count);
  }
  return out;
}

Async<Result<NotificationUnreadCountsData>> get_notification_unread_counts(
    api::AuthState& auth, platform::Services* services, std::optional<std::string> locale) {
  auto session = api::read_session_token(auth, services ? services->secrets : nullptr);
  if (!session) co_return err(session.error());
  const std::uint64_t generation = session->generation;
  auto command = api::signed_command("GET", "notifications/unread-counts", "NOTIFICATION_COUNTS_LOAD_FAILED",
                                     "NOTIFICATION_COUNTS_NETWORK_ERROR", api::normalize_locale(locale));
  command.session = std::move(*session);
  command.retry = true;
  command.timeout = kNotificationTimeout;
  command.byte_limit = kCountsLimit;
  auto answer = co_await api::send(auth, services, std::move(command));
  if (!answer) co_return err(answer.error());
  if (!is_success(answer->status)) co_return err(api::unavailable_text(kCountsLabel, answer->status));
  auto body = api::received_body(answer->outcome, "NOTIFICATION_COUNTS_LOAD_FAILED");
  if (!body) co_return err("NOTIFICATION_COUNTS_INVALID_RESPONSE");
  auto envelope = api::read_api_envelope(answer->status, *body, "NOTIFICATION_COUNTS_LOAD_FAILED");
  if (!envelope) co_return err("NOTIFICATION_COUNTS_INVALID_RESPONSE");
  if (envelope->error != 0) co_return err("NOTIFICATION_COUNTS_LOAD_FAILED");
  if (auth.session_generation.load() != generation) co_return err("AUTH_SESSION_CHANGED");
  if (!envelope->data || envelope->data->is_null()) co_return err("NOTIFICATION_COUNTS_INVALID_RESPONSE");
  co_return parse_unread_counts(*envelope->data);
}

Async<Result<Unit>> mark_notification_read(api::AuthState& auth, platform::Services* services,
                                           std::string uuid, std::optional<std::string> locale) {
  auto target = parse_notification_uuid(uuid);
  if (!target) co_return err("INVALID_NOTIFICATION_UUID");
  auto session = api::read_session_token(auth, services ? services->secrets : nullptr);
  if (!session) co_return err(session.error());
  co_return co_await mark_notifications_remote(auth, services, target->path_word, target->id,
                                               api::normalize_locale(locale), std::move(*session));
}

Async<Result<NotificationReadAllData>> mark_all_notifications_read(api::AuthState& auth,
                                                                   platform::Services* services,
                                                                   std::optional<std::string> category,
                                                                   std::optional<std::string> locale) {
  auto categories = parse_notification_category(category);
  if (!categories) co_return err(categories.error());
  const std::string lang = api::normalize_locale(locale);
  auto session = api::read_session_token(auth, services ? services->secrets : nullptr);
  if (!session) co_return err(session.error());
  // One after another, in the canonical order; the first failure stops.
  for (const auto& name : *categories) {
    auto marked = co_await mark_notifications_remote(auth, services, std::string(*category_path_word(name)),
                                                     std::nullopt, lang, *session);
    if (!marked) co_return err(marked.error());
  }
  co_return NotificationReadAllData{std::nullopt};
}

}  // namespace kestrane::notifications
