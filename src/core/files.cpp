#include "core/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

namespace kestrane {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The scheme of "<scheme>://…": a letter, then letters, digits, "+", "-", ".".
std::optional<std::string> url_scheme(std::string_view text) {
  const auto end = text.find("://");
  if (end == std::string_view::npos || end == 0) return std::nullopt;
  std::string scheme;
  for (std::size_t i = 0; i < end; ++i) {
    const char c = text[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!letter && !(i > 0 && other)) return std::nullopt;
    scheme += ascii_lower(c);
  }
  return scheme;
}

}  // namespace

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileDescriptor::close() {
  const int fd = fd_;
  fd_ = -1;
  return fd >= 0 && ::close(fd) == 0;
}

BoundedRead read_bounded_file(const std::filesystem::path& path, std::size_t max_bytes) {
  BoundedRead out;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer
  // (and the local files are read on the thread that draws the window).
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.valid()) {
    out.state = errno == ENOENT ? BoundedRead::State::missing : BoundedRead::State::failed;
    return out;
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return out;
  if (!S_ISREG(info.st_mode)) {
    out.state = BoundedRead::State::not_regular;
    return out;
  }
  if (info.st_size > 0 && static_cast<std::uint64_t>(info.st_size) > max_bytes) {
    out.state = BoundedRead::State::too_large;
    return out;
  }
  // At most one byte more than allowed: enough to see that the file grew.
  std::string bytes;
  char buffer[16384];
  while (bytes.size() <= max_bytes) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return out;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  if (bytes.size() > max_bytes) {
    out.state = BoundedRead::State::too_large;
    return out;
  }
  out.state = BoundedRead::State::read;
  out.bytes = std::move(bytes);
  return out;
}

std::optional<std::filesystem::path> local_path_of_choice(const std::filesystem::path& choice) {
  const std::string text = choice.string();
  if (text.empty()) return std::nullopt;
  if (text.front() == '/') return choice;
  const auto scheme = url_scheme(text);
  if (!scheme) return choice;
  if (*scheme != "file") return std::nullopt;
  const std::string_view rest = std::string_view(text).substr(scheme->size() + 3);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string path;
  for (std::size_t i = slash; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    if (i + 2 >= rest.size()) return std::nullopt;
    const int hi = hex_value(rest[i + 1]), lo = hex_value(rest[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    path += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return std::filesystem::path(path);
}

}  // namespace kestrane
