// How runs of the real binary end when their standard descriptors are
// closed and when signals arrive together.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "stop/stop_signal_pairs_for_test.h"
#include "tests/tirmo_process_for_test.h"

namespace tirmo::tests {
namespace {

class EndingEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tirmo = tirmo_binary();
    if (tirmo.empty()) GTEST_SKIP() << "TIRMO_BINARY is not set";
    ASSERT_FALSE(dir.root().empty());
  }

  // Runs the binary on `argument` with no terminal, standard input read
  // from the file `input` (none: /dev/null), and the descriptors in
  // `closed` closed; returns its exit status.
  int run_closed(const std::string& argument, const std::string& input,
                 const std::vector<int>& closed) {
    Launch launch{{argument}, dir.root().string()};
    launch.environment = {"TERM=dumb"};
    launch.standard_input = input.empty() ? "/dev/null" : dir.path(input);
    launch.closed_descriptors = closed;
    const Outcome o = run_tirmo(tirmo, launch);
    return o.finished ? o.status : -1;
  }

  std::string tirmo;
  TemporaryDirectory dir{"tirmo-ending"};
};

// No file is ever written through a standard descriptor: a closed one is
// /dev/null to the run, so the report goes nowhere rather than into the
// output, and an empty console reads as empty at once.
TEST_F(EndingEndToEndTest, ClosedStandardDescriptorsNeverCarryAFile) {
  std::string big;
  while (big.size() < 200000) big += "JOHN SMITH, 123 MAIN ST\r\n";
  dir.put("IN3.TXT", std::string("JOHN SMITH\r\nMARY JONES\r\n\0", 25));
  dir.put("BIG.TXT", big);
  const struct {
    const char* name;
    std::string argument;
    std::string input;
    std::vector<int> closed;
    int status;
    const char* output;  // the file the run writes
  } cases[] = {
      {"input and output", "IN3.TXT", "", {0, 1}, 32, "IN3.TIR"},
      {"all three", "IN3.TXT", "", {0, 1, 2}, 32, "IN3.TIR"},
      {"output, console past 64 KiB", "CON", "BIG.TXT", {1}, 0, "CON.TIR"},
      {"empty console", "CON", "", {0, 1, 2}, 0, "CON.TIR"},
  };
  for (const auto& c : cases) {
    // What the same run writes with every descriptor open.
    std::remove(dir.path(c.output).c_str());
    ASSERT_EQ(run_closed(c.argument, c.input, {}), c.status) << c.name;
    const std::string expected = dir.get(c.output);
    std::remove(dir.path(c.output).c_str());
    EXPECT_EQ(run_closed(c.argument, c.input, c.closed), c.status) << c.name;
    EXPECT_EQ(dir.get(c.output), expected) << c.name;
    EXPECT_EQ(dir.get(c.output).find("Run time error"), std::string::npos)
        << c.name;
  }
  EXPECT_EQ(dir.get("CON.TIR"), "");
  // A bad argument with standard error closed: nothing is created.
  EXPECT_EQ(run_closed("MISSING.TXT", "", {2}), 0);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"BIG.TXT", "CON.TIR",
                                                   "IN3.TIR", "IN3.TXT"}));
}

// While a run with standard output and error closed works, those
// descriptors are /dev/null: the output file is none of them.
TEST_F(EndingEndToEndTest, OutputFileIsNoStandardDescriptor) {
  Launch launch{{"CON"}, dir.root().string()};
  launch.environment = {"TERM=dumb"};
  launch.closed_descriptors = {1, 2};
  TirmoProcess child(tirmo, launch);
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.type("JANE DOE\r\n"));
  // Once the line is taken, the output is open and the run waits for more.
  child.wait_until_drained();
  for (int fd : {1, 2}) {
    const std::string link =
        "/proc/" + std::to_string(child.pid()) + "/fd/" + std::to_string(fd);
    char target[256] = {};
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0) << fd;
    EXPECT_EQ(std::string(target), "/dev/null") << fd;
  }
  const Outcome o = child.finish();
  EXPECT_TRUE(o.finished);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(dir.get("CON.TIR"), "Jane Doe\r\n");
}

// Signals that arrive while the run is stopped are delivered together
// when it goes on: the first one delivered decides the status, however
// many come after it.
TEST_F(EndingEndToEndTest, SignalsDeliveredTogetherEndWithTheFirst) {
  for (const stop::StopSignalPair& c : stop::STOP_SIGNAL_PAIRS) {
    TirmoProcess child(tirmo, Launch{{"CON"}, dir.root().string(), 0});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.type("JANE DOE\r\n"));
    child.wait_until_drained();
    child.signal(SIGSTOP);
    int status = 0;
    ASSERT_EQ(waitpid(child.pid(), &status, WUNTRACED), child.pid());
    ASSERT_TRUE(WIFSTOPPED(status));
    child.signal(c.first);
    child.signal(c.second);
    child.signal(SIGCONT);
    const Outcome o = child.finish();
    EXPECT_EQ(o.status, c.status) << c.first << " then " << c.second;
    EXPECT_EQ(dir.get("CON.TIR"), "Jane Doe\r\n");
  }
}

}  // namespace
}  // namespace tirmo::tests
