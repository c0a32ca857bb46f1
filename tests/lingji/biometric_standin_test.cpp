// The palm and face commands against the stand-in, through the router: the
// photo chosen in a scripted file dialog, checked and uploaded as a form;
// generation, progress over time, the report, the photo download and its
// answers, the list with its filters, and deletion; the checks that come
// before any dialog or request.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../api/standin_fixture.hpp"
#include "../local/local_fixture.hpp"
#include "../local/standin_user.hpp"
#include "api/images.hpp"
#include "api/session.hpp"
#include "lingji/biometric.hpp"
#include "platform/services.hpp"

namespace kestrane::lingji {
namespace {

namespace fs = std::filesystem;

// Answers every open dialog with `choice` (nothing: the user cancelled).
class ScriptedDialogs final : public platform::FileDialogs {
 public:
  std::optional<fs::path> save_file(const std::string&, const std::string&,
                                    const std::vector<platform::FileFilter>&) override {
    return std::nullopt;
  }
  std::optional<fs::path> open_file(const std::string& title,
                                    const std::vector<platform::FileFilter>& filters) override {
    ++opened;
    last_title = title;
    last_filters = filters;
    return choice;
  }
  std::optional<fs::path> choice;
  std::atomic<int> opened{0};
  std::string last_title;
  std::vector<platform::FileFilter> last_filters;
};

// The signature of a kind of picture and filler up to `size`.
std::string picture(const std::string& kind, std::size_t size) {
  std::string out;
  if (kind == "png") out = std::string("\x89PNG\r\n\x1a\n", 8);
  if (kind == "jpeg") out = std::string("\xFF\xD8\xFF\xE0", 4);
  if (kind == "webp") out = std::string("RIFF\x10\x00\x00\x00WEBP", 12);
  if (kind == "gif") out = "GIF89a";
  while (out.size() < size) out += static_cast<char>('a' + out.size() % 26);
  out.resize(size);
  return out;
}

struct BiometricOnStandin : local::testing::SignedInOnStandin<BiometricOnStandin> {
  ScriptedDialogs dialogs;
  fs::path folder = kestrane::testing::fresh_temp_dir("kestrane-biometric");

  BiometricOnStandin() : SignedInOnStandin("biometric-test-token-user-", 900) {
    register_biometric_commands(app.bodies);
    app.services.dialogs = &dialogs;
    server->control("DELETE", "/__standin/report-jobs");
  }
  ~BiometricOnStandin() override {
    server->control("DELETE", "/__standin/report-jobs");
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  fs::path file(const std::string& name, const std::string& bytes) {
    const fs::path path = folder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static json input(json extra = json::object()) {
    json in = {{"aiConsent", true}, {"module", "palmistry"}};
    in.update(extra);
    return in;
  }
  json upload_payload(json extra = json::object(), const std::string& locale = "en") {
    return {{"input", input(std::move(extra))}, {"locale", locale}};
  }
  json upload(const std::string& bytes, json extra = json::object()) {
    dialogs.choice = file("photo.jpg", bytes);
    return app.ok("upload_biometric_image", upload_payload(std::move(extra)));
  }
  json requests(const std::string& path) { return server->requests_to(path); }
  void sign_in() {
    store.put(api::encode_stored_session(api::StoredSession{4'000'000'000, token, 1}));
    app.auth.session_cache.with([](auto& cache) { cache.reset(); });
  }
  void fault(const std::string& path, json f) {
    f["path"] = path;
    server->fault(f);
  }
  static json id_args(std::int64_t id, const std::string& module = "palmistry") {
    return {{"module", module}, {"recordId", id}, {"locale", "en"}};
  }
};

TEST_F(BiometricOnStandin, UploadGenerateProgressReportPhotoListAndDelete) {
  server->control("POST", "/__standin/report-jobs", {{"durationMs", 600000}});
  const std::string photo = picture("png", 4000);
  dialogs.choice = file("palm.jpg", photo);  // a PNG, whatever its name says
  const json uploaded =
      app.ok("upload_biometric_image",
             upload_payload({{"baziId", 12}, {"userMessage", "  career this year  "}}, "en"));
  EXPECT_EQ(uploaded["cancelled"], false);
  EXPECT_EQ(uploaded["previewDataUrl"], api::make_data_url("image/png", photo));
  const json& record = uploaded["record"];
  const std::int64_t id = record["id"];
  EXPECT_EQ(record["status"], 0);
  EXPECT_EQ(record["hasImage"], true);
  EXPECT_EQ(record["baziId"], 12);
  EXPECT_EQ(record["userMessage"], "career this year");
  EXPECT_FALSE(record.contains("narrativeMarkdown"));
  EXPECT_FALSE(record.contains("imageUrl"));
  ASSERT_EQ(dialogs.last_filters.size(), 1u);
  EXPECT_EQ(dialogs.last_filters[0].name, "JPG, PNG, or WebP image");
  EXPECT_EQ(dialogs.last_filters[0].patterns,
            (std::vector<std::string>{"*.jpg", "*.jpeg", "*.png", "*.webp"}));
  EXPECT_EQ(dialogs.last_title, "");

  // The form's parts in their order, the photo under its fixed name.
  const json sent = requests("/v1/palmistry").at(0);
  EXPECT_EQ(sent["method"], "POST");
  EXPECT_EQ(
      json::parse(sent["body"].get<std::string>()),
      json::parse(R"([{"name":"image","fileName":"photo.png","contentType":"image/png","size":4000},)"
                  R"({"name":"language","value":"en","size":2},{"name":"baziId","value":"12","size":2},)"
                  R"({"name":"userMessage","value":"career this year","size":16}])"));

  const json generated =
      app.ok("generate_biometric_report", {{"module", " palmistry "}, {"recordId", id}, {"locale", "en"}});
  EXPECT_EQ(generated["status"], 1);
  EXPECT_EQ(generated["recordId"], id);
  EXPECT_TRUE(generated["estimatedEndTime"].is_string());
  EXPECT_EQ(requests("/v1/palmistry/generate-report").at(0)["body"], R"({"id":)" + std::to_string(id) + "}");

  const json running = app.ok("get_biometric_progress", id_args(id));
  EXPECT_EQ(running["status"], 1);
  EXPECT_EQ(running["recordId"], id);
  EXPECT_GE(running["progress"].get<double>(), 0);
  EXPECT_LT(running["progress"].get<double>(), 100);
  EXPECT_TRUE(running["startTime"].is_string());

  server->control("POST", "/__standin/report-jobs", {{"durationMs", 0}});
  const json done = app.ok("get_biometric_progress", id_args(id));
  EXPECT_EQ(done["status"], 2);
  EXPECT_EQ(done["progress"], 100);
  EXPECT_TRUE(done["endTime"].is_string());

  const json report = app.ok("get_biometric_report", id_args(id));
  EXPECT_EQ(report["status"], 2);
  const std::string reading = report["narrativeMarkdown"];
  EXPECT_NE(reading.find("Palm reading (sample)"), std::string::npos);
  EXPECT_NE(reading.find("career this year"), std::string::npos);

  // The photo comes back from the API host, fetched with the session.
  EXPECT_EQ(app.ok("load_biometric_image", id_args(id)),
            json({{"dataUrl", api::make_data_url("image/png", photo)}, {"expired", false}}));
  const json download = requests("/media/biometric/" + std::to_string(id)).at(0);
  bool bearer = false;
  for (const auto& h : download["headers"]) bearer = bearer || (h[0] == "authorization" && h[1] != "");
  EXPECT_TRUE(bearer);

  const json page =
      app.ok("list_biometric_records", {{"query", {{"module", "palmistry"}, {"status", " 2 , 3"}}}});
  ASSERT_EQ(page["items"].size(), 1u);
  EXPECT_FALSE(page["items"][0].contains("narrativeMarkdown"));
  EXPECT_EQ(page["items"][0]["id"], id);
  EXPECT_EQ(requests("/v1/palmistry").back()["target"], "/v1/palmistry?page=1&limit=30&status=2%2C3");
  EXPECT_EQ(app.ok("list_biometric_records", {{"query", {{"module", "physiognomy"}}}})["items"].size(), 0u);

  EXPECT_EQ(app.ok("delete_biometric_records", {{"module", "palmistry"}, {"ids", {id}}}), nullptr);
  EXPECT_EQ(requests("/v1/palmistry").back()["body"], R"({"ids":[)" + std::to_string(id) + "]}");
  EXPECT_EQ(app.ok("list_biometric_records", {{"query", {{"module", "palmistry"}}}})["items"].size(), 0u);
  EXPECT_EQ(app.error("get_biometric_report", id_args(id)), "The reading does not exist.");
}

TEST_F(BiometricOnStandin, FaceReadingInChinese) {
  server->control("POST", "/__standin/report-jobs", {{"durationMs", 0}});
  dialogs.choice = file("face.webp", picture("webp", 300));
  const json uploaded = app.ok("upload_biometric_image",
                               {{"input", input({{"module", "physiognomy"}})}, {"locale", "zh-Hans"}});
  const std::int64_t id = uploaded["record"]["id"];
  app.ok("generate_biometric_report", {{"module", "physiognomy"}, {"recordId", id}, {"locale", "zh-Hans"}});
  const json report = app.ok("get_biometric_report", id_args(id, "physiognomy"));
  EXPECT_NE(report["narrativeMarkdown"].get<std::string>().find("面相解读（样例）"), std::string::npos);
  EXPECT_EQ(report["language"], "zh-Hans");
}

TEST_F(BiometricOnStandin, ThePhotoOnDisk) {
  // A cancelled dialog sends nothing.
  EXPECT_EQ(app.ok("upload_biometric_image", upload_payload()),
            json({{"cancelled", true}, {"previewDataUrl", nullptr}, {"record", nullptr}}));

  struct Case {
    std::string name;
    std::string bytes;
    const char* expected;
  };
  const std::vector<Case> refused = {
      {"empty.jpg", "", "BIOMETRIC_IMAGE_READ_FAILED"},
      {"huge.jpg", picture("jpeg", kMaxPhotoBytes + 1), "BIOMETRIC_IMAGE_INVALID_SIZE"},
      {"short.webp", picture("webp", 11), "BIOMETRIC_IMAGE_INVALID_TYPE"},
      {"moving.png", picture("gif", 2000), "BIOMETRIC_IMAGE_INVALID_TYPE"},
  };
  for (const auto& c : refused) {
    dialogs.choice = file(c.name, c.bytes);
    EXPECT_EQ(app.error("upload_biometric_image", upload_payload()), c.expected) << c.name;
  }

  // A directory, and a FIFO, which must not hang the upload waiting for a writer: no photo to read,
  // which is no matter of size.
  dialogs.choice = folder;
  EXPECT_EQ(app.error("upload_biometric_image", upload_payload()), "BIOMETRIC_IMAGE_READ_FAILED");
  const fs::path fifo = folder / "pipe.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  dialogs.choice = fifo;
  EXPECT_EQ(app.error("upload_biometric_image", upload_payload()), "BIOMETRIC_IMAGE_READ_FAILED");
  dialogs.choice = folder / "missing.jpg";
  EXPECT_EQ(app.error("upload_biometric_image", upload_payload()), "BIOMETRIC_IMAGE_READ_FAILED");
  // A place with no local path.
  dialogs.choice = fs::path("smb://nas.local/photos/palm.jpg");
  EXPECT_EQ(app.error("upload_biometric_image", upload_payload()), "BIOMETRIC_IMAGE_INVALID_PATH");
  EXPECT_TRUE(requests("/v1/palmistry").empty());

  // A local file:// address is its path.
  const std::string small = picture("jpeg", 100);
  file("my palm.jpg", small);
  dialogs.choice = fs::path("file://" + (folder / "my%20palm.jpg").string());
  EXPECT_EQ(app.ok("upload_biometric_image", upload_payload())["previewDataUrl"],
            api::make_data_url("image/jpeg", small));

  // The largest photo goes up and comes back whole.
  const std::string largest = picture("jpeg", kMaxPhotoBytes);
  const json uploaded = upload(largest);
  EXPECT_EQ(uploaded["previewDataUrl"], api::make_data_url("image/jpeg", largest));
  const std::int64_t id = uploaded["record"]["id"];
  EXPECT_EQ(app.ok("load_biometric_image", id_args(id))["dataUrl"], uploaded["previewDataUrl"]);
  // Without a note or a chart, only the photo and the language.
  const json parts = json::parse(requests("/v1/palmistry").back()["body"].get<std::string>());
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0]["fileName"], "photo.jpg");
  EXPECT_EQ(parts[0]["size"], kMaxPhotoBytes);
  EXPECT_EQ(parts[1]["name"], "language");
}

TEST_F(BiometricOnStandin, ChecksComeBeforeTheSessionTheDialogAndTheRequest) {
  dialogs.choice = file("palm.jpg", picture("jpeg", 100));
  struct Case {
    json input;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {{{"aiConsent", false}, {"module", "Palm"}, {"baziId", 0}, {"userMessage", "\a"}},
       "BIOMETRIC_CONSENT_REQUIRED"},
      {{{"aiConsent", true}, {"module", "Palmistry"}, {"baziId", 0}}, "INVALID_BIOMETRIC_MODULE"},
      {{{"aiConsent", true}, {"module", "palm"}}, "INVALID_BIOMETRIC_MODULE"},
      {{{"aiConsent", true}, {"module", "palmistry"}, {"baziId", -1}}, "INVALID_BIOMETRIC_BAZI_ID"},
      {{{"aiConsent", true}, {"module", "palmistry"}, {"userMessage", "ring \a"}},
       "INVALID_BIOMETRIC_MESSAGE"},
      {{{"aiConsent", true}, {"module", "palmistry"}, {"userMessage", std::string(501, 'x')}},
       "INVALID_BIOMETRIC_MESSAGE"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app.error("upload_biometric_image", {{"input", c.input}}), c.expected) << c.input.dump();
  EXPECT_EQ(app.error("generate_biometric_report", {{"module", "PALMISTRY"}, {"recordId", 0}}),
            "INVALID_BIOMETRIC_MODULE");
  EXPECT_EQ(app.error("get_biometric_progress", {{"module", "palm"}, {"recordId", 0}}),
            "INVALID_BIOMETRIC_MODULE");
  EXPECT_EQ(app.error("load_biometric_image", {{"module", "face"}, {"recordId", 0}}),
            "INVALID_BIOMETRIC_MODULE");
  EXPECT_EQ(app.error("delete_biometric_records", {{"module", "x"}, {"ids", json::array()}}),
            "INVALID_BIOMETRIC_MODULE");
  EXPECT_EQ(app.error("get_biometric_report", {{"module", "palmistry"}, {"recordId", 0}}),
            "INVALID_BIOMETRIC_RECORD_ID");
  EXPECT_EQ(app.error("delete_biometric_records", {{"module", "palmistry"}, {"ids", {5, 9, 5}}}),
            "INVALID_BIOMETRIC_RECORD_IDS");
  EXPECT_EQ(dialogs.opened, 0);

  // Signed out: valid input answers the session's code, and no dialog opens.
  store.put(std::nullopt);
  app.auth.session_cache.with([](auto& cache) { cache.reset(); });
  EXPECT_EQ(app.error("upload_biometric_image", upload_payload()), "AUTH_REQUIRED");
  EXPECT_EQ(app.error("upload_biometric_image", {{"input", input({{"aiConsent", false}})}}),
            "BIOMETRIC_CONSENT_REQUIRED");
  EXPECT_EQ(dialogs.opened, 0);
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(BiometricOnStandin, UploadAnswers) {
  dialogs.choice = file("palm.jpg", picture("jpeg", 100));
  struct Case {
    json fault;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{{"body", json({{"error", 1}, {"message", std::string(241, 'x')}}).dump()}},
       "BIOMETRIC_UPLOAD_FAILED"},
      {{{"body", json({{"error", 1}, {"message", std::string(240, 'x')}}).dump()}}, std::string(240, 'x')},
      {{{"status", 413}}, "手相照片上传暂不可用（413）"},
      {{{"status", 413}, {"body", json({{"error", 413}, {"message", "照片太大"}}).dump()}}, "照片太大"},
      {{{"body", json({{"error", 0}, {"data", {{"status", 0}}}}).dump()}},
       "BIOMETRIC_UPLOAD_INVALID_RESPONSE"},
      {{{"body", json({{"error", 0}, {"data", nullptr}}).dump()}}, "BIOMETRIC_UPLOAD_INVALID_RESPONSE"},
      {{{"drop", "before_head"}}, "BIOMETRIC_UPLOAD_NETWORK_ERROR"},
      {{{"unauthorized", true}}, "AUTH_EXPIRED"},
  };
  for (const auto& c : cases) {
    fault("/v1/palmistry", c.fault);
    EXPECT_EQ(app.error("upload_biometric_image", upload_payload()), c.expected) << c.fault.dump();
  }
  // Sent once each, never repeated.
  EXPECT_EQ(requests("/v1/palmistry").size(), cases.size());

  // The record wrapped under `record` reads as the bare one.
  sign_in();
  fault("/v1/palmistry",
        {{"body", json({{"error", 0}, {"data", {{"record", {{"id", "12"}, {"status", 7}}}}}}).dump()}});
  const json record = app.ok("upload_biometric_image", upload_payload())["record"];
  EXPECT_EQ(record["id"], 12);
  EXPECT_EQ(record["status"], 0);
  EXPECT_EQ(record["createdAt"], "");
  EXPECT_EQ(record["hasImage"], false);
}

TEST_F(BiometricOnStandin, PhotoDownloadAnswers) {
  const json uploaded = upload(picture("jpeg", 500));
  const std::int64_t id = uploaded["record"]["id"];
  const std::string media = "/media/biometric/" + std::to_string(id);
  struct Case {
    json fault;
    json expected;
  };
  const json expired = {{"dataUrl", nullptr}, {"expired", true}};
  const std::vector<Case> cases = {
      {{{"status", 403}}, expired},
      {{{"status", 404}}, expired},
      {{{"status", 410}}, expired},
      {{{"status", 500}}, "BIOMETRIC_IMAGE_LOAD_FAILED"},
      {{{"status", 302}, {"headers", {{"Location", "https://evil.example.com/"}}}},
       "BIOMETRIC_IMAGE_LOAD_FAILED"},
      {{{"drop", "before_head"}}, "BIOMETRIC_IMAGE_NETWORK_ERROR"},
      {{{"body", ""}}, "BIOMETRIC_IMAGE_INVALID_SIZE"},
      {{{"body", picture("gif", 2000)}, {"contentType", "image/jpeg"}}, "BIOMETRIC_IMAGE_INVALID_TYPE"},
      {{{"body", picture("webp", 64)}, {"contentType", "image/png"}},
       json({{"dataUrl", api::make_data_url("image/webp", picture("webp", 64))}, {"expired", false}})},
      // One byte over: refused from the declared length before reading, and
      // cut off inside the transfer when no length is declared.
      {{{"bodySize", kMaxPhotoBytes + 1}}, "BIOMETRIC_IMAGE_LOAD_FAILED"},
      {{{"bodySize", kMaxPhotoBytes + 1}, {"chunked", true}}, "BIOMETRIC_IMAGE_INVALID_SIZE"},
      {{{"drop", "mid_body"}, {"body", picture("webp", 4000)}}, "BIOMETRIC_IMAGE_LOAD_FAILED"},
  };
  for (const auto& c : cases) {
    fault(media, c.fault);
    auto answer = app.call("load_biometric_image", id_args(id));
    const json got = answer.ok() ? json(*answer) : json(answer.error());
    EXPECT_EQ(got.dump().substr(0, 200), c.expected.dump().substr(0, 200)) << c.fault.dump().substr(0, 100);
  }
  // The photo host's 401 is no verdict on the session; the report's is.
  fault(media, {{"unauthorized", true}});
  EXPECT_EQ(app.error("load_biometric_image", id_args(id)), "BIOMETRIC_IMAGE_LOAD_FAILED");
  fault("/v1/palmistry/report/" + std::to_string(id), {{"drop", "before_head"}, {"times", 2}});
  EXPECT_EQ(app.error("load_biometric_image", id_args(id)), "BIOMETRIC_REPORT_NETWORK_ERROR");
}

TEST_F(BiometricOnStandin, PhotoAddresses) {
  const std::string report = "/v1/palmistry/report/77";
  const std::string own = server->origin() + "/media/biometric/77";
  struct Case {
    json record;
    json expected;
  };
  const json expired = {{"dataUrl", nullptr}, {"expired", true}};
  const std::vector<Case> cases = {
      {{{"id", 77}, {"imageUrl", own}, {"imageDeletedAt", "2024-05-01T00:00:00Z"}}, expired},
      {{{"id", 77}, {"imageUrl", nullptr}}, expired},
      {{{"id", 77}}, expired},
      {{{"id", 77}, {"imageUrl", "https://evil.example.com/a.jpg"}}, "BIOMETRIC_IMAGE_URL_REJECTED"},
      // The allow-list matches whole labels only.
      {{{"id", 77}, {"imageUrl", "https://evilcdn.kestrane.app/a.jpg"}}, "BIOMETRIC_IMAGE_URL_REJECTED"},
      {{{"id", 77}, {"imageUrl", "https://cdn.kestrane.app.evil.com/a.jpg"}}, "BIOMETRIC_IMAGE_URL_REJECTED"},
      {{{"id", 77},
        {"imageUrl", "http://127.0.0.1:" + std::to_string(server->port()) + "/media/biometric/77"}},
       "BIOMETRIC_IMAGE_URL_REJECTED"},
      {{{"id", 77}, {"imageUrl", "https://127.0.0.1:1/media/biometric/77"}}, "BIOMETRIC_IMAGE_URL_REJECTED"},
      {{{"id", 77}, {"imageUrl", own}}, expired},  // the stand-in holds no photo 77: 404
  };
  for (const auto& c : cases) {
    fault(report, {{"body", json({{"error", 0}, {"data", {{"record", c.record}}}}).dump()}});
    auto answer = app.call("load_biometric_image", id_args(77));
    EXPECT_EQ(answer.ok() ? json(*answer) : json(answer.error()), c.expected) << c.record.dump();
  }
}

TEST_F(BiometricOnStandin, ProgressAnswers) {
  const std::string path = "/v1/palmistry/progress/5";
  struct Case {
    json data;
    json expected;  // progress, or the error text
  };
  const std::vector<Case> cases = {
      {{{"status", 2}}, 100},
      {{{"status", 3}}, 100},
      {{{"status", 1}}, 0},
      {{{"status", 1}, {"progress", 130}}, 100},
      {{{"status", 1}, {"progress", -5}}, 0},
      {{{"status", "1"}, {"progress", "45"}}, 45},
      {{{"status", 4}}, "BIOMETRIC_PROGRESS_INVALID_RESPONSE"},
      {{{"status", -3}}, "BIOMETRIC_PROGRESS_INVALID_RESPONSE"},
      {{{"status", 1.5}}, "BIOMETRIC_PROGRESS_INVALID_RESPONSE"},
      {{{"progress", 5}}, "BIOMETRIC_PROGRESS_INVALID_RESPONSE"},
  };
  for (const auto& c : cases) {
    fault(path, {{"body", json({{"error", 0}, {"data", c.data}}).dump()}});
    auto answer = app.call("get_biometric_progress", id_args(5));
    EXPECT_EQ(answer.ok() ? json((*answer)["progress"]) : json(answer.error()), c.expected) << c.data.dump();
  }
  fault(path,
        {{"body",
          json({{"error", 0}, {"data", {{"status", 2}, {"endTime", nullptr}, {"end_time", "x"}}}}).dump()}});
  EXPECT_EQ(app.ok("get_biometric_progress", id_args(5))["endTime"], nullptr);
  fault(path, {{"body", json({{"error", 1}, {"message", " "}}).dump()}});
  EXPECT_EQ(app.error("get_biometric_progress", id_args(5)), "BIOMETRIC_PROGRESS_FAILED");
  // A reading GET is asked twice before a 503 is the answer.
  fault(path, {{"status", 503}, {"times", 2}});
  EXPECT_EQ(app.error("get_biometric_progress", id_args(5)), "手相报告进度暂不可用（503）");
}

TEST_F(BiometricOnStandin, ListQueries) {
  struct Case {
    json query;
    std::string expected;  // the target sent, or the error text
  };
  const std::vector<Case> cases = {
      {{{"module", "palmistry"}, {"limit", 0}}, "/v1/palmistry?page=1&limit=1"},
      {{{"module", "palmistry"}, {"limit", 500}, {"lastId", 40}}, "/v1/palmistry?page=1&limit=50&lastId=40"},
      {{{"module", "physiognomy"}, {"status", "  "}}, "/v1/physiognomy?page=1&limit=30"},
      {{{"module", "palmistry"},
        {"startDate", " 2024-02-29T16:00:00.000Z "},
        {"endDate", "2024-01-01T00:00:00.000Z"}},
       "/v1/"
       "palmistry?page=1&limit=30&startDate=2024-02-29T16%3A00%3A00.000Z&endDate=2024-01-01T00%3A00%3A00."
       "000Z"},
      {{{"module", "Physiognomy"}}, "INVALID_BIOMETRIC_MODULE"},
      {{{"module", "palmistry"}, {"lastId", 0}}, "INVALID_BIOMETRIC_CURSOR"},
      {{{"module", "palmistry"}, {"status", "1,1"}}, "INVALID_BIOMETRIC_STATUS"},
      {{{"module", "palmistry"}, {"status", "4"}}, "INVALID_BIOMETRIC_STATUS"},
      {{{"module", "palmistry"}, {"status", "1,"}}, "INVALID_BIOMETRIC_STATUS"},
      {{{"module", "palmistry"}, {"status", "a"}}, "INVALID_BIOMETRIC_STATUS"},
      {{{"module", "palmistry"}, {"status", "-2,-1,0,1,2,3,1"}}, "INVALID_BIOMETRIC_STATUS"},
      {{{"module", "palmistry"}, {"startDate", "2023-02-29T16:00:00.000Z"}}, "INVALID_BIOMETRIC_START_DATE"},
      {{{"module", "palmistry"}, {"startDate", "2024-01-01"}}, "INVALID_BIOMETRIC_START_DATE"},
      {{{"module", "palmistry"}, {"endDate", "2024-01-01T00:00:00Z"}}, "INVALID_BIOMETRIC_END_DATE"},
  };
  for (const auto& c : cases) {
    auto answer = app.call("list_biometric_records", {{"query", c.query}});
    const std::string got = answer.ok() ? requests(std::string("/v1/") + c.query["module"].get<std::string>())
                                              .back()["target"]
                                              .get<std::string>()
                                        : answer.error();
    EXPECT_EQ(got, c.expected) << c.query.dump();
  }
  // Items sorted by id, highest first; an item without a usable id dropped.
  fault("/v1/palmistry",
        {{"body",
          json({{"error", 0}, {"data", {{"list", {{{"id", 5}}, {{"id", 9}}, {{"id", 0}}, {{"id", 7}}}}}}})
              .dump()}});
  const json page = app.ok("list_biometric_records", {{"query", {{"module", "palmistry"}}}});
  ASSERT_EQ(page["items"].size(), 3u);
  EXPECT_EQ(page["items"][0]["id"], 9);
  EXPECT_EQ(page["items"][2]["id"], 5);
}

// A list answer that keeps no list is unreadable, never a page without
// records.
TEST_F(BiometricOnStandin, AListAnswerWithoutAListIsUnreadable) {
  for (const std::string body : {R"({"data":"oops","error":"0"})", R"({"items":"nope"})", "[1,2,3]", "{}",
                                 R"({"error":0,"data":null})", R"({"error":[0],"data":[]})"}) {
    for (const std::string module : {"palmistry", "physiognomy"}) {
      fault("/v1/" + module, {{"body", body}, {"method", "GET"}, {"times", 1}});
      EXPECT_EQ(app.error("list_biometric_records", {{"query", {{"module", module}}}}),
                "BIOMETRIC_RECORDS_INVALID_RESPONSE")
          << module << " " << body;
    }
  }
}

}  // namespace
}  // namespace kestrane::lingji
