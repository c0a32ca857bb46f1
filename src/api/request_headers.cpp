#include "api/request_headers.hpp"

#include <fcntl.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "build_config.hpp"
#include "core/identity.hpp"
#include "core/text.hpp"
#include "platform/services.hpp"

namespace kestrane::api {

std::string app_version_text() {
  return std::string(identity::version);
}

ApiRequest& apply_standard_headers(ApiRequest& request, platform::Services* app) {
  const std::string version = app_version_text();
  request.add_header("x-distribution-channel", std::string(kDistributionChannel));
  request.add_header("x-platform", build::platform);
  request.add_header("x-app-version", version);
  request.add_header("x-device-architecture", build::arch);
  request.add_header("x-device-model", build::device_model);
  request.add_header("x-os-family", build::os_family);
  request.add_header("user-agent", "KestraneDesktop/" + version);
  if (auto id = load_installation_id(app)) request.add_header("x-client-installation-id", *id);
  return request;
}

ApiRequest& add_bearer(ApiRequest& request, const std::string& token) {
  return request.add_header("authorization", "Bearer " + token, true);
}

ApiRequest& add_locale(ApiRequest& request, const std::optional<std::string>& locale) {
  return request.add_header("x-custom-lang", normalize_locale(locale));
}

std::string normalize_locale(const std::optional<std::string>& locale) {
  if (!locale || locale->empty() || locale->size() > 16) return std::string(kDefaultLocale);
  for (char c : *locale) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && c != '-') return std::string(kDefaultLocale);
  }
  return *locale;
}

std::optional<std::string> parse_installation_id(std::string_view text) {
  std::string id(trim_white_space(text));
  for (char& c : id) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (id.size() != 36) return std::nullopt;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return std::nullopt;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return std::nullopt;
    }
  }
  return id;
}

std::optional<std::string> new_installation_id() {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return std::nullopt;
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[bytes[i] >> 4];
    out += hex[bytes[i] & 0x0F];
  }
  return out;
}

namespace {

enum class ReadOutcome { missing, unreadable, content };

// Reads at most 65 bytes: anything longer is damaged anyway.
ReadOutcome read_small_file(const std::filesystem::path& file, std::string& content) {
  std::error_code ec;
  auto st = std::filesystem::status(file, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return ReadOutcome::unreadable;
  if (!std::filesystem::exists(st)) return ReadOutcome::missing;
  if (!std::filesystem::is_regular_file(st)) return ReadOutcome::unreadable;
  std::ifstream in(file, std::ios::binary);
  if (!in) return ReadOutcome::unreadable;
  char buf[65];
  in.read(buf, sizeof buf);
  if (in.bad()) return ReadOutcome::unreadable;
  content.assign(buf, static_cast<std::size_t>(in.gcount()));
  return ReadOutcome::content;
}

// Writes beside the target, flushes and renames over it, so the file is
// never left half-written.
bool write_file_atomically(const std::filesystem::path& file, const std::string& content) {
  const std::string tmp = file.string() + ".tmp-" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < content.size()) {
    ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), file.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> InstallationIdCache::load(platform::Services* app) {
  return cache_
      .with([&](std::optional<std::string>& cached) -> std::optional<std::string> {
        if (cached) return cached;
        std::optional<std::filesystem::path> folder;
        if (app && app->app_data) {
          auto resolved = app->app_data->path();
          if (resolved) folder = *resolved;
        }
        if (!folder) return std::nullopt;
        return cached = load_from(folder);
      })
      .value_or(std::nullopt);
}

// The file work of `load`, without the cache (the caller holds the lock).
std::optional<std::string> InstallationIdCache::load_from(
    const std::optional<std::filesystem::path>& folder) {
  if (!folder) return std::nullopt;
  const auto file = *folder / std::string(kInstallationIdFile);
  std::string content;
  std::optional<std::string> id;
  switch (read_small_file(file, content)) {
    case ReadOutcome::unreadable:
      return std::nullopt;
    case ReadOutcome::missing:
      break;
    case ReadOutcome::content:
      if (content.size() <= 64 && is_valid_utf8(content)) id = parse_installation_id(content);
      break;
  }
  if (id) return id;
  id = new_installation_id();
  if (!id) return std::nullopt;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    if (!file.has_parent_path()) return std::nullopt;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return std::nullopt;
  }
  if (!write_file_atomically(file, *id)) return std::nullopt;
  return id;
}

std::optional<std::string> load_installation_id(platform::Services* app) {
  static InstallationIdCache cache;
  return cache.load(app);
}

}  // namespace kestrane::api
