#include "local/local_files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

#include "core/files.hpp"
#include "core/json_strict.hpp"
#include "platform/services.hpp"

namespace kestrane::local {
namespace {

bool write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string temp_name(std::string_view file_name) {
  // Unique per process and per write, so two writers never share a temporary.
  static std::atomic<unsigned long> counter{0};
  return "." + std::string(file_name) + ".tmp-" + std::to_string(::getpid()) + "-" +
         std::to_string(++counter);
}

// The process id of a temporary file of `file`, when the name has exactly the
// form temp_name gives.
std::optional<pid_t> temp_owner(std::string_view name, std::string_view file) {
  const std::string prefix = "." + std::string(file) + ".tmp-";
  if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view rest = name.substr(prefix.size());
  const auto dash = rest.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view pid = rest.substr(0, dash), count = rest.substr(dash + 1);
  auto digits = [](std::string_view part) {
    return !part.empty() && part.size() <= 19 &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(pid) || !digits(count) || pid.size() > 9) return std::nullopt;
  return static_cast<pid_t>(std::stol(std::string(pid)));
}

bool process_running(pid_t pid) {
  if (pid <= 0) return false;
  if (pid == ::getpid()) return false;
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

void sync_folder(const std::filesystem::path& folder) {
  // Makes the rename itself durable; the new content is already complete, so
  // a folder that cannot be synced is not a failed write.
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace

Result<std::filesystem::path> local_file_path(platform::AppDataDir* folder, const LocalFileSpec& file) {
  if (!folder) return err(std::string(file.path_code));
  auto dir = folder->path();
  if (!dir || dir->empty()) return err(std::string(file.path_code));
  return *dir / std::string(file.name);
}

Result<std::optional<std::string>> read_local_file(const std::filesystem::path& path,
                                                   const LocalFileSpec& file) {
  // Links are followed (a state file may well be one), but whatever the name
  // leads to must be a regular file; a missing or oversized file reads as the
  // file's default.
  auto read = read_bounded_file(path, file.cap);
  switch (read.state) {
    case BoundedRead::State::read:
      return std::optional<std::string>(std::move(read.bytes));
    case BoundedRead::State::missing:
    case BoundedRead::State::too_large:
      return std::optional<std::string>{};
    case BoundedRead::State::not_regular:
    case BoundedRead::State::failed:
      break;
  }
  return err(std::string(file.read_code));
}

std::optional<json> parse_local_json(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
  auto parsed = parse_strict(bytes);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

Result<Unit> write_local_file(const std::filesystem::path& path, std::string_view bytes,
                              const LocalFileSpec& file) {
  const auto folder = path.parent_path();
  if (folder.empty() || !path.has_filename()) return err(std::string(file.path_code));
  const std::string write_code(file.write_code);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return err(write_code);
  if (bytes.size() > file.cap) return err(write_code);

  const auto temp = folder / temp_name(file.name);
  FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
  if (fd.get() < 0) return err(write_code);
  const bool written = write_all(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  if (!fd.close() || !written) {
    ::unlink(temp.c_str());
    return err(write_code);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return err(write_code);
  }
  sync_folder(folder);
  return Unit{};
}

std::size_t remove_leftover_temp_files(platform::AppDataDir* folder) {
  if (!folder) return 0;
  auto dir = folder->path();
  if (!dir || dir->empty()) return 0;
  std::error_code ec;
  std::filesystem::directory_iterator it(*dir, ec), end;
  std::size_t removed = 0;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::optional<pid_t> owner;
    for (const auto* file : {&kPreferencesFile, &kAlmanacFile, &kDailyHexagramFile}) {
      if (!owner) owner = temp_owner(name, file->name);
    }
    // Only plain files: a link or a folder of that name is not ours.
    std::error_code kind;
    if (!owner || !it->is_regular_file(kind) || it->is_symlink(kind) || process_running(*owner)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

std::optional<std::vector<const json*>> record_values(const json& value,
                                                      const std::vector<std::string_view>& fields) {
  std::vector<const json*> out(fields.size(), nullptr);
  if (value.is_object()) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      auto it = value.find(std::string(fields[i]));
      if (it != value.end()) out[i] = &*it;
    }
    return out;
  }
  if (value.is_array() && value.size() == fields.size()) {
    for (std::size_t i = 0; i < fields.size(); ++i) out[i] = &value[i];
    return out;
  }
  return std::nullopt;
}

std::optional<bool> read_bool(const json& v) {
  if (!v.is_boolean()) return std::nullopt;
  return v.get<bool>();
}

std::optional<std::uint64_t> read_unsigned(const json& v, std::uint64_t max) {
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n <= max) return n;
    return std::nullopt;
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= 0 && static_cast<std::uint64_t>(n) <= max) return static_cast<std::uint64_t>(n);
  }
  return std::nullopt;
}

std::optional<std::string> read_string(const json& v) {
  if (!v.is_string()) return std::nullopt;
  return v.get<std::string>();
}

}  // namespace kestrane::local
