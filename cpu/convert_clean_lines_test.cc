// Every way's one pass over clean lines that this machine runs, against
// the two passes it replaces: the clean-line scan, then the conversion of
// what it found. Both the same lines, the same count and the same bytes,
// on the lines that put every edge of a line on every edge of a stride.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cpu/way.h"
#include "format/line_end.h"

namespace tirmo::cpu {
namespace {

using format::LineEnd;

std::string line_end(LineEnd kind) {
  return kind == LineEnd::CR_LF ? "\r\n" : "\n";
}

// What a pass over `text` gave: the clean lines and the bytes of `to`
// they were converted into.
struct Result {
  size_t length;
  size_t lines;
  std::string converted;

  bool operator==(const Result&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Result& r) {
  return out << r.length << " bytes, " << r.lines << " lines: " << r.converted;
}

// The text in a heap allocation exactly as long, so that AddressSanitizer
// sees a read past it.
std::unique_ptr<char[]> exact_copy(const std::string& text) {
  std::unique_ptr<char[]> copy(new char[text.size()]);
  std::copy(text.begin(), text.end(), copy.get());
  return copy;
}

// The two passes of `way`: its scan, then its conversion of the lines.
Result two_passes(const Way& way, const std::string& text, LineEnd kind) {
  const std::unique_ptr<char[]> from = exact_copy(text);
  std::unique_ptr<char[]> to(new char[text.size()]);
  Result r;
  r.length =
      (kind == LineEnd::CR_LF ? way.clean_lines_cr_lf : way.clean_lines_lf)(
          from.get(), text.size(), &r.lines);
  way.convert_span(from.get(), to.get(), r.length, r.length, SIZE_MAX);
  r.converted.assign(to.get(), r.length);
  return r;
}

// The one pass of `way`, into an output of its own (the input left as it
// is) and in place: both must agree, and past the clean lines each byte of
// the output is left as it was or is the input's.
Result one_pass(const Way& way, const std::string& text, LineEnd kind) {
  const CleanLineConversion convert = kind == LineEnd::CR_LF
                                          ? way.convert_clean_lines_cr_lf
                                          : way.convert_clean_lines_lf;
  const std::unique_ptr<char[]> from = exact_copy(text);
  const std::unique_ptr<char[]> to = exact_copy(std::string(text.size(), '#'));
  Result r;
  r.length = convert(from.get(), text.size(), to.get(), &r.lines);
  r.converted.assign(to.get(), r.length);
  EXPECT_EQ(std::string(from.get(), text.size()), text) << way.name;
  for (size_t n = r.length; n < text.size(); ++n) {
    EXPECT_TRUE(to[n] == '#' || to[n] == text[n])
        << way.name << ": byte " << n << " past the clean lines is " << to[n];
  }

  const std::unique_ptr<char[]> in_place = exact_copy(text);
  Result same;
  same.length =
      convert(in_place.get(), text.size(), in_place.get(), &same.lines);
  same.converted.assign(in_place.get(), same.length);
  EXPECT_EQ(same, r) << way.name << " in place";
  EXPECT_EQ(
      std::string(in_place.get() + same.length, text.size() - same.length),
      text.substr(same.length))
      << way.name << " in place, past the clean lines";
  return r;
}

// About a kilobyte of lines in proper case, with no exception anywhere: a
// text that begins so may be taken by other means than one of capitals.
std::string proper_case_lines(LineEnd kind) {
  std::string lines;
  for (int i = 0; i < 36; ++i) {
    lines += std::string("Qqq Zz Aaaa") + (i % 3 == 0 ? " Ny Po 12" : "") +
             line_end(kind);
  }
  return lines;
}

class ConvertCleanLinesTest : public ::testing::TestWithParam<LineEnd> {
 protected:
  // Every way's one pass the same as its two passes and as the portable
  // way's two passes; and the same after lines in proper case.
  void expect_all_alike(const std::string& text) {
    const LineEnd kind = GetParam();
    for (const std::string& t : {text, proper_case_lines(kind) + text}) {
      const Result expected = two_passes(*ways().front(), t, kind);
      for (const Way* way : ways()) {
        if (!runs_on(*way, machine_features())) continue;
        ASSERT_EQ(two_passes(*way, t, kind), expected)
            << way->name << " scanning and converting: " << t;
        ASSERT_EQ(one_pass(*way, t, kind), expected)
            << way->name << " in one pass: " << t;
      }
    }
  }
};

// Clean lines of capital words that fill exactly `length` bytes, line ends
// included, where that can be done (lengths too short for a line are
// made up with empty lines).
std::string clean_lines_of(size_t length, LineEnd kind) {
  const std::string end = line_end(kind);
  std::string bytes;
  while (bytes.size() + end.size() <= length) {
    size_t data = std::min<size_t>(length - bytes.size() - end.size(), 30);
    const size_t left = length - bytes.size() - end.size() - data;
    if (left > 0 && left < end.size()) data -= end.size() - left;
    std::string line = std::string(data, 'Q').substr(0, data);
    for (size_t i = 3; i + 1 < line.size(); i += 4) line[i] = ' ';
    bytes += line + end;
  }
  return bytes;
}

// Lines that matter at an edge: lengths around the longest clean line, the
// bytes that make a line unclean, and the runs of capitals and the
// exceptions whose conversion looks past a stride.
std::vector<std::string> edge_lines() {
  std::vector<std::string> lines = {
      "",
      "A",
      "ABC ",
      "ABC   ",
      "AB\rCD",
      "AB\r",
      "AB\nCD",
      "AB\n",
      "AB\tCD",
      std::string("AB\0CD", 5),
      std::string("AB\x1a") + "CD",
      "\x1b\x7f\x80\xff",
      "NY",
      "XNY",
      "NYX",
      "PO BOX",
      "MC",
      "MCDONALD",
      "MCNY",
      "MCMCMCMC",
      "III",
      "IIIMC",
      "MCIII",
      "IIIIV",
      "AKAKAK AK",
  };
  for (const size_t length : {LONGEST_CLEAN_LINE - 1, LONGEST_CLEAN_LINE,
                              LONGEST_CLEAN_LINE + 1, LONGEST_CLEAN_LINE + 2}) {
    lines.push_back(std::string(length, 'A'));
    std::string words;
    while (words.size() < length) words += "MCIII NY ";
    words.resize(length);
    if (words.back() == ' ') words.back() = 'Z';
    lines.push_back(words);
  }
  std::string capitals;
  for (size_t i = 0; i < 200; ++i) capitals += static_cast<char>('A' + i % 26);
  lines.push_back(capitals);
  return lines;
}

// Each edge line after clean lines of every length over two strides, so
// that its start, its bytes and its end fall on every place of a stride;
// then clean lines that a run of capitals would reach into, and a last
// line without its end.
TEST_P(ConvertCleanLinesTest, EdgeLinesOnEveryPlaceOfAStride) {
  const LineEnd kind = GetParam();
  const std::string end = line_end(kind);
  for (const std::string& line : edge_lines()) {
    for (size_t lead = 0; lead <= 2 * STRIDE + 2; ++lead) {
      const std::string before = clean_lines_of(lead, kind);
      const std::string text =
          before + line + end + "NY MCDONALD III" + end + "AK" + end + "LAST";
      SCOPED_TRACE(std::to_string(before.size()) + " bytes before");
      ASSERT_NO_FATAL_FAILURE(expect_all_alike(text));
      // The text ends right after the line, and right inside its end.
      ASSERT_NO_FATAL_FAILURE(expect_all_alike(before + line + end));
      ASSERT_NO_FATAL_FAILURE(expect_all_alike(before + line + end.substr(1)));
      ASSERT_NO_FATAL_FAILURE(expect_all_alike(before + line + "\r"));
    }
  }
}

// Long lines one after another, so that a line's end is looked for far
// from where the stride before last found one: each line of the table as
// long as it says, after clean lines that shift it over two strides; a
// line one byte too long ends the clean lines wherever it comes.
TEST_P(ConvertCleanLinesTest, LongLinesInARow) {
  const LineEnd kind = GetParam();
  const std::string end = line_end(kind);
  const size_t longest = LONGEST_CLEAN_LINE;
  const std::vector<std::vector<size_t>> rows = {
      {longest, longest, longest},
      {longest, 0, longest, 1, longest},
      {longest - 1, longest, longest + 1, longest},
      {longest + 1, longest},
      {63, 64, longest, 65, longest - 63, longest},
  };
  for (const std::vector<size_t>& row : rows) {
    std::string lines;
    for (const size_t length : row) {
      std::string line;
      while (line.size() < length) line += "MCIII NY ";
      line.resize(length);
      if (!line.empty() && line.back() == ' ') line.back() = 'Q';
      lines += line + end;
    }
    for (size_t lead = 0; lead <= 2 * STRIDE + 2; ++lead) {
      const std::string text = clean_lines_of(lead, kind) + lines + "NY" + end;
      SCOPED_TRACE(std::to_string(lead) + " bytes before");
      ASSERT_NO_FATAL_FAILURE(expect_all_alike(text));
    }
  }
}

// Random texts of lines made of the bytes that matter, with now and then a
// byte that makes a line unclean or a line too long, cut anywhere.
TEST_P(ConvertCleanLinesTest, RandomTextsComeOutAlike) {
  const LineEnd kind = GetParam();
  const std::string end = line_end(kind);
  static const char LETTERS[] = "IIIMMCCNYPOAKRZ  aicm1,\x80\xff";
  static const char* const TROUBLE[] = {"\t", "\r", "\n", " ", "\x1a", "\r\n"};
  std::mt19937 random(31);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int lines = static_cast<int>(random() % 30) + 1;
    const int trouble = static_cast<int>(random() % 60) + 1;
    for (int i = 0; i < lines; ++i) {
      size_t length = random() % 70;
      if (random() % 8 == 0) length = LONGEST_CLEAN_LINE - 3 + random() % 6;
      std::string line;
      for (size_t j = 0; j < length; ++j) {
        line += LETTERS[random() % (sizeof LETTERS - 1)];
      }
      if (static_cast<int>(random() % trouble) == 0) {
        line.insert(random() % (line.size() + 1),
                    TROUBLE[random() % std::size(TROUBLE)]);
      }
      text += line + end;
    }
    text.resize(random() % (text.size() + 1));
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(expect_all_alike(text));
  }
}

INSTANTIATE_TEST_SUITE_P(BothLineEnds, ConvertCleanLinesTest,
                         ::testing::Values(LineEnd::CR_LF, LineEnd::LF),
                         [](const auto& info) {
                           return info.param == LineEnd::CR_LF ? "Dos" : "Unix";
                         });

}  // namespace
}  // namespace tirmo::cpu
