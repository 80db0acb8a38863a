// Each way's clean-line scan against the definition of a clean line.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "cpu/way.h"
#include "format/line_end.h"
#include "format/record_format.h"

namespace tirmo::cpu {
namespace {

// A stretch of whole clean lines at the start of some bytes.
struct CleanLines {
  size_t length;  // bytes, line ends included
  size_t lines;   // how many lines
};

// The clean lines found one line at a time, from the definition.
CleanLines reference_prefix(const std::string& bytes, format::LineEnd kind) {
  CleanLines clean{0, 0};
  while (true) {
    const size_t lf = bytes.find('\n', clean.length);
    if (lf == std::string::npos) return clean;
    std::string data = bytes.substr(clean.length, lf - clean.length);
    if (kind == format::LineEnd::CR_LF) {
      if (data.empty() || data.back() != '\r') return clean;
      data.pop_back();
    }
    if (data.size() > LONGEST_CLEAN_LINE) return clean;
    for (const char c : data) {
      if (static_cast<unsigned char>(c) < 0x1B) return clean;
    }
    if (!data.empty() && data.back() == ' ') return clean;
    clean = {lf + 1, clean.lines + 1};
  }
}

// The ways this machine runs.
std::vector<const Way*> ways_here() {
  std::vector<const Way*> all;
  for (const Way* way : ways()) {
    if (runs_on(*way, machine_features())) all.push_back(way);
  }
  return all;
}

// Every way's scan this machine runs, each on a copy that ends where its
// allocation does, so that a read past the end shows under
// AddressSanitizer.
class CleanLinesTest
    : public ::testing::TestWithParam<std::tuple<format::LineEnd, const Way*>> {
 protected:
  format::LineEnd kind() const { return std::get<0>(GetParam()); }
  CleanLines scan(const std::string& bytes, format::LineEnd kind) const {
    std::unique_ptr<char[]> copy(new char[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    const Way& way = *std::get<1>(GetParam());
    CleanLines clean;
    clean.length = (kind == format::LineEnd::CR_LF ? way.clean_lines_cr_lf
                                                   : way.clean_lines_lf)(
        copy.get(), bytes.size(), &clean.lines);
    return clean;
  }
};

std::string line_end(format::LineEnd kind) {
  return kind == format::LineEnd::CR_LF ? "\r\n" : "\n";
}

// Clean lines of capital words that fill exactly `length` bytes, line ends
// included (a length too short for a line end and a letter is rounded up
// by appending empty lines where it can).
struct Filler {
  std::string bytes;
  size_t lines = 0;
};
Filler clean_lines_of(size_t length, format::LineEnd kind) {
  const std::string end = line_end(kind);
  Filler filler;
  while (filler.bytes.size() + end.size() <= length) {
    size_t data = length - filler.bytes.size() - end.size();
    if (data > 40) data = 40;
    // Leave room for a whole line after this one, or none at all.
    const size_t left = length - filler.bytes.size() - end.size() - data;
    if (left > 0 && left < end.size()) data -= end.size() - left;
    std::string line(data, 'A');
    for (size_t i = 4; i < line.size(); i += 5) line[i] = ' ';
    if (!line.empty() && line.back() == ' ') line.back() = 'B';
    filler.bytes += line + end;
    ++filler.lines;
  }
  return filler;
}

struct Disqualifier {
  const char* name;
  std::string bytes;  // put at the wanted place of an otherwise clean line
  bool at_line_end;   // the bytes must be right before the line end
};

std::vector<Disqualifier> disqualifiers(format::LineEnd kind) {
  std::vector<Disqualifier> all = {
      {"TAB", "\t", false},       {"NUL", std::string(1, '\0'), false},
      {"SUB", "\x1a", false},     {"form feed", "\x0c", false},
      {"byte 01", "\x01", false}, {"byte 19", "\x19", false},
      {"lone CR", "\rX", false},  {"trailing blank", " ", true},
      {"blanks", "   ", true},
  };
  if (kind == format::LineEnd::CR_LF) {
    all.push_back({"lone LF", "\nX", false});
    all.push_back({"LF before CR LF", "\n", true});
    all.push_back({"CR before CR LF", "\r", true});
  } else {
    all.push_back({"CR before LF", "\r", true});
  }
  return all;
}

// Every disqualifier, at the start of the bytes, inside a line, and on and
// around the edges of 16-byte vectors and 64-byte strides: the clean lines
// before it are found, the line that holds it and all after it are not.
TEST_P(CleanLinesTest, StopsAtTheLineThatHoldsADisqualifier) {
  const format::LineEnd kind = this->kind();
  const std::string end = line_end(kind);
  const size_t places[] = {0, 1, 14, 15, 16, 17, 62, 63, 64, 65, 127, 128, 200};
  for (const Disqualifier& bad : disqualifiers(kind)) {
    for (const size_t place : places) {
      for (const size_t lead_in : {size_t{0}, size_t{3}}) {
        // Clean lines, then a line with `lead_in` letters before the bad
        // bytes at `place`, then more clean lines.
        if (place < lead_in) continue;
        const Filler before = clean_lines_of(place - lead_in, kind);
        std::string bad_line = std::string(place - before.bytes.size(), 'C');
        bad_line += bad.bytes;
        if (!bad.at_line_end) bad_line += "DEF";
        const std::string bytes =
            before.bytes + bad_line + end + clean_lines_of(300, kind).bytes;
        SCOPED_TRACE(std::string(bad.name) + " at " + std::to_string(place));
        const CleanLines clean = scan(bytes, kind);
        EXPECT_EQ(clean.length, before.bytes.size());
        EXPECT_EQ(clean.lines, before.lines);
        const CleanLines expected = reference_prefix(bytes, kind);
        EXPECT_EQ(clean.length, expected.length);
        EXPECT_EQ(clean.lines, expected.lines);
      }
    }
  }
}

// Lines up to LONGEST_CLEAN_LINE data bytes are clean, longer ones are
// not, wherever the long line begins.
TEST_P(CleanLinesTest, LongLinesAreNotClean) {
  const format::LineEnd kind = this->kind();
  const std::string end = line_end(kind);
  for (const size_t start : {0, 15, 16, 63, 64, 100}) {
    for (const size_t data :
         {LONGEST_CLEAN_LINE - 1, LONGEST_CLEAN_LINE, LONGEST_CLEAN_LINE + 1,
          size_t{format::RECORD_LENGTH}, size_t{1500}}) {
      const Filler before = clean_lines_of(start, kind);
      const std::string long_line(data, 'X');
      const std::string bytes = before.bytes + long_line + end + "AFTER" + end;
      SCOPED_TRACE(std::to_string(data) + " bytes at " + std::to_string(start));
      const CleanLines clean = scan(bytes, kind);
      if (data <= LONGEST_CLEAN_LINE) {
        EXPECT_EQ(clean.length, bytes.size());
        EXPECT_EQ(clean.lines, before.lines + 2);
      } else {
        EXPECT_EQ(clean.length, before.bytes.size());
        EXPECT_EQ(clean.lines, before.lines);
      }
    }
  }
}

// The bytes end inside a line, at every length around the stride edges:
// that line is not part of the prefix, and nothing past the end is read.
TEST_P(CleanLinesTest, ALineWithoutItsEndIsNotPartOfThePrefix) {
  const format::LineEnd kind = this->kind();
  const std::string end = line_end(kind);
  for (size_t length = 0; length <= 200; ++length) {
    const Filler lines = clean_lines_of(length, kind);
    SCOPED_TRACE(length);
    // Whole lines only: all of them.
    CleanLines clean = scan(lines.bytes, kind);
    EXPECT_EQ(clean.length, lines.bytes.size());
    EXPECT_EQ(clean.lines, lines.lines);
    // Then a last line without its line end (a CR without its LF, with
    // DOS ends).
    for (const char* tail : {"LAST", "X", "AB\r"}) {
      clean = scan(lines.bytes + tail, kind);
      EXPECT_EQ(clean.length, lines.bytes.size());
      EXPECT_EQ(clean.lines, lines.lines);
    }
  }
}

TEST_P(CleanLinesTest, EmptyLinesAndHighBytesAreClean) {
  const format::LineEnd kind = this->kind();
  const std::string end = line_end(kind);
  std::string bytes = end + end + "\x1b\x7f\x80\xff" + end + end;
  for (int i = 0; i < 40; ++i) bytes += "\xe9T\xc7 " + std::to_string(i) + end;
  const CleanLines clean = scan(bytes, kind);
  EXPECT_EQ(clean.length, bytes.size());
  EXPECT_EQ(clean.lines, 44u);
}

// Random bytes, mostly clean lines with every kind of trouble now and
// then, and every length of them: the same answer as the reference.
TEST_P(CleanLinesTest, MatchesTheReferenceOnRandomBytes) {
  const format::LineEnd kind = this->kind();
  const std::string end = line_end(kind);
  std::mt19937 random(17);
  const std::string odd_bytes[] = {
      "\t",    std::string(1, '\0'), "\x1a", "\r", "\n", " ", "\x01", "\x0c",
      "\r\n\n"};
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int lines = static_cast<int>(random() % 40);
    const int trouble = static_cast<int>(random() % 200) + 1;
    for (int i = 0; i < lines; ++i) {
      size_t length = random() % 60;
      if (random() % 20 == 0) length = LONGEST_CLEAN_LINE - 2 + random() % 5;
      std::string line;
      for (size_t j = 0; j < length; ++j) {
        line +=
            random() % 6 == 0 ? ' ' : static_cast<char>('A' + random() % 26);
      }
      if (static_cast<int>(random() % trouble) == 0) {
        line.insert(random() % (line.size() + 1),
                    odd_bytes[random() % std::size(odd_bytes)]);
      }
      bytes += line + end;
    }
    const size_t cut = random() % (bytes.size() + 1);
    for (const std::string& text : {bytes, bytes.substr(0, cut)}) {
      const CleanLines clean = scan(text, kind);
      const CleanLines expected = reference_prefix(text, kind);
      ASSERT_EQ(clean.length, expected.length) << "round " << round;
      ASSERT_EQ(clean.lines, expected.lines) << "round " << round;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    BothLineEndsAndEveryScan, CleanLinesTest,
    ::testing::Combine(::testing::Values(format::LineEnd::CR_LF,
                                         format::LineEnd::LF),
                       ::testing::ValuesIn(ways_here())),
    [](const auto& info) {
      return std::string(std::get<0>(info.param) == format::LineEnd::CR_LF
                             ? "Dos"
                             : "Unix") +
             std::get<1>(info.param)->name;
    });

}  // namespace
}  // namespace tirmo::cpu
