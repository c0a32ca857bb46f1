// The stand-in's one route family for the record tools, spoken to directly
// over HTTP: every family reads its list's query by the same rules, filters
// by status and date, refuses the same deletions, and keeps its records and
// written reports across a restart. (Each family's own shape is pinned by
// its commands' tests in tests/divination and tests/lingji.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../api/standin_fixture.hpp"

namespace kestrane::testing {
namespace {

constexpr const char* kToken = "record-family-test-token";

struct Family {
  std::string word;
  json body;              // a save that fits; null: saved by a photo upload
  bool instants = false;  // its date bounds are instants, not days
};

json person() {
  return {{"bazi", "庚午戊寅甲子丙寅"},
          {"birthTime", "1990-02-10T02:00:00.000Z"},
          {"gender", "male"},
          {"nickname", "阿明"}};
}

const std::vector<Family>& families() {
  const json cast = {
      {"matter", "问事业"}, {"method", 1}, {"qikeTime", "2024-05-01T10:30:00.000Z"}, {"result", "乾为天"}};
  static const std::vector<Family> list = {
      {"liuyao", cast},
      {"meihua-yishu", cast},
      {"qimen",
       {{"clientRef", "qm_1"},
        {"divineAt", "2024-05-01T10:30:00.000Z"},
        {"lateZiSect", 1},
        {"matter", "问事业"},
        {"pan", json::object()}}},
      {"xiao-liu-ren", cast},
      {"haoma", {{"personInfo", person()}, {"phoneNumbers", {"13800138000"}}}},
      {"jiemeng", {{"dreamContent", "河水"}, {"dreamDate", "2024-05-01T10:30:00.000Z"}}},
      {"kline", {{"dayunList", json::array()}, {"personInfo", person()}}},
      {"qiming", {{"namingType", "company"}, {"userNames", {"鼎盛"}}}},
      {"taohua", {{"dayunList", json::array()}, {"personInfo", person()}}},
      {"heyuan", {{"person1", person()}, {"person2", person()}}},
      {"hehuo", {{"persons", {person(), person()}}}},
      {"palmistry", nullptr, true},
      {"physiognomy", nullptr, true},
  };
  return list;
}

struct Answer {
  long status = 0;
  json body;
  json data() const { return body.value("data", json()); }
  std::int64_t error() const { return body.value("error", std::int64_t{-1}); }
};

// One request as the shell makes it: signed in, in English, a JSON body or a
// photo upload.
Answer call(const StandinProcess& server, const std::string& method, const std::string& target,
            const json& body = nullptr, bool photo = false) {
  CURL* h = curl_easy_init();
  const std::string url = server.origin() + target, ca = server.ca_file().string();
  const std::string payload = body.is_null() ? "" : body.dump();
  std::string text;
  curl_slist* headers = curl_slist_append(nullptr, (std::string("Authorization: Bearer ") + kToken).c_str());
  headers = curl_slist_append(headers, "x-custom-lang: en");
  curl_mime* form = nullptr;
  if (photo) {
    static const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(32, '\0');
    form = curl_mime_init(h);
    curl_mimepart* image = curl_mime_addpart(form);
    curl_mime_name(image, "image");
    curl_mime_filename(image, "palm.png");
    curl_mime_type(image, "image/png");
    curl_mime_data(image, png.data(), png.size());
    curl_mimepart* language = curl_mime_addpart(form);
    curl_mime_name(language, "language");
    curl_mime_data(language, "en", CURL_ZERO_TERMINATED);
    curl_easy_setopt(h, CURLOPT_MIMEPOST, form);
  } else if (!body.is_null()) {
    headers = curl_slist_append(headers, "Content-Type: application/json");
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, payload.c_str());
  }
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_CAINFO, ca.c_str());
  curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &text);
  const CURLcode rc = curl_easy_perform(h);
  Answer out;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &out.status);
  curl_mime_free(form);
  curl_slist_free_all(headers);
  curl_easy_cleanup(h);
  if (rc != CURLE_OK) throw std::runtime_error("request failed: " + target);
  out.body = json::parse(text, nullptr, false);
  return out;
}

// Saves one record of the family and answers it as the service did.
json save(const StandinProcess& server, const Family& f) {
  const Answer saved = f.body.is_null() ? call(server, "POST", "/v1/" + f.word, nullptr, true)
                                        : call(server, "POST", "/v1/" + f.word, f.body);
  EXPECT_EQ(saved.error(), 0) << f.word << ": " << saved.body.dump();
  return saved.data();
}

// The ids of a list answer, in order.
std::vector<std::int64_t> ids_of(const Answer& page) {
  std::vector<std::int64_t> out;
  const json data = page.data();
  for (const char* key : {"items", "list"})
    if (data.is_object() && data.contains(key))
      for (const auto& item : data[key]) out.push_back(item["id"]);
  return out;
}

struct RecordFamilyOnStandin : ::testing::Test {
  RecordFamilyOnStandin() {
    server.add_session(kToken, 41);
    server.control("POST", "/__standin/report-jobs", {{"durationMs", 60000}, {"hold", true}});
  }
  StandinProcess server;
};

// Every family's list refuses the same malformed queries, with the same
// message, and takes the same well-formed ones (the date bounds in the
// family's own form).
TEST_F(RecordFamilyOnStandin, EveryListReadsItsQueryByTheSameRules) {
  const std::vector<std::string> refused = {
      "limit=abc",       "limit=",   "limit=1.5", "limit=99999999999999999999",
      "lastId=0",        "lastId=x", "status=x",  "status=",
      "status=1,",       "status=4", "status=-3", "startDate=bad",
      "endDate=2024-5-1"};
  for (const auto& f : families()) {
    const std::string base = "/v1/" + f.word + "?";
    for (const auto& query : refused) {
      const Answer a = call(server, "GET", base + query);
      EXPECT_EQ(a.status, 200) << f.word << "?" << query;
      EXPECT_EQ(a.error(), 400) << f.word << "?" << query << ": " << a.body.dump();
      EXPECT_EQ(a.body.value("message", ""), "The query parameters are not valid.") << f.word << "?" << query;
    }
    const std::string day = f.instants ? "2024-05-01T00:00:00.000Z" : "2024-05-01";
    const std::string wrong_form = f.instants ? "2024-05-01" : "2024-05-01T00:00:00.000Z";
    EXPECT_EQ(call(server, "GET", base + "startDate=" + wrong_form).error(), 400) << f.word;
    const std::vector<std::string> taken = {"limit=1234567890123456789", "lastId=7",       "status=-2,3",
                                            "startDate=" + day,          "endDate=" + day, "page=1&limit=5"};
    for (const auto& query : taken) {
      const Answer a = call(server, "GET", base + query);
      EXPECT_EQ(a.error(), 0) << f.word << "?" << query << ": " << a.body.dump();
    }
  }
}

// Every family's list filters by status and by the day (or instant) each
// record was made, and its page says how many records matched.
TEST_F(RecordFamilyOnStandin, EveryListFiltersByStatusAndDate) {
  for (const auto& f : families()) {
    const json ordered = save(server, f), plain = save(server, f);
    const std::int64_t first = ordered["id"], second = plain["id"];
    const Answer order = call(server, "POST", "/v1/" + f.word + "/generate-report", {{"id", first}});
    ASSERT_EQ(order.data().value("status", 0), 1) << f.word << ": " << order.body.dump();
    // The bounds of the two records' days (or instants): both fall within.
    const auto bound = [&f](const json& record) {
      const std::string made = record["createdAt"];
      return f.instants ? made : made.substr(0, 10);
    };
    const std::string later = f.instants ? "2999-01-01T00:00:00.000Z" : "2999-01-01";
    const std::string base = "/v1/" + f.word + "?";
    const std::vector<std::pair<std::string, std::vector<std::int64_t>>> cases = {
        {"", {second, first}},
        {"status=1", {first}},
        {"status=0", {second}},
        {"status=0,1", {second, first}},
        {"status=2", {}},
        {"startDate=" + bound(ordered) + "&endDate=" + bound(plain), {second, first}},
        {"startDate=" + later, {}},
        {"limit=1", {second}},
        {"limit=1&lastId=" + std::to_string(second), {first}},
    };
    for (const auto& [query, expected] : cases) {
      const Answer page = call(server, "GET", base + query);
      EXPECT_EQ(ids_of(page), expected) << f.word << "?" << query << ": " << page.body.dump();
      EXPECT_EQ(page.data()["pagination"].value("total", -1),
                query.rfind("limit", 0) == 0 ? 2 : static_cast<int>(expected.size()))
          << f.word << "?" << query;
    }
  }
}

// Every family refuses a deletion of no ids or of more than a hundred, and
// deletes only the user's own records.
TEST_F(RecordFamilyOnStandin, EveryDeletionTakesOneToAHundredIds) {
  std::vector<std::int64_t> many;
  for (std::int64_t id = 1; id <= 101; ++id) many.push_back(id);
  for (const auto& f : families()) {
    const std::int64_t id = save(server, f)["id"];
    const std::string base = "/v1/" + f.word;
    for (const json& body : {json::object(), json{{"ids", json::array()}}, json{{"ids", many}}}) {
      const Answer a = call(server, "DELETE", base, body);
      EXPECT_EQ(a.error(), 400) << f.word << " " << body.dump().substr(0, 40);
      EXPECT_NE(a.body.value("message", "").find("IDs are missing"), std::string::npos) << a.body.dump();
    }
    EXPECT_EQ(ids_of(call(server, "GET", base)), std::vector<std::int64_t>{id}) << f.word;
    const Answer a = call(server, "DELETE", base, {{"ids", {id, 999999}}});
    EXPECT_EQ(a.error(), 0) << f.word << ": " << a.body.dump();
    EXPECT_TRUE(ids_of(call(server, "GET", base)).empty()) << f.word;
  }
}

// A stand-in started again on the same database goes on where it stopped:
// the records keep their ids, new ones are numbered after them, and a report
// written before the restart is still there.
TEST(RecordFamilyAcrossARestart, RecordsAndWrittenReportsStay) {
  const auto dir = fresh_temp_dir("kestrane-record-family-restart");
  const auto db = dir / "standin.db";
  // The record opened with its report, per family; a photo's address names
  // the run's port, so it is left out.
  const auto opened = [](const StandinProcess& server, const Family& f, std::int64_t id) {
    const json data = call(server, "GET", "/v1/" + f.word + "/report/" + std::to_string(id)).data();
    json record = data.is_object() && data.contains("record") ? data["record"] : data;
    if (record.is_object()) record.erase("imageUrl");
    return record;
  };
  std::vector<json> kept;
  {
    StandinProcess server(db);
    server.add_session(kToken, 42);
    server.control("POST", "/__standin/report-jobs", {{"durationMs", 0}});
    for (const auto& f : families()) {
      const std::int64_t id = save(server, f)["id"];
      call(server, "POST", "/v1/" + f.word + "/generate-report", {{"id", id}});
      kept.push_back(opened(server, f, id));
      ASSERT_EQ(kept.back().value("status", 0), 2) << f.word << ": " << kept.back().dump();
    }
  }
  {
    StandinProcess server(db);
    server.add_session(kToken, 42);
    for (std::size_t i = 0; i < families().size(); ++i) {
      const Family& f = families()[i];
      const std::int64_t id = kept[i]["id"];
      EXPECT_EQ(opened(server, f, id), kept[i]) << f.word;
      EXPECT_GT(save(server, f)["id"].get<std::int64_t>(), id) << f.word;
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace kestrane::testing
