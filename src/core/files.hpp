// Files the user or the program names on this machine: one descriptor type
// that closes on every path, a read that judges the file through the
// descriptor it reads from and never reads more than it may keep, and the
// local path that a file:// address of this machine names.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace kestrane {

// An open descriptor (or -1), closed when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and tells whether the close succeeded (a failed close may
  // mean unwritten data).
  bool close();

 private:
  int fd_;
};

struct BoundedRead {
  enum class State {
    read,         // `bytes` is the whole file
    missing,      // nothing of that name
    not_regular,  // a FIFO, a device, a folder: refused before a byte is read
    too_large,    // more than the limit (said by its size, or found reading)
    failed,       // any other failure to open, inspect or read
  };
  State state = State::failed;
  std::string bytes;
};

// Opens the file first and judges it through the open descriptor, so that
// what is checked is what is read: a regular file of at most `max_bytes`,
// read to at most one byte past the limit so that a file that grows while it
// is read is refused too. Opening never waits (a FIFO is opened without
// waiting for a writer, then refused); links are followed.
BoundedRead read_bounded_file(const std::filesystem::path& path, std::size_t max_bytes);

// A choice of the system's file dialog as a local path. The dialog answers a
// path, or, for an entry that has none, its address: an absolute path or a
// text without a scheme stands as it is; a file:// address whose host is
// empty or "localhost" is decoded to its path (a broken escape or a NUL is
// no path); any other address, and the empty text, names no local file.
std::optional<std::filesystem::path> local_path_of_choice(const std::filesystem::path& choice);

}  // namespace kestrane
