// Every way's plain lines that this machine runs, against the portable
// way's, which finds them a byte at a time: a way takes a whole number of
// the lines the portable way takes, with the same bytes taken and written,
// and, with room for all, all but those near the end of its input. The
// lines put runs of trailing blanks and line ends on every edge of a
// stride.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cpu/line_passes_for_test.h"
#include "cpu/way.h"
#include "format/line_end.h"

namespace tirmo::cpu {
namespace {

using format::LineEnd;

// `way`'s plain lines of `text`.
PassResult convert(const Way& way, const std::string& text, LineEnd kind,
                   size_t room, size_t most) {
  return run_pass(kind == LineEnd::CR_LF ? way.convert_plain_lines_cr_lf
                                         : way.convert_plain_lines_lf,
                  text, room, most);
}

// The offsets in `text` after each of its first `lines` lines, ended by
// LF, and the same in `written`.
std::vector<size_t> line_ends(const std::string& text, size_t lines) {
  std::vector<size_t> ends;
  for (size_t i = 0; i < text.size() && ends.size() < lines; ++i) {
    if (text[i] == '\n') ends.push_back(i + 1);
  }
  return ends;
}

// Texts whose lines end on every byte of a stride, after runs of blanks of
// every length up to a few strides, among lines that are not plain.
std::vector<std::string> texts(LineEnd kind) {
  const std::string end = kind == LineEnd::CR_LF ? "\r\n" : "\n";
  std::vector<std::string> all;
  std::mt19937 random(11);
  for (int shape = 0; shape < 40; ++shape) {
    std::string text;
    for (int i = 0; i < 120; ++i) {
      const size_t data = random() % (shape % 4 == 0 ? 5 : 90);
      std::string line;
      for (size_t k = 0; k < data; ++k) {
        const char letters[] = "MCIINYAbx  ";
        line += letters[random() % (sizeof letters - 1)];
      }
      line += std::string(random() % (shape % 3 == 0 ? 200 : 70), ' ');
      if (shape > 30 && random() % 25 == 0) line += "\t";
      if (shape > 35 && random() % 30 == 0) line += std::string(420, 'Q');
      if (line.size() > LONGEST_CLEAN_LINE && shape < 30) {
        line.resize(LONGEST_CLEAN_LINE);
      }
      text += line + end;
    }
    all.push_back(text);
  }
  all.push_back(std::string(64, ' ') + end + std::string(63, ' ') + end +
                std::string(65, ' ') + "A" + std::string(127, ' ') + end +
                std::string(400, 'x') + end);
  return all;
}

TEST(PlainLines, EveryWayTakesThePortableWaysLines) {
  const Way& portable = *ways().front();
  for (const LineEnd kind : {LineEnd::CR_LF, LineEnd::LF}) {
    for (const std::string& text : texts(kind)) {
      const PassResult want =
          convert(portable, text, kind, text.size(), SIZE_MAX);
      const std::vector<size_t> taken = line_ends(text, want.lines.lines);
      const std::vector<size_t> put = line_ends(want.written, want.lines.lines);
      for (const Way* way : ways()) {
        if (!runs_on(*way, machine_features())) continue;
        for (const size_t room :
             {text.size(), want.lines.put / 2, size_t{70}}) {
          for (const size_t most : {SIZE_MAX, want.lines.lines / 3}) {
            const PassResult r = convert(*way, text, kind, room, most);
            const size_t n = r.lines.lines;
            ASSERT_LE(n, std::min(want.lines.lines, most)) << way->name;
            const size_t expected_put = n == 0 ? 0 : put[n - 1];
            ASSERT_LE(expected_put, room) << way->name;
            EXPECT_EQ(r.lines.taken, n == 0 ? 0 : taken[n - 1]) << way->name;
            ASSERT_EQ(r.lines.put, expected_put) << way->name;
            EXPECT_EQ(r.written, want.written.substr(0, expected_put))
                << way->name;
            // With room for all, it stops only near the end of its input.
            if (room == text.size() && most == SIZE_MAX) {
              EXPECT_GE(r.lines.taken + 3 * STRIDE + LONGEST_CLEAN_LINE,
                        want.lines.taken)
                  << way->name;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace tirmo::cpu
