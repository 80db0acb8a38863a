// The real binary on a real file, with TIRMO_CPU forcing each way and
// naming ways it cannot run, in every letter set: the output is the same,
// and only a way that is not run gets its one line on standard error.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "cpu/way.h"
#include "letters/letter_set.h"
#include "tests/tirmo_process_for_test.h"

namespace tirmo::tests {
namespace {

// Lines that bring the rules and the clean-line scan out, with now and
// then a line that is not clean or that is longer than a record, and the
// letters of every set in its own bytes: cp437's, cp1252's and UTF-8's.
std::string input_text() {
  static const char* const WORDS[] = {"JOHN",
                                      "MCDONALD",
                                      "III",
                                      "NY",
                                      "PO",
                                      "BOX",
                                      "IV",
                                      "AK",
                                      "MCIII",
                                      "Q",
                                      "M\x9ALLER",
                                      "\x90MILE",
                                      "GONZ\xC1LEZ",
                                      "\xC9MILE",
                                      "GONZ\u00C1LEZ",
                                      "\u00C9MILE",
                                      "\u03A3\u03A9\u03A3",
                                      "\u0414\u041C\u0418\u0419",
                                      "\u023A\u023A"};
  std::mt19937 random(41);
  std::string text;
  for (int line = 0; line < 3000; ++line) {
    const int words = static_cast<int>(random() % (line % 100 ? 12 : 120));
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

  // Runs the binary headless on IN.TXT with TIRMO_CPU=`forced`, in the
  // letter set `set` (nullptr: without the option); returns its standard
  // error, leaves its output in *output.
  std::string run(const std::string& forced, std::string* output,
                  const char* set = nullptr) {
    std::remove(dir_.path("IN.TIR").c_str());
    Launch launch{{"IN.TXT"}, dir_.root().string()};
    if (set != nullptr) {
      launch.arguments.insert(launch.arguments.begin(),
                              std::string("--letters=") + set);
    }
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
  std::vector<const char*> sets = {nullptr};
  for (const char* name : letters::LETTER_SET_NAMES) sets.push_back(name);
  for (const char* set : sets) {
    SCOPED_TRACE(set == nullptr ? "without --letters" : set);
    std::string expected;
    EXPECT_EQ(run("", &expected, set), "");
    ASSERT_FALSE(expected.empty());
    for (const cpu::Way* way : cpu::ways()) {
      std::string output;
      const std::string err = run(way->name, &output, set);
      if (cpu::runs_on(*way, cpu::machine_features())) {
        EXPECT_EQ(err, "") << way->name;
      } else {
        EXPECT_NE(err.find(way->name), std::string::npos) << err;
      }
      EXPECT_TRUE(output == expected) << way->name;
    }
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
