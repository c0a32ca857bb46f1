/*
 * Tests the shell commands that open a legal page, print a window and save an exported PNG, along
 * with the helper functions that pick the address, decode the image data and clean the file name.
 * Table-driven tests call the helpers directly, while the fixture tests send a named JSON command
 * through a real router and look at both the answer and what the fakes recorded. The fakes stand
 * in for the save dialog, the address opener and the window, so a test sets their result first,
 * issues the call, then reads their counters. Images are built in memory by small helpers, and
 * each save test works in its own temporary folder.
 */
#include "shell/shell_commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "../core/inline_dispatcher.hpp"
#include "api/auth_state.hpp"
#include "build_config.hpp"
#include "feedback/upload_state.hpp"
#include "local/local_state.hpp"
#include "platform/services.hpp"
#include "shell/legal_document.hpp"
#include "shell/png_export.hpp"

namespace kestrane {
namespace {

namespace fs = std::filesystem;

// Encodes three bytes at a time into four characters, then handles the one or two bytes left over.
// With pad set to false the "=" signs are left off, which is how the missing-padding case gets its
// input. The low bits of the last character are zero because the shifts fill them, so the output
// also satisfies a strict decoder.
std::string base64(const std::vector<std::uint8_t>& bytes, bool pad = true) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n =
        (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    for (int s = 18; s >= 0; s -= 6) out += abc[(n >> s) & 63];
  }
  const std::size_t rest = bytes.size() - i;
  // One byte left gives two characters: 0x41 becomes n = 0x410000, both 6-bit groups are 16, and
  // the result is "QQ==".
  if (rest == 1) {
    const std::uint32_t n = std::uint32_t{bytes[i]} << 16;
    out += abc[(n >> 18) & 63];
    out += abc[(n >> 12) & 63];
    if (pad) out += "==";
  } else if (rest == 2) {
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
    out += abc[(n >> 18) & 63];
    out += abc[(n >> 12) & 63];
    out += abc[(n >> 6) & 63];
    if (pad) out += "=";
  }
  return out;
}

// The head of a PNG file: signature, header chunk with the given sides, and
// `extra` further bytes.
std::vector<std::uint8_t> png(std::uint32_t width, std::uint32_t height, std::size_t extra = 9) {
  // The result is 24 bytes plus `extra`: 8 of signature, 4 of chunk length (13), 4 of chunk name
  // and 8 for the two sides. The default of 9 makes 33 bytes, the size of a signature and a full
  // header chunk, though the filler is no real checksum. As 33 divides by three, its base64 needs
  // no padding.
  std::vector<std::uint8_t> b{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A,
                              0,    0,    0,    13,   'I',  'H',  'D',  'R'};
  // PNG stores numbers with the high byte first, so 640 is written as 00 00 02 80.
  for (const auto v : {width, height}) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
  }
  b.insert(b.end(), extra, 0x08);
  return b;
}

// Answers the save dialog with a path set in advance; the default of no value plays a user who
// cancels. The suggested name and filters of the latest call are kept, and `shown` counts calls so
// that tests can prove a dialog did not open.
class FakeDialogs : public platform::FileDialogs {
 public:
  std::optional<fs::path> answer;
  std::string proposed;
  std::vector<platform::FileFilter> filters;
  int shown = 0;
  std::optional<fs::path> save_file(const std::string&, const std::string& suggested,
                                    const std::vector<platform::FileFilter>& f) override {
    ++shown;
    proposed = suggested;
    filters = f;
    return answer;
  }
  std::optional<fs::path> open_file(const std::string&, const std::vector<platform::FileFilter>&) override {
    return std::nullopt;
  }
};

// Records each address before deciding whether to fail, so a failed attempt still adds an entry to
// `opened`.
class FakeOpener : public platform::UrlOpener {
 public:
  std::vector<std::string> opened;
  bool fail = false;
  Result<Unit> open(const std::string& url) override {
    opened.push_back(url);
    if (fail) return err("no browser");
    return Unit{};
  }
};

// Like the opener, it records the orientation first and then reports failure if told to.
class FakeWindow : public platform::WebWindow {
 public:
  std::vector<platform::Orientation> printed;
  bool fail = false;
  Result<Unit> print(platform::Orientation o) override {
    printed.push_back(o);
    if (fail) return err("gone");
    return Unit{};
  }
};

// gtest builds a new fixture for each test, so counters, recorded calls and `fail` flags start
// clean. The services hold pointers to the fakes, which are members of the same object and live as
// long as it does.
struct ShellCommands : ::testing::Test {
  api::AuthState auth;
  local::DesktopLocalState local;
  feedback::FeedbackUploadState uploads;
  InlineDispatcher dispatcher;
  BodyRegistry bodies;
  FakeDialogs dialogs;
  FakeOpener opener;
  FakeWindow window;
  platform::Services services;
  fs::path dir;

  ShellCommands() {
    shell::register_commands(bodies);
    services.dialogs = &dialogs;
    services.urls = &opener;
    services.main_window = &window;
    // The process id and test name keep tests that run at the same time in separate processes out
    // of each other's folders.
    dir = fs::temp_directory_path() / ("kestrane-png-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run with the same process id would upset the tests that count
    // files, so it is cleared first.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~ShellCommands() override { fs::remove_all(dir); }

  // Sends one command and returns its answer. The reply callback holds a reference to a local
  // vector, so the answer has to arrive before dispatch returns, which the inline dispatcher is
  // there to provide. The size check catches both a missing and a repeated reply. `from` is the
  // calling window, null unless the test passes one.
  CommandAnswer call(const std::string& name, json payload, platform::WebWindow* from = nullptr) {
    std::vector<CommandAnswer> answers;
    CommandRouter router(bodies, AppStates{auth, local, uploads}, &services, dispatcher);
    router.dispatch(CommandMessage{name, Payload{false, std::move(payload), std::nullopt},
                                   [&](const CommandAnswer& a) { answers.push_back(a); }, from});
    EXPECT_EQ(answers.size(), 1u);
    return answers.empty() ? CommandAnswer(err("no answer")) : answers.front();
  }
};

// ---------------------------------------------------------------------------
// Legal pages

struct LegalCase {
  const char* document;
  std::optional<std::string> locale;
  const char* expected;  // address after the site, or the error string
  // gtest prints the parameter of a failing case through this operator.
  friend std::ostream& operator<<(std::ostream& os, const LegalCase& c) {
    return os << c.document << " " << c.locale.value_or("<none>");
  }
};

class LegalUrl : public ::testing::TestWithParam<LegalCase> {};

// The table pins two different fallbacks. A locale that is absent, empty or malformed (an
// underscore, a space, 17 characters) gives the /hans section, while a well-formed but unknown
// one, up to 16 characters, gives the address without a section. Matching is case-sensitive, so
// "ES" and "zh-hant" count as unknown. A wrong document name is an error whatever the locale.
TEST_P(LegalUrl, ChoosesTheLanguageSection) {
  const auto& c = GetParam();
  const auto url = shell::legal_document_url("https://site.test", c.document, c.locale);
  // Cutting off the site leaves just the path, so addresses and error strings can share one
  // expected column.
  const std::string got = url ? url->substr(std::string("https://site.test").size()) : url.error();
  EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LegalUrl,
    ::testing::Values(LegalCase{"privacy", "ja", "/ja/legal/kestrane/privacy"},
                      LegalCase{"agreement", "en", "/legal/kestrane/agreement"},
                      LegalCase{"agreement", std::nullopt, "/hans/legal/kestrane/agreement"},
                      LegalCase{"agreement", "", "/hans/legal/kestrane/agreement"},
                      LegalCase{"privacy", "zh-Hans", "/hans/legal/kestrane/privacy"},
                      LegalCase{"privacy", "zh-Hant", "/hant/legal/kestrane/privacy"},
                      LegalCase{"privacy", "es", "/es/legal/kestrane/privacy"},
                      LegalCase{"privacy", "ko", "/ko/legal/kestrane/privacy"},
                      LegalCase{"privacy", "th", "/th/legal/kestrane/privacy"},
                      LegalCase{"privacy", "zh-hant", "/legal/kestrane/privacy"},
                      LegalCase{"privacy", "ES", "/legal/kestrane/privacy"},
                      LegalCase{"privacy", "zh-TW", "/legal/kestrane/privacy"},
                      LegalCase{"privacy", "zh_Hant", "/hans/legal/kestrane/privacy"},
                      LegalCase{"privacy", "abcdefghijklmnopq", "/hans/legal/kestrane/privacy"},
                      LegalCase{"privacy", "abcdefghijklmnop", "/legal/kestrane/privacy"},
                      LegalCase{"privacy", "ja ", "/hans/legal/kestrane/privacy"},
                      LegalCase{"Agreement", "ja", "INVALID_LEGAL_DOCUMENT"},
                      LegalCase{"terms", "bad_locale!", "INVALID_LEGAL_DOCUMENT"},
                      LegalCase{"", std::nullopt, "INVALID_LEGAL_DOCUMENT"}));

TEST_F(ShellCommands, OpenLegalDocumentHandsTheAddressToTheOpener) {
  EXPECT_TRUE(call("open_legal_document", {{"document", "privacy"}, {"locale", "ja"}}).ok());
  EXPECT_TRUE(call("open_legal_document", {{"document", "agreement"}, {"locale", nullptr}}).ok());
  ASSERT_EQ(opener.opened.size(), 2u);
  EXPECT_EQ(opener.opened[0], std::string(build::site_origin) + "/ja/legal/kestrane/privacy");
  EXPECT_EQ(opener.opened[1], std::string(build::site_origin) + "/hans/legal/kestrane/agreement");

  // A refused document must not reach the opener, so the count stays at 2.
  const auto bad = call("open_legal_document", {{"document", "other"}, {"locale", "ja"}});
  EXPECT_EQ(bad.error(), "INVALID_LEGAL_DOCUMENT");
  EXPECT_EQ(opener.opened.size(), 2u);

  opener.fail = true;
  EXPECT_EQ(call("open_legal_document", {{"document", "privacy"}}).error(), "LEGAL_DOCUMENT_OPEN_FAILED");

  // The opener is still set to fail here, so getting the argument error shows that the type of
  // `locale` is checked before anything is opened. The rfind with position 0 is a prefix test,
  // leaving the rest of the message free.
  const auto wrong = call("open_legal_document", {{"document", "privacy"}, {"locale", 5}});
  EXPECT_EQ(wrong.error().rfind("invalid args `locale` for command `open_legal_document`", 0), 0u);
}

// ---------------------------------------------------------------------------
// Printing

TEST_F(ShellCommands, PrintWebviewQueuesTheCallingWindowsPrint) {
  EXPECT_TRUE(call("print_webview", {{"orientation", "portrait"}}, &window).ok());
  EXPECT_TRUE(call("print_webview", {{"orientation", "landscape"}}, &window).ok());
  EXPECT_EQ(window.printed.size(), 2u);

  // The fixture also registers this window as the main window, yet a null caller is still an
  // error: the command prints the calling window and does not fall back to the main one.
  EXPECT_EQ(call("print_webview", {{"orientation", "landscape"}}, nullptr).error(),
            "current webview is not a WebviewWindow");
  for (const json& bad :
       {json{{"orientation", "Landscape"}}, json{{"orientation", "upside"}}, json::object()}) {
    const auto answer = call("print_webview", bad, &window);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().rfind("invalid args `orientation` for command `print_webview`", 0), 0u) << bad;
  }
  // None of the refused calls above reached the window.
  EXPECT_EQ(window.printed.size(), 2u);

  window.fail = true;
  EXPECT_EQ(call("print_webview", {{"orientation", "portrait"}}, &window).error(), "PRINT_DIALOG_FAILED");
}

// ---------------------------------------------------------------------------
// PNG export: data checks

// Each case makes its data when it runs: gtest copies the parameters of a
// table into every test process at start-up, and a 16 MiB case copied there
// costs each of the hundreds of test processes seconds.
struct DataCase {
  const char* what;
  // A plain function pointer keeps the case small to copy; the lambdas in the table convert to it
  // because they capture nothing.
  std::string (*data)();
  const char* expected;  // "" when the data passes
  friend std::ostream& operator<<(std::ostream& os, const DataCase& c) { return os << c.what; }
};

std::string good_png() {
  return base64(png(100, 50));
}

// Spoils one byte of a valid head. Index 1 is in the signature, 11 is the low byte of the chunk
// length and 12 is the first letter of the chunk name.
std::string png_with(std::size_t at, std::uint8_t value) {
  auto bytes = png(10, 10);
  bytes[at] = value;
  return base64(bytes);
}

// The size cases sit on both sides of each limit: 8000 x 5000 is exactly 40,000,000 pixels, 8192 x
// 4882 is 39,993,344 and passes, and 8192 x 4883 is 40,001,536 and fails. Width 8193 fails on the
// side alone, its area being tiny. Empty data reports the same error as data that is too long.
const DataCase kDataCases[] = {
    {"a small valid PNG", &good_png, ""},
    {"the largest side", [] { return base64(png(8192, 4882)); }, ""},
    {"exactly the largest area", [] { return base64(png(8000, 5000)); }, ""},
    {"one row past the area", [] { return base64(png(8192, 4883)); }, "PNG_EXPORT_INVALID_DATA"},
    {"zero width", [] { return base64(png(0, 10)); }, "PNG_EXPORT_INVALID_DATA"},
    {"side past the limit", [] { return base64(png(8193, 10)); }, "PNG_EXPORT_INVALID_DATA"},
    {"empty", [] { return std::string(); }, "PNG_EXPORT_TOO_LARGE"},
    {"past the base64 limit", [] { return std::string(shell::kPngMaxBase64 + 4, 'A'); },
     "PNG_EXPORT_TOO_LARGE"},
    {"data URL prefix", [] { return "data:image/png;base64," + good_png(); }, "PNG_EXPORT_INVALID_DATA"},
    {"line break",
     [] {
       const std::string good = good_png();
       return good.substr(0, 8) + "\n" + good.substr(8);
     },
     "PNG_EXPORT_INVALID_DATA"},
    // 34 bytes: not a multiple of three.
    {"missing padding", [] { return base64(png(10, 10, 10), false); }, "PNG_EXPORT_INVALID_DATA"},
    {"url-safe alphabet", [] { return base64(png(10, 10, 9)).replace(0, 1, "-"); },
     "PNG_EXPORT_INVALID_DATA"},
    {"too short", [] { return base64(png(10, 10, 0)); }, "PNG_EXPORT_INVALID_DATA"},
    {"wrong signature", [] { return png_with(1, 'Q'); }, "PNG_EXPORT_INVALID_DATA"},
    {"wrong header chunk name", [] { return png_with(12, 'i'); }, "PNG_EXPORT_INVALID_DATA"},
    {"wrong header chunk length", [] { return png_with(11, 14); }, "PNG_EXPORT_INVALID_DATA"},
};

class PngData : public ::testing::TestWithParam<DataCase> {};

TEST_P(PngData, IsCheckedBeforeAnyDialog) {
  const auto& c = GetParam();
  const auto decoded = shell::decode_png_export(c.data());
  // An empty expected string marks a case that must decode.
  if (std::string(c.expected).empty()) {
    EXPECT_TRUE(decoded.ok()) << c.what << ": " << (decoded ? "" : decoded.error());
  } else {
    ASSERT_FALSE(decoded.ok()) << c.what;
    EXPECT_EQ(decoded.error(), c.expected) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PngData, ::testing::ValuesIn(kDataCases));

// "QQ==" ends in 16 (010000), whose low four bits are unused and zero; "QR==" ends in 17 (010001)
// and would decode to the same byte, so it is refused. "QUI=" and "QUJ=" show the same for two
// unused bits. The last three cases have padding in places or amounts that no encoder produces.
TEST(Base64Strict, RefusesNonZeroTrailingBits) {
  EXPECT_TRUE(shell::decode_base64_strict("QQ==").has_value());
  EXPECT_FALSE(shell::decode_base64_strict("QR==").has_value());
  EXPECT_TRUE(shell::decode_base64_strict("QUI=").has_value());
  EXPECT_FALSE(shell::decode_base64_strict("QUJ=").has_value());
  EXPECT_FALSE(shell::decode_base64_strict("Q===").has_value());
  EXPECT_FALSE(shell::decode_base64_strict("QQ==QUJD").has_value());
  EXPECT_FALSE(shell::decode_base64_strict("Q=Q=").has_value());
}

// ---------------------------------------------------------------------------
// PNG export: file names

struct NameCase {
  const char* suggested;
  const char* expected;
  friend std::ostream& operator<<(std::ostream& os, const NameCase& c) { return os << c.expected; }
};

class ExportName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ExportName, IsCleaned) {
  EXPECT_EQ(shell::clean_export_file_name(GetParam().suggested), GetParam().expected);
}

// Outer blanks go first, then one .png ending in any case, so "chart.Png.png" keeps its inner dot
// as a dash. Each run of separators becomes a single dash, dashes at the ends are dropped, and a
// name with nothing left falls back to the default. The split literal with \x01 stops the
// following "c" from being read as another hex digit. The last case shows that the wide space and
// the no-break space count as blanks.
INSTANTIATE_TEST_SUITE_P(
    Table, ExportName,
    ::testing::Values(NameCase{"Kestrane-Ann-basic.png", "Kestrane-Ann-basic.png"},
                      NameCase{"  chart.PNG  ", "chart.png"}, NameCase{"chart.Png.png", "chart-Png.png"},
                      NameCase{"", "Kestrane-chart.png"}, NameCase{" /.:*? ", "Kestrane-chart.png"},
                      NameCase{".png", "Kestrane-chart.png"}, NameCase{"a b//c..d", "a-b-c-d.png"},
                      NameCase{"--a--", "a.png"},
                      NameCase{"a\tb\x01"
                               "c",
                               "a-b-c.png"},
                      NameCase{"命盘 张三", "命盘-张三.png"}, NameCase{"a\"b<c>d|e\\f", "a-b-c-d-e-f.png"},
                      NameCase{"\u3000名\u00a0字\u3000", "名-字.png"}));

TEST(ExportName, KeepsAtMostSeventyTwoCharactersBeforeCleaning) {
  EXPECT_EQ(shell::clean_export_file_name(std::string(80, 'x')), std::string(72, 'x') + ".png");
  // Separators inside the first 72 count toward the limit.
  EXPECT_EQ(shell::clean_export_file_name(std::string(71, 'x') + "  yy"), std::string(71, 'x') + ".png");
  // This character takes three bytes in UTF-8, so the expected 72 of them are 216 bytes: the limit
  // counts characters, and a cut by bytes would fail here.
  const std::string han = "命";
  std::string long_han;
  for (int i = 0; i < 80; ++i) long_han += han;
  std::string expected;
  for (int i = 0; i < 72; ++i) expected += han;
  EXPECT_EQ(shell::clean_export_file_name(long_han), expected + ".png");
}

// ---------------------------------------------------------------------------
// PNG export: the whole command

TEST_F(ShellCommands, SavePngExportWritesTheChosenFile) {
  // 24 bytes of head plus 200 extra make the 224 that the answer must report.
  const auto bytes = png(640, 480, 200);
  dialogs.answer = dir / "chart.png";
  const auto answer =
      call("save_png_export", {{"input", {{"pngBase64", base64(bytes)}, {"suggestedName", "a b.PNG"}}}});
  ASSERT_TRUE(answer.ok()) << answer.error();
  // The reported file name is the one chosen in the dialog, not the cleaned suggestion "a-b.png"
  // that was offered.
  EXPECT_EQ(answer->dump(), R"({"bytesWritten":224,"cancelled":false,"fileName":"chart.png"})");
  EXPECT_EQ(dialogs.proposed, "a-b.png");
  ASSERT_EQ(dialogs.filters.size(), 1u);
  EXPECT_EQ(dialogs.filters[0].name, "PNG image");
  EXPECT_EQ(fs::file_size(dir / "chart.png"), bytes.size());
  std::ifstream in(dir / "chart.png", std::ios::binary);
  const std::vector<std::uint8_t> back((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
  EXPECT_EQ(back, bytes);
  // Only the file itself is left in the folder: the temporary name was renamed.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(ShellCommands, SavePngExportReplacesAnExistingFile) {
  // The old text is longer than the 33-byte image, so leftovers from an overwrite without
  // truncation would show in the file size.
  std::ofstream(dir / "old.png") << "previous contents that are longer than the image";
  dialogs.answer = dir / "old.png";
  const auto bytes = png(3, 3);
  // The input may also be an array, read by position as the data and then the suggested name.
  ASSERT_TRUE(call("save_png_export", {{"input", json::array({base64(bytes), "x"})}}).ok());
  EXPECT_EQ(fs::file_size(dir / "old.png"), bytes.size());
}

TEST_F(ShellCommands, SavePngExportCancelledAnswersNothingWritten) {
  // The dialog answer is left unset, which means cancelled; this counts as success with a null
  // file name, not as an error.
  const auto answer =
      call("save_png_export", {{"input", {{"pngBase64", base64(png(1, 1))}, {"suggestedName", ""}}}});
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer->dump(), R"({"bytesWritten":0,"cancelled":true,"fileName":null})");
  EXPECT_EQ(dialogs.proposed, "Kestrane-chart.png");
}

TEST_F(ShellCommands, SavePngExportFailuresWriteNothing) {
  dialogs.answer = dir / "missing-folder" / "x.png";
  EXPECT_EQ(call("save_png_export", {{"input", {{"pngBase64", base64(png(1, 1))}, {"suggestedName", "x"}}}})
                .error(),
            "PNG_EXPORT_WRITE_FAILED");
  dialogs.answer = fs::path("relative.png");
  EXPECT_EQ(call("save_png_export", {{"input", {{"pngBase64", base64(png(1, 1))}, {"suggestedName", "x"}}}})
                .error(),
            "PNG_EXPORT_INVALID_DESTINATION");
  // The two calls above did open the dialog, so the count is taken here to judge the next call
  // alone.
  const int shown = dialogs.shown;
  // "AAAA" is valid base64 but holds just three zero bytes, so it fails the PNG check and not the
  // decoding.
  EXPECT_EQ(call("save_png_export", {{"input", {{"pngBase64", "AAAA"}, {"suggestedName", "x"}}}}).error(),
            "PNG_EXPORT_INVALID_DATA");
  EXPECT_EQ(dialogs.shown, shown) << "bad data never opens the dialog";
  // A failed save must not leave a temporary file behind either.
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(ShellCommands, SavePngExportRefusesMalformedInput) {
  struct Case {
    json input;
    const char* reason;
  };
  // When both fields are absent the first one is named. A null name is a type error, not a missing
  // field, and an array must have exactly two items.
  const std::vector<Case> cases{
      {json::object(), "missing field `pngBase64`"},
      {{{"suggestedName", "x"}}, "missing field `pngBase64`"},
      {{{"pngBase64", "x"}}, "missing field `suggestedName`"},
      {{{"pngBase64", 5}, {"suggestedName", "x"}}, "invalid type: integer `5`, expected a string"},
      {{{"pngBase64", "x"}, {"suggestedName", nullptr}}, "invalid type: null, expected a string"},
      {json::array({"x"}), "invalid length 1"},
      {json::array({"x", "y", "z"}), "invalid length 3"},
      {json::array({"x", 1}), "invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) {
    const auto answer = call("save_png_export", {{"input", c.input}});
    ASSERT_FALSE(answer.ok()) << c.input;
    const std::string prefix = "invalid args `input` for command `save_png_export`: ";
    EXPECT_EQ(answer.error().rfind(prefix + c.reason, 0), 0u) << answer.error();
  }
  // Malformed input is refused while the arguments are read, before any dialog.
  EXPECT_EQ(dialogs.shown, 0);
}

}  // namespace
}  // namespace kestrane
