#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/driver.h"

namespace tirmo::driver {
namespace {

std::string in_name_for(const std::vector<std::string>& words) {
  std::vector<const char*> argv = {"tirmo"};
  for (const std::string& w : words) argv.push_back(w.c_str());
  char in_name[format::NAME_LENGTH];
  take_in_name(build_command_tail(static_cast<int>(argv.size()), argv.data()),
               in_name);
  return std::string(in_name, format::NAME_LENGTH);
}

std::string padded(const std::string& text) {
  std::string s = text;
  s.resize(format::NAME_LENGTH, ' ');
  return s;
}

TEST(Argument, CommandTailToInName) {
  const struct {
    std::vector<std::string> words;
    std::string in_name;
  } cases[] = {
      {{}, padded("")},
      {{"DATA.TXT"}, padded("DATA.TXT")},
      {{"data.txt"}, padded("data.txt")},
      {{"FILE.TXT", "EXTRA"}, padded("FILE.TXT EXTRA")},
      {{" X.TXT"}, padded(" X.TXT")},  // as if two blanks were typed before it
      {{"\tX"}, padded("\tX")},
      {{"ABCDEFGHIJKLMNOPQRSTUVWXYZ"}, "ABCDEFGHIJKLMNOPQRST"},
      {{""}, padded("")},
      {{"", "A"}, padded(" A")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(in_name_for(c.words), c.in_name)
        << (c.words.empty() ? "" : c.words[0]);
  }
}

TEST(Argument, TailIsCutAt127Characters) {
  std::string long_word(200, 'W');
  const char* argv[] = {"tirmo", long_word.c_str()};
  std::string tail = build_command_tail(2, argv);
  EXPECT_EQ(tail.size(), 127u);
  EXPECT_EQ(tail, " " + std::string(126, 'W'));
}

TEST(OutputName, DerivedFromTheInputName) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"DATA.TXT", "DATA.TIR"},
      {"data.txt", "data.TIR"},
      {"LETTER", "LETTER.TIR"},
      {"A", "A.TIR"},
      {"C:\\WORK\\DATA.TXT", "C:\\WORK\\DATA.TIR"},
      {"\\ARCHIVE\\REPORTS\\ABC", "\\ARCHIVE\\REPORTS.TIR"},
      {"FILE.TXT EXTRA", "FILE.TIR EXTRA"},
      {"FILE.C EXTRA", "FILE.TIRXTRA"},
      {"..\\DATA.TXT", ".TIRATA.TXT"},
      {"DATA.TIR", "DATA.TIR"},
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP.TIR"},
      {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOP.TIR"},
      {"ABCDEFGHIJKLMNO.X", "ABCDEFGHIJKLMNO.TIR "},
      {"ABCDEFGHIJKLMNOPQ.XYZ", "ABCDEFGHIJKLMNOP.TIR"},
  };
  for (const auto& c : cases) {
    char out[format::NAME_LENGTH];
    derive_out_name(padded(c.in).data(), out);
    EXPECT_EQ(std::string(out, format::NAME_LENGTH), padded(c.out)) << c.in;
  }
}

TEST(FatalReport, ExactText) {
  EXPECT_EQ(FatalReport(recfile::ERROR_DISK_FULL).text(),
            "\r\nRun time error number: 007");
  EXPECT_EQ(FatalReport(recfile::ERROR_SAME_NAME_OPEN).text(),
            "\r\nRun time error number: 012");
  EXPECT_EQ(FatalReport(recfile::ERROR_NOT_80_COLUMNS).text(),
            "\r\nRun time error number: 197");
}

}  // namespace
}  // namespace tirmo::driver
