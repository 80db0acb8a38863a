// The real binary on a real file, with TIRMO_CPU forcing each way and
// naming ways it cannot run: the output is the same, and only a way that
// is not run gets its one line on standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "cpu/way.h"

namespace tirmo::cpu {
namespace {

namespace fsys = std::filesystem;

std::string read_all(const fsys::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
    const char* binary = std::getenv("TIRMO_BINARY");
    if (binary == nullptr) GTEST_SKIP() << "TIRMO_BINARY is not set";
    binary_ = binary;
    dir_ = fsys::temp_directory_path() /
           ("tirmo-cpu-" + std::to_string(::getpid()));
    fsys::create_directories(dir_);
    std::ofstream(dir_ / "IN.TXT", std::ios::binary) << input_text();
  }
  void TearDown() override {
    if (!dir_.empty()) fsys::remove_all(dir_);
  }

  // Runs the binary headless on IN.TXT with TIRMO_CPU=`forced`; returns
  // its standard error, leaves its output in *output.
  std::string run(const std::string& forced, std::string* output) {
    fsys::remove(dir_ / "IN.TIR");
    const std::string command = "cd '" + dir_.string() + "' && TIRMO_CPU='" +
                                forced + "' TERM=dumb setsid -w '" + binary_ +
                                "' IN.TXT </dev/null >/dev/null 2>err.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << forced;
    *output = read_all(dir_ / "IN.TIR");
    return read_all(dir_ / "err.txt");
  }

  std::string binary_;
  fsys::path dir_;
};

TEST_F(ForcedWayTest, EveryWayWritesTheSameBytes) {
  std::string expected;
  EXPECT_EQ(run("", &expected), "");
  ASSERT_FALSE(expected.empty());
  for (const Way* way : ways()) {
    std::string output;
    const std::string err = run(way->name, &output);
    if (runs_on(*way, machine_features())) {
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
                     chosen_way().name + " instead\n");
  EXPECT_EQ(output, expected);
}

}  // namespace
}  // namespace tirmo::cpu
