#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "storage/file_system.h"
#include "storage/temp_directory_for_test.h"

namespace tirmo::storage {
namespace {

namespace fsys = std::filesystem;

using LinuxFileSystemTest = TempDirectoryTest;

TEST_F(LinuxFileSystemTest, OpenErrors) {
  put("FILE.TXT", "x");
  mkdir(path("SUB").c_str(), 0755);
  mkfifo(path("PIPE").c_str(), 0644);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::string socket_path = path("SOCK");
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s",
                socket_path.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address),
            0);

  // A missing directory is told from a missing file, and a directory from
  // the rest; anything else but a regular file is refused as access denied
  // (EACCES), or by the kernel in a way that means the same (a socket).
  const struct {
    std::string path;
    bool output;
    int error;
  } cases[] = {
      {path("MISSING.TXT"), false, ENOENT},
      {path("NODIR/MISSING.TXT"), false, ENOTDIR},
      {path("NODIR/NEW.TIR"), true, ENOTDIR},
      {path("FILE.TXT/X"), false, ENOTDIR},
      {path("SUB"), false, EISDIR},
      {path("SUB"), true, EISDIR},
      {path("PIPE"), false, EACCES},
      {path("PIPE"), true, EACCES},
      {path("SOCK"), false, ENXIO},
      {"/dev/null", false, EACCES},
      {"/dev/null", true, EACCES},
      {path(std::string(300, 'N')), false, ENAMETOOLONG},
  };
  for (const auto& c : cases) {
    FileHandle handle = -1;
    int error = c.output ? fs->open_output(c.path, &handle)
                         : fs->open_input(c.path, &handle);
    EXPECT_EQ(error, c.error) << c.path;
  }
  close(sock);
}

TEST_F(LinuxFileSystemTest, WriteReadLengthRoundTrip) {
  FileHandle out = -1;
  ASSERT_EQ(fs->open_output(path("OUT.TIR"), &out), 0);
  std::string block(512, 'b');
  ASSERT_EQ(write_at(out, 0, block.data(), 512), 0);
  ASSERT_EQ(write_at(out, 512, block.data(), 10), 0);
  ASSERT_EQ(fs->set_length(out, 600), 0);
  uint64_t length = 0;
  ASSERT_EQ(fs->length(out, &length), 0);
  EXPECT_EQ(length, 600u);
  ASSERT_EQ(fs->close(out), 0);
  EXPECT_EQ(get("OUT.TIR"), std::string(522, 'b') + std::string(78, '\0'));

  FileHandle in = -1;
  ASSERT_EQ(fs->open_input(path("OUT.TIR"), &in), 0);
  uint8_t buffer[512];
  size_t got = 0;
  ASSERT_EQ(read_at(in, 512, buffer, 512, &got), 0);
  EXPECT_EQ(got, 88u);
  fs->close(in);
}

TEST_F(LinuxFileSystemTest, OutputThatIsTheOpenInputIsRefusedUnemptied) {
  put("IN.TXT", "precious\r\n");
  ASSERT_EQ(link(path("IN.TXT").c_str(), path("HARD.TIR").c_str()), 0);
  ASSERT_EQ(symlink(path("IN.TXT").c_str(), path("SOFT.TIR").c_str()), 0);
  FileHandle in = -1;
  ASSERT_EQ(fs->open_input(path("IN.TXT"), &in), 0);
  for (const char* name : {"HARD.TIR", "SOFT.TIR", "IN.TXT"}) {
    FileHandle out = -1;
    EXPECT_EQ(fs->open_output(path(name), &out), EACCES) << name;
  }
  fs->close(in);
  EXPECT_EQ(get("IN.TXT"), "precious\r\n");
}

// An output name that is a symbolic link is refused whatever it leads to,
// and nothing is emptied or created through it; links elsewhere on the path
// and a hard link are followed as ever, and so is an input that is a link.
TEST_F(LinuxFileSystemTest, OutputThatIsASymbolicLinkIsRefused) {
  put("PRIVATE.TXT", "private\r\n");
  mkdir(path("SUB").c_str(), 0755);
  const struct {
    const char* name;
    std::string target;
  } cases[] = {
      {"TO_FILE.TIR", path("PRIVATE.TXT")},     {"RELATIVE.TIR", "PRIVATE.TXT"},
      {"DANGLING.TIR", path("CREATED.TXT")},    {"TO_DIR.TIR", path("SUB")},
      {"TO_ITSELF.TIR", path("TO_ITSELF.TIR")},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(symlink(c.target.c_str(), path(c.name).c_str()), 0) << c.name;
    FileHandle out = -1;
    EXPECT_EQ(fs->open_output(path(c.name), &out), EACCES) << c.name;
    EXPECT_TRUE(fsys::is_symlink(path(c.name))) << c.name;
  }
  EXPECT_EQ(get("PRIVATE.TXT"), "private\r\n");
  EXPECT_FALSE(fsys::exists(path("CREATED.TXT")));
  EXPECT_TRUE(fsys::is_empty(path("SUB")));

  // A link to a directory on the way, and a hard link, are written through.
  ASSERT_EQ(symlink(path("SUB").c_str(), path("VIA").c_str()), 0);
  put("SHARED.TXT", "old\r\n");
  ASSERT_EQ(link(path("SHARED.TXT").c_str(), path("HARD.TIR").c_str()), 0);
  for (const char* name : {"VIA/F.TIR", "HARD.TIR"}) {
    FileHandle out = -1;
    ASSERT_EQ(fs->open_output(path(name), &out), 0) << name;
    ASSERT_EQ(write_at(out, 0, "new\r\n", 5), 0);
    ASSERT_EQ(fs->set_length(out, 5), 0);
    ASSERT_EQ(fs->close(out), 0);
  }
  EXPECT_EQ(get("SUB/F.TIR"), "new\r\n");
  EXPECT_EQ(get("SHARED.TXT"), "new\r\n");

  // The input may be a link: opening what it leads to is the point.
  FileHandle in = -1;
  ASSERT_EQ(fs->open_input(path("RELATIVE.TIR"), &in), 0);
  uint8_t buffer[16];
  size_t got = 0;
  ASSERT_EQ(read_at(in, 0, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "private\r\n");
  fs->close(in);
}

TEST_F(LinuxFileSystemTest, LocksRefuseOtherProcessesWriters) {
  put("OUT.TIR", "old");
  FileHandle out = -1;
  ASSERT_EQ(fs->open_output(path("OUT.TIR"), &out), 0);
  // Another process, as another run would be.
  std::unique_ptr<FileSystem> other = new_linux_file_system(nullptr);
  FileHandle second = -1;
  EXPECT_EQ(other->open_output(path("OUT.TIR"), &second), EWOULDBLOCK);
  EXPECT_EQ(other->open_input(path("OUT.TIR"), &second), EWOULDBLOCK);
  fs->close(out);

  put("IN.TXT", "x");
  FileHandle in = -1, in2 = -1;
  ASSERT_EQ(fs->open_input(path("IN.TXT"), &in), 0);
  EXPECT_EQ(other->open_input(path("IN.TXT"), &in2), 0);  // readers share
  // Refused as one of `other`'s own open files, before any lock.
  EXPECT_EQ(other->open_output(path("IN.TXT"), &second), EACCES);
  other->close(in2);
  fs->close(in);
  EXPECT_EQ(get("IN.TXT"), "x");
}

// Opens `path` through `fs` for output or input. Left out of the
// undefined-behaviour sanitizer's check of the call's object, which needs
// descriptors of its own, where the caller may have left none.
__attribute__((no_sanitize("vptr"))) int open_through(FileSystem& fs,
                                                      bool output,
                                                      const std::string& path,
                                                      FileHandle* handle) {
  return output ? fs.open_output(path, NEW_FILE_PERMISSIONS, 0, handle)
                : fs.open_input(path, handle);
}

// Out of descriptors, an open raises the soft limit of open files to 128,
// once (to the hard limit where that is lower), and tries once more: the
// file then opens, or the open fails with EMFILE where the raise made no
// room. Each case runs in a child, whose limit is lowered so that the
// next descriptor is one too many.
TEST_F(LinuxFileSystemTest, TooManyOpenFilesRaisesTheLimitAndTriesOnceMore) {
  constexpr rlim_t RAISED = 128;
  struct rlimit ours;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &ours), 0);
  if (ours.rlim_max != RLIM_INFINITY && ours.rlim_max <= RAISED) {
    GTEST_SKIP() << "the hard limit of open files is 128 or less";
  }
  put("IN.TXT", "x");
  enum class After { RAISED_TO_128, RAISED_TO_THE_HARD_LIMIT, AS_IT_WAS };
  const struct {
    const char* what;
    bool full_at_128;     // every descriptor below 128 taken, the limit 128
    int hard_above_soft;  // the hard limit, above the soft one; -1: ours
    int error;
    After after;
  } cases[] = {
      {"room to raise it", false, -1, 0, After::RAISED_TO_128},
      {"room to a hard limit below 128", false, 1, 0,
       After::RAISED_TO_THE_HARD_LIMIT},
      {"no room: the hard limit", false, 0, EMFILE, After::AS_IT_WAS},
      {"no room: 128 already", true, -1, EMFILE, After::AS_IT_WAS},
  };
  for (const auto& c : cases) {
    for (const bool output : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (output ? ", output" : ", input"));
      const int failed = in_child_process([&] {
        struct rlimit limit = ours;
        if (c.full_at_128) {
          limit.rlim_cur = RAISED;
          if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 10;
          while (open("/dev/null", O_RDONLY) >= 0) {
          }
        } else {
          // The lowest free descriptor: the soft limit there leaves none.
          const int lowest = open("/dev/null", O_RDONLY);
          if (lowest < 0) return 11;
          close(lowest);
          limit.rlim_cur = static_cast<rlim_t>(lowest);
          if (c.hard_above_soft >= 0) {
            limit.rlim_max = limit.rlim_cur + c.hard_above_soft;
          }
          if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 12;
        }
        FileHandle handle = -1;
        const int error = open_through(
            *fs, output, path(output ? "OUT.TIR" : "IN.TXT"), &handle);
        if (error != c.error) return 1;
        struct rlimit after;
        if (getrlimit(RLIMIT_NOFILE, &after) != 0) return 13;
        const rlim_t expected = c.after == After::RAISED_TO_128 ? RAISED
                                : c.after == After::RAISED_TO_THE_HARD_LIMIT
                                    ? limit.rlim_max
                                    : limit.rlim_cur;
        return after.rlim_cur == expected ? 0 : 3;
      });
      EXPECT_EQ(failed, 0);
    }
  }
}

TEST_F(LinuxFileSystemTest, ReadOnlyDirectoryIsRefused) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "permissions do not apply to root";
  }
  mkdir(path("RO").c_str(), 0555);
  FileHandle out = -1;
  EXPECT_EQ(fs->open_output(path("RO/NEW.TIR"), &out), EACCES);
}

// The hook runs right before each console read that may wait, so that the
// caller can bring the screen up to date first; a noted stop ends the input
// without a read.
// Counts its calls.
class CountingConsoleWait : public stop::ConsoleWait {
 public:
  void wait_for_console_input() override { ++waits; }
  int waits = 0;
};

TEST_F(LinuxFileSystemTest, ConsoleReadsCallTheConsoleWaitFirst) {
  int typed[2];
  ASSERT_EQ(pipe(typed), 0);
  ASSERT_EQ(write(typed[1], "AB\n", 3), 3);
  close(typed[1]);
  int saved_stdin = dup(STDIN_FILENO);
  dup2(typed[0], STDIN_FILENO);
  close(typed[0]);

  stop::Stop stop;
  CountingConsoleWait wait;
  const int& waits = wait.waits;
  std::unique_ptr<FileSystem> console = new_linux_file_system(&stop);
  console->set_console_wait(&wait);
  uint8_t buffer[16];
  size_t got = 0;
  EXPECT_EQ(console->read_console(buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "AB\n");
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(console->read_console(buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(got, 0u);  // the end of the typed input
  EXPECT_EQ(waits, 2);
  stop.note(150);
  EXPECT_EQ(console->read_console(buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(waits, 2);

  dup2(saved_stdin, STDIN_FILENO);
  close(saved_stdin);
}

}  // namespace
}  // namespace tirmo::storage
