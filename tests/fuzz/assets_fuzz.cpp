// libFuzzer target: arbitrary request addresses into the resolver of the
// packaged front end, against a small table made here (the real one needs a
// built front end). A request is answered from the table or refused: the
// body is always one whole entry as packed, never a damaged stream, never
// bytes from anywhere else; an exact key is answered with its own entry.
// The input also goes through the Brotli decoder as a compressed stream.
#include <brotli/encode.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/text.hpp"
#include "fuzz_support.hpp"
#include "shell/assets.hpp"

namespace {

using namespace kestrane::assets;

constexpr std::string_view kOrigin = "app://localhost";
constexpr std::string_view kDamagedKey = "/assets/damaged.js";

std::vector<std::uint8_t> compress(std::string_view plain) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(plain.size()) + 16);
  std::size_t size = out.size();
  const bool ok =
      BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                            reinterpret_cast<const std::uint8_t*>(plain.data()), &size, out.data());
  FUZZ_CHECK(ok, "the fixture compresses");
  out.resize(size);
  return out;
}

struct Fixture {
  // Keys as the packer writes them, with their plain bytes.
  std::map<std::string, std::string, std::less<>> plain = {
      {"/index.html", "<!doctype html><title>app</title>"},
      {"/assets/index-1a2b.js", "console.log('app')"},
      {"/assets/logo.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"/legal/terms.html", "<html>terms</html>"},
      {"/docs/index.html", "<html>docs</html>"},
      {"/notes.txt", "plain text"},
      {"/\xe6\x97\xa5.json", "{}"},
      {"/empty.css", ""},
  };
  std::vector<std::vector<std::uint8_t>> streams;
  std::vector<AssetEntry> with_index;
  std::vector<AssetEntry> without_index;

  Fixture() {
    streams.reserve(plain.size() + 1);
    for (const auto& [key, bytes] : plain) {
      streams.push_back(compress(bytes));
      const AssetEntry entry{key, streams.back().data(), streams.back().size()};
      with_index.push_back(entry);
      if (key != "/index.html") without_index.push_back(entry);
    }
    // A stream cut short: the resolver must treat it as absent.
    auto cut = compress(std::string(600, 'x') + "tail");
    cut.resize(cut.size() / 2);
    streams.push_back(std::move(cut));
    with_index.push_back({kDamagedKey, streams.back().data(), streams.back().size()});
    without_index.push_back(with_index.back());
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

std::string policy(std::string_view key) {
  return "policy for " + std::string(key);
}

void check_answer(const Fixture& f, const HttpAnswer& answer, std::string_view address, bool has_index) {
  const std::string path = request_path(address);
  const std::string body(answer.body.begin(), answer.body.end());
  if (answer.status != 200) {
    FUZZ_CHECK(!has_index, "with an index page every request is answered");
    FUZZ_CHECK(answer.status == 500 && body.starts_with("asset not found: "), "a miss is refused as such");
    return;
  }
  // The answered entry, found by its content (the fixture's entries differ).
  std::string key;
  for (const auto& [k, bytes] : f.plain)
    if (bytes == body && (has_index || k != "/index.html")) key = k;
  FUZZ_CHECK(!key.empty(), "the body is one whole entry of the table");
  FUZZ_CHECK(key != kDamagedKey, "a damaged stream is never answered");
  if (f.plain.contains("/" + path))
    FUZZ_CHECK(key == "/" + path, "an exact key is answered with its own entry: " + path);

  const std::string* type = answer.header("Content-Type");
  FUZZ_CHECK(type && !type->empty(), "every answer has a content type");
  const std::string* cors = answer.header("Access-Control-Allow-Origin");
  FUZZ_CHECK(cors && *cors == kOrigin, "the answer names the shell's origin");
  const std::string* csp = answer.header("Content-Security-Policy");
  if (key.ends_with(".html"))
    FUZZ_CHECK(csp && *csp == policy(key), "a page carries its own policy");
  else
    FUZZ_CHECK(!csp, "only pages carry a policy");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& f = fixture();
  const auto address = kestrane::fuzzing::as_text(data, size);

  const std::string path = request_path(address);
  FUZZ_CHECK(kestrane::is_valid_utf8(path), "a request path is valid UTF-8");
  FUZZ_CHECK(!content_type_for(path, {data, size}).empty(), "every path and content has a type");

  const AssetTable full{f.with_index, {}};
  const AssetTable partial{f.without_index, {}};
  check_answer(f, serve(full, address, kOrigin, policy), address, true);
  check_answer(f, serve(partial, address, kOrigin, policy), address, false);

  (void)lookup(full, address);
  (void)brotli_decode({data, size});
  return 0;
}
