// The one bounded read of a named file and the local path of a dialog's
// choice, which the local state files, the feedback pictures, the palm and
// face photos and the avatar all go through.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/files.hpp"

namespace kestrane {
namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path root;
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "kestrane-files-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path write(const std::string& name, const std::string& bytes) const {
    std::ofstream(root / name, std::ios::binary) << bytes;
    return root / name;
  }
};

TEST(BoundedRead, RegularFilesUpToTheLimitOnly) {
  Folder folder;
  using State = BoundedRead::State;
  struct Case {
    const char* name;
    std::string bytes;
    State state;
  };
  const std::vector<Case> cases = {
      {"empty", "", State::read},
      {"one", "x", State::read},
      {"at_limit", std::string(40'000, 'a'), State::read},
      {"one_over", std::string(40'001, 'a'), State::too_large},
  };
  for (const auto& c : cases) {
    auto read = read_bounded_file(folder.write(c.name, c.bytes), 40'000);
    EXPECT_EQ(read.state, c.state) << c.name;
    EXPECT_EQ(read.bytes, c.state == State::read ? c.bytes : std::string()) << c.name;
  }
  EXPECT_EQ(read_bounded_file(folder.root / "missing", 10).state, State::missing);
  EXPECT_EQ(read_bounded_file(folder.root, 10).state, State::not_regular);
  EXPECT_EQ(read_bounded_file(folder.root / "missing" / "below", 10).state, State::missing);
  const fs::path file = folder.write("file", "x");
  EXPECT_EQ(read_bounded_file(file / "below", 10).state, State::failed);
  // A link is followed to what it names.
  fs::create_symlink(folder.write("target", "linked"), folder.root / "link");
  auto linked = read_bounded_file(folder.root / "link", 10);
  EXPECT_EQ(linked.state, State::read);
  EXPECT_EQ(linked.bytes, "linked");
}

// Opening a FIFO for reading would wait for a writer: it is opened without
// waiting and refused before a byte is read.
TEST(BoundedRead, AFifoIsRefusedWithoutWaiting) {
  Folder folder;
  const fs::path fifo = folder.root / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(read_bounded_file(fifo, 10).state, BoundedRead::State::not_regular);
  EXPECT_EQ(read_bounded_file("/dev/zero", 10).state, BoundedRead::State::not_regular);
}

TEST(FileDescriptor, ClosesOnceAndTellsTheOutcome) {
  Folder folder;
  FileDescriptor fd(::open(folder.write("f", "x").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(fd.valid());
  EXPECT_TRUE(fd.close());
  EXPECT_FALSE(fd.valid());
  EXPECT_FALSE(fd.close());
  EXPECT_FALSE(FileDescriptor(-1).valid());
}

TEST(LocalPathOfChoice, PathsAndFileAddressesOfThisMachine) {
  const std::vector<std::pair<std::string, std::string>> paths = {
      {"/home/a/palm.jpg", "/home/a/palm.jpg"},
      {"relative/a.png", "relative/a.png"},
      {"file:///home/a/my%20palm.jpg", "/home/a/my palm.jpg"},
      {"FILE://localhost/tmp/a.png", "/tmp/a.png"},
      {"file://localhost/home/u/%E4%B8%AD.png", "/home/u/\xE4\xB8\xAD.png"},
      {"file:///tmp/100%25.png", "/tmp/100%.png"},
  };
  for (const auto& [choice, path] : paths) {
    auto got = local_path_of_choice(choice);
    ASSERT_TRUE(got) << choice;
    EXPECT_EQ(got->string(), path) << choice;
  }
  for (const char* other : {"smb://nas/photos/a.jpg", "file://nas/photos/a.jpg", "https://x/a.jpg",
                            "file:///tmp/%zz.jpg", "file:///tmp/a%00.jpg", "file:///tmp/a%4", "file://", ""})
    EXPECT_FALSE(local_path_of_choice(other)) << other;
}

}  // namespace
}  // namespace kestrane
