// The real binary on a real file, with TIRMO_CPU forcing each way and
// naming ways it cannot run: the output is the same, and only a way that
// is not run gets its one line on standard error.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "cpu/way.h"
#include "tests/tirmo_process_for_test.h"

namespace tirmo::tests {
namespace {

// Lines that bring the rules and the clean-line scan out, with now and
// then a line that is not clean.
std::string input_text() {
  static const char* const WORDS[] = {"JOHN", "MCDONALD", "III", "NY",    "PO",
                                      "BOX",  "IV",       "AK",  "MCIII", "Q"};
  std::mt19937 random(41);
  std::string text;
  for (int line = 0; line < 3000; ++line) {
    const int words = static_cast<int>(random() % 12);
    for (int w = 0; w < words; ++w) {
      if (w > 0) text += random() % 50 == 0 ? "\t" : " ";
      text += WORDS[random() % std::size(WORDS)];
    }
    text += "\r\n";
  }
  return text;
}

class ForcedWayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (binary_.empty()) GTEST_SKIP() << "TIRMO_BINARY is not set";
    ASSERT_FALSE(dir_.root().empty());
    dir_.put("IN.TXT", input_text());
  }

  // Runs the binary headless on IN.TXT with TIRMO_CPU=`forced`; returns
  // its standard error, leaves its output in *output.
  std::string run(const std::string& forced, std::string* output) {
    std::remove(dir_.path("IN.TIR").c_str());
    Launch launch{{"IN.TXT"}, dir_.root().string()};
    launch.environment = {"TIRMO_CPU=" + forced, "TERM=dumb"};
    launch.standard_input = "/dev/null";
    const Outcome o = run_tirmo(binary_, launch);
    EXPECT_EQ(o.status, 0) << forced;
    *output = dir_.get("IN.TIR");
    return o.err;
  }

  const std::string binary_ = tirmo_binary();
  TemporaryDirectory dir_{"tirmo-cpu"};
};

TEST_F(ForcedWayTest, EveryWayWritesTheSameBytes) {
  std::string expected;
  EXPECT_EQ(run("", &expected), "");
  ASSERT_FALSE(expected.empty());
  for (const cpu::Way* way : cpu::ways()) {
    std::string output;
    const std::string err = run(way->name, &output);
    if (cpu::runs_on(*way, cpu::machine_features())) {
      EXPECT_EQ(err, "") << way->name;
    } else {
      EXPECT_NE(err.find(way->name), std::string::npos) << err;
    }
    EXPECT_EQ(output, expected) << way->name;
  }
}

TEST_F(ForcedWayTest, AnUnknownWayIsNamedOnceAndTheBestIsRun) {
  std::string expected;
  run("", &expected);
  std::string output;
  const std::string err = run("mmx", &output);
  EXPECT_EQ(err, std::string("tirmo: TIRMO_CPU=mmx is not a way of this "
                             "build; running ") +
                     cpu::chosen_way().name + " instead\n");
  EXPECT_EQ(output, expected);
}

}  // namespace
}  // namespace tirmo::tests
