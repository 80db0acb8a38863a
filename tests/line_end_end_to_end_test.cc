// The real binary on text files of both kinds of line end: a Unix text file
// comes back with LF line ends, a DOS one with CR LF, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "tests/tirmo_process_for_test.h"

namespace tirmo::tests {
namespace {

// A temporary directory to run the binary in.
class LineEndEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (tirmo.empty()) GTEST_SKIP() << "TIRMO_BINARY is not set";
    ASSERT_FALSE(dir.root().empty());
  }

  // Runs tirmo on `name` in the directory, in a session of its own with no
  // input and TERM=dumb; returns its exit status.
  int run(const std::string& name) {
    Launch launch{{name}, dir.root().string()};
    launch.environment = {"TERM=dumb"};
    launch.standard_input = "/dev/null";
    const Outcome o = run_tirmo(tirmo, launch);
    return o.finished ? o.status : 1000;
  }
  void put(const std::string& name, const std::string& bytes) {
    dir.put(name, bytes);
  }
  std::string get(const std::string& name) { return dir.get(name); }

  const std::string tirmo = tirmo_binary();
  TemporaryDirectory dir{"tirmo-line-end"};
};

TEST_F(LineEndEndToEndTest, EachKindOfTextKeepsItsLineEnds) {
  const struct {
    const char* name;
    std::string bytes;
    std::string converted;
  } cases[] = {
      {"UNIX.TXT", "JOHN SMITH\nNEW YORK, NY\n\nLAST LINE",
       "John Smith\nNew York, NY\n\nLast Line\n"},
      {"DOS.TXT", "JOHN SMITH\r\nNEW YORK, NY\r\n",
       "John Smith\r\nNew York, NY\r\n"},
  };
  for (const auto& c : cases) {
    put(c.name, c.bytes);
    EXPECT_EQ(run(c.name), 0) << c.name;
    const std::string in_name = c.name;
    const std::string out_name = in_name.substr(0, in_name.find('.')) + ".TIR";
    EXPECT_EQ(get(out_name), c.converted) << c.name;
  }
}

}  // namespace
}  // namespace tirmo::tests
