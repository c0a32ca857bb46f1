// Pieces shared by the libFuzzer targets: a check that stops the run with a
// message (libFuzzer then saves the input as a crash), and a throw-away
// application-data folder for the targets that read and write local files.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/services.hpp"

// A property that must hold for every input. Unlike assert() it stays on in
// every build type, and it says which property broke.
#define FUZZ_CHECK(condition, what)                                                   \
  do {                                                                                \
    if (!(condition)) {                                                               \
      std::fprintf(stderr, "fuzz property broken at %s:%d: %s\n", __FILE__, __LINE__, \
                   std::string(what).c_str());                                        \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)

namespace kestrane::fuzzing {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A printable ASCII character other than the space.
inline bool is_visible_ascii(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte > 0x20 && byte < 0x7F;
}

// A folder made once per process, in memory (/dev/shm) when the machine has
// it so that the many small writes do not wear a disk, and removed at exit.
class ScratchAppDataDir final : public platform::AppDataDir {
 public:
  ScratchAppDataDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path base = "/dev/shm";
    if (!fs::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0) base = fs::temp_directory_path();
    std::string pattern = (base / "kestrane-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    root_ = pattern;
    folder_ = root_ / "app";
    fs::create_directories(folder_);
  }
  ~ScratchAppDataDir() override {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  ScratchAppDataDir(const ScratchAppDataDir&) = delete;
  ScratchAppDataDir& operator=(const ScratchAppDataDir&) = delete;

  Result<std::filesystem::path> path() override { return folder_; }
  const std::filesystem::path& folder() const { return folder_; }

  // Puts `bytes` in place as the named file, whatever they are.
  void put(std::string_view name, std::string_view bytes) const {
    std::ofstream out(folder_ / std::string(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FUZZ_CHECK(out.good(), "the scratch folder takes a file");
  }

  // Empties the folder, so that each input starts from the same state and a
  // saved crash reproduces on its own.
  void clear() const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec))
      std::filesystem::remove_all(entry.path(), ec);
  }

 private:
  std::filesystem::path root_;
  std::filesystem::path folder_;
};

}  // namespace kestrane::fuzzing
