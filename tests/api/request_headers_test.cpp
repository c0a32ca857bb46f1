// The installation id file and the request locale.
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "api/request_headers.hpp"
#include "platform/services.hpp"
#include "standin_fixture.hpp"

namespace kestrane::api {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

bool is_v4_text(const std::string& id) {
  return std::regex_match(id,
                          std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
}

class InstallationId : public ::testing::Test {
 protected:
  void SetUp() override { root = testing::fresh_temp_dir("kestrane-id"); }
  void TearDown() override {
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::replace);
    fs::remove_all(root);
  }
  fs::path root;
};

TEST_F(InstallationId, FirstRunCreatesTheFolderAndAFreshId) {
  const fs::path folder = root / "share" / "org.bellwarth.native.app.pirl";
  InstallationIdCache cache;
  auto id = cache.load_from(folder);
  ASSERT_TRUE(id);
  EXPECT_TRUE(is_v4_text(*id));
  EXPECT_EQ(read_file(folder / "installation-id"), *id) << "36 characters, no line end";
}

TEST_F(InstallationId, AnUpperCaseIdWithALineEndIsReadAndLeftAlone) {
  const std::string upper = "0F8FAD5B-D9CB-469F-A165-70867728950E\n";
  write_file(root / "installation-id", upper);
  InstallationIdCache cache;
  EXPECT_EQ(cache.load_from(root), "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(read_file(root / "installation-id"), upper);
}

TEST_F(InstallationId, ADamagedFileIsReplaced) {
  for (const std::string& damaged :
       {std::string(65, 'a'), std::string("0f8fad5bd9cb469fa16570867728950e"),
        std::string("{0f8fad5b-d9cb-469f-a165-70867728950e}"), std::string("\xFF\xFE"), std::string("")}) {
    write_file(root / "installation-id", damaged);
    InstallationIdCache cache;
    auto id = cache.load_from(root);
    ASSERT_TRUE(id);
    EXPECT_TRUE(is_v4_text(*id));
    EXPECT_EQ(read_file(root / "installation-id"), *id);
  }
}

// Ways an existing installation-id file can fail to be read. Only the first
// needs an unprivileged process (root reads a file without permissions); the
// others fail for root too, which is how CI runs.
struct UnreadableCase {
  const char* name;
  bool needs_unprivileged;
  std::function<void(const fs::path& file)> make;
  std::function<void(const fs::path& file)> undo;
};

TEST_F(InstallationId, AnUnreadableFileIsLeftUntouchedAndTriedAgain) {
  const std::vector<UnreadableCase> cases = {
      {"no permissions", true,
       [](const fs::path& f) {
         write_file(f, "keep me");
         fs::permissions(f, fs::perms::none);
       },
       [](const fs::path& f) { fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write); }},
      // The name cannot be opened: resolving it never ends.
      {"link to itself", false, [](const fs::path& f) { fs::create_symlink(f.filename(), f); },
       [](const fs::path& f) {
         fs::remove(f);
         write_file(f, "keep me");
       }},
      // The name opens as a regular file, but reading it fails.
      {"link to a file whose read fails", false,
       [](const fs::path& f) { fs::create_symlink("/proc/self/mem", f); },
       [](const fs::path& f) {
         fs::remove(f);
         write_file(f, "keep me");
       }},
  };
  int ran = 0;
  for (const auto& c : cases) {
    if (c.needs_unprivileged && geteuid() == 0) continue;
    SCOPED_TRACE(c.name);
    ++ran;
    const fs::path file = root / "installation-id";
    fs::remove(file);
    c.make(file);
    const auto before = fs::symlink_status(file).type();
    const auto link = fs::is_symlink(fs::symlink_status(file)) ? fs::read_symlink(file) : fs::path();
    InstallationIdCache cache;
    EXPECT_FALSE(cache.load_from(root));
    EXPECT_EQ(fs::symlink_status(file).type(), before) << "left where it was";
    if (!link.empty()) {
      EXPECT_EQ(fs::read_symlink(file), link);
    }
    c.undo(file);
    EXPECT_EQ(read_file(file), "keep me") << "nothing was written over it";
    auto id = cache.load_from(root);
    ASSERT_TRUE(id) << "the next request tries again";
    EXPECT_TRUE(is_v4_text(*id));
  }
  EXPECT_GE(ran, 2);
}

TEST_F(InstallationId, AFolderInPlaceOfTheFileGivesNothing) {
  fs::create_directory(root / "installation-id");
  InstallationIdCache cache;
  EXPECT_FALSE(cache.load_from(root));
}

TEST_F(InstallationId, AFolderThatCannotBeCreatedGivesNothingAndNothingIsCached) {
  // A file where a parent folder should be: creating the folder fails even
  // for root.
  write_file(root / "blocker", "x");
  class Dir final : public platform::AppDataDir {
   public:
    explicit Dir(fs::path p) : p_(std::move(p)) {}
    Result<fs::path> path() override { return p_; }
    fs::path p_;
  } dir(root / "blocker" / "app");
  platform::Services app;
  app.app_data = &dir;
  InstallationIdCache cache;
  EXPECT_FALSE(cache.load(&app));
  fs::remove(root / "blocker");
  auto id = cache.load(&app);
  ASSERT_TRUE(id) << "the next request tries again";
  EXPECT_EQ(read_file(root / "blocker" / "app" / "installation-id"), *id);
  EXPECT_EQ(cache.load(&app), id) << "cached once obtained";
}

TEST_F(InstallationId, ConcurrentFirstRequestsShareOneId) {
  class Dir final : public platform::AppDataDir {
   public:
    explicit Dir(fs::path p) : p_(std::move(p)) {}
    Result<fs::path> path() override { return p_; }
    fs::path p_;
  } dir(root / "app");
  platform::Services app;
  app.app_data = &dir;
  InstallationIdCache cache;
  std::vector<std::optional<std::string>> ids(8);
  std::vector<std::thread> threads;
  for (auto& slot : ids) threads.emplace_back([&] { slot = cache.load(&app); });
  for (auto& t : threads) t.join();
  for (const auto& id : ids) EXPECT_EQ(id, ids[0]);
  EXPECT_EQ(read_file(root / "app" / "installation-id"), *ids[0]);
}

TEST(ParseInstallationId, HyphenatedFormOnly) {
  EXPECT_EQ(parse_installation_id("  00000000-0000-0000-0000-000000000000\t"),
            "00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(parse_installation_id("\xE3\x80\x80"
                                  "0F8FAD5B-d9cb-469f-a165-70867728950e"),
            "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_FALSE(parse_installation_id("urn:uuid:0f8fad5b-d9cb-469f-a165-70867728950e"));
  EXPECT_FALSE(parse_installation_id("0f8fad5b-d9cb-469f-a165-70867728950"));
  EXPECT_FALSE(parse_installation_id("0f8fad5b-d9cb-469f-a165-70867728950g"));
  EXPECT_FALSE(parse_installation_id("0f8fad5b-d9cb-469f-a16570867728950e-"));
}

TEST(NormalizeLocale, ShortLetterAndHyphenTextsPass) {
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {std::nullopt, "zh-Hans"},         {std::string(""), "zh-Hans"},
      {std::string(17, 'a'), "zh-Hans"}, {std::string(16, 'a'), std::string(16, 'a')},
      {std::string("en"), "en"},         {std::string("zh-Hant"), "zh-Hant"},
      {std::string("EN-us"), "EN-us"},   {std::string("-"), "-"},
      {std::string("pt_BR"), "zh-Hans"}, {std::string("zh Hant"), "zh-Hans"},
      {std::string(" en"), "zh-Hans"},   {std::string("日本"), "zh-Hans"},
  };
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(normalize_locale(input), expected) << input.value_or("<none>");
}

}  // namespace
}  // namespace kestrane::api
