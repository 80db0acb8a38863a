// The disk space reserved for a large output, given back at the close the
// other way when one way fails, on the file systems users have here (ext4
// for /tmp, tmpfs for /dev/shm); when neither way works the run is still
// the success it is, and the output keeps the space.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <string>

#include "tests/tirmo_process_for_test.h"

namespace tirmo::tests {
namespace {

// The bytes allocated to the file at `path`.
uint64_t allocated(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0
             ? static_cast<uint64_t>(st.st_blocks) * 512
             : 0;
}

TEST(GiveBackEndToEndTest, TheOtherWayWhenOneFails) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's runtime must be loaded first";
#endif
  const std::string tirmo = tirmo_binary();
  if (tirmo.empty()) GTEST_SKIP() << "TIRMO_BINARY names no executable";
  // Lines with trailing blanks, which the output drops: the output is
  // shorter than the input, whose length was reserved for it.
  std::string input, converted;
  while (input.size() < (3 << 20)) {
    input += "JOHN SMITH III          \r\n";
    converted += "John Smith III\r\n";
  }
  struct Case {
    const char* directory;
    const char* fails;  // FAIL_PUNCH, FAIL_TRUNCATE, both or neither
    bool given_back;
  };
  const Case cases[] = {
      // ext4 punches nothing beyond a file's end: only a truncate gives it
      // back there.
      {"/tmp", "", true},
      {"/tmp", "FAIL_PUNCH", true},
      {"/tmp", "FAIL_TRUNCATE", false},
      {"/dev/shm", "", true},
      {"/dev/shm", "FAIL_PUNCH", true},
      {"/dev/shm", "FAIL_TRUNCATE", true},
      {"/dev/shm", "FAIL_PUNCH FAIL_TRUNCATE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.directory) + " " + c.fails);
    struct statfs where;
    if (statfs(c.directory, &where) != 0) continue;
    TemporaryDirectory work("tirmo-give-back", c.directory);
    if (work.root().empty()) continue;
    work.put("LIST.TXT", input);
    Launch launch;
    launch.arguments = {"LIST.TXT"};
    launch.work_directory = work.root();
    launch.environment = {std::string("LD_PRELOAD=") + FAIL_GIVE_BACK_FOR_TEST};
    const std::string fails = c.fails;
    for (const char* way : {"FAIL_PUNCH", "FAIL_TRUNCATE"}) {
      if (fails.find(way) != std::string::npos) {
        launch.environment.push_back(std::string(way) + "=1");
      }
    }
    const Outcome o = run_tirmo(tirmo, launch);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_TRUE(work.get("LIST.TIR") == converted);
    const uint64_t held = allocated(work.path("LIST.TIR"));
    if (c.given_back) {
      EXPECT_LE(held, converted.size() + 64 * 1024);
    } else {
      EXPECT_GE(held, input.size());
    }
  }
}

}  // namespace
}  // namespace tirmo::tests
