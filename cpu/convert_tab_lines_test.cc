// Every way's TAB lines that this machine runs, against the lines' records
// made plainly here and converted by the portable way: a way takes a whole
// number of them, with the same bytes taken and written, and, with room
// for all, all those of at most 64 bytes but near the end of its input. The
// lines put TABs at every position of a cell and of a stride, runs of data of
// every length up to several cells, TABs and blanks before line ends, and
// records of up to and past the longest a TAB line may have.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cpu/line_passes_for_test.h"
#include "cpu/way.h"
#include "format/line_end.h"
#include "format/record_format.h"

namespace tirmo::cpu {
namespace {

using format::LineEnd;

// `way`'s TAB lines of `text`.
PassResult convert(const Way& way, const std::string& text, LineEnd kind,
                   size_t room, size_t most) {
  return run_pass(kind == LineEnd::CR_LF ? way.convert_tab_lines_cr_lf
                                         : way.convert_tab_lines_lf,
                  text, room, most);
}

// The TAB lines at the start of `text` read plainly: each line's record,
// its TABs as blanks, up to its last non-blank, converted by `convert`,
// and its line end; after each, the bytes taken and written.
struct Lines {
  std::string written;
  std::vector<size_t> taken;
  std::vector<size_t> put;
  std::vector<size_t> lengths;  // of the lines, line ends included
};

Lines tab_lines(const std::string& text, LineEnd kind, SpanConversion convert) {
  const std::string end = kind == LineEnd::CR_LF ? "\r\n" : "\n";
  Lines lines;
  size_t at = 0;
  while (true) {
    const size_t line_end = text.find(end, at);
    if (line_end == std::string::npos) return lines;
    std::string record;
    for (size_t i = at; i < line_end; ++i) {
      const char c = text[i];
      if (c == '\t') {
        do {
          record += ' ';
        } while (record.size() % format::TAB_WIDTH != 0);
      } else if (static_cast<uint8_t>(c) < format::FIRST_DATA_BYTE) {
        return lines;
      } else {
        record += c;
      }
    }
    if (record.size() > LONGEST_CLEAN_LINE) return lines;
    record.erase(record.find_last_not_of(' ') + 1);
    std::string converted(record.size(), ' ');
    convert(record.data(), converted.data(), record.size(), record.size(),
            SIZE_MAX);
    lines.written += converted + end;
    lines.lengths.push_back(line_end + end.size() - at);
    at = line_end + end.size();
    lines.taken.push_back(at);
    lines.put.push_back(lines.written.size());
  }
}

// Texts of lines of fields of every length and TABs, some of them too long
// or with another control byte.
std::vector<std::string> texts(LineEnd kind) {
  const std::string end = kind == LineEnd::CR_LF ? "\r\n" : "\n";
  std::vector<std::string> all;
  std::mt19937 random(12);
  for (int shape = 0; shape < 48; ++shape) {
    std::string text;
    for (int i = 0; i < 150; ++i) {
      std::string line;
      const size_t fields = random() % (shape % 4 == 0 ? 3 : 12);
      const size_t longest = shape % 3 == 0 ? 30 : shape % 3 == 1 ? 9 : 70;
      for (size_t f = 0; f < fields; ++f) {
        const size_t data = random() % longest;
        for (size_t k = 0; k < data; ++k) {
          const char letters[] = "MCIINYAbx  ";
          line += letters[random() % (sizeof letters - 1)];
        }
        line += random() % 5 == 0 ? "\t\t" : "\t";
      }
      if (random() % 3 != 0) line += std::string(random() % 12, ' ');
      if (shape > 40 && random() % 20 == 0) line += '\f';
      text += line + end;
    }
    all.push_back(text);
  }
  // Records of 496 to 505 positions: 62 TABs, then data.
  std::string edges;
  for (size_t n = 0; n < 10; ++n) {
    edges += std::string(62, '\t') + std::string(n, 'Q') + end;
    edges += std::string(61, '\t') + std::string(1 + n, 'Q') + "\t" + end;
  }
  all.push_back(edges);
  // Lines whose pieces fill 64 bytes exactly, so that the next 64 begin at
  // the line end, or one byte before or after it.
  std::string windows;
  for (size_t n = 62; n <= 66; ++n) {
    windows += std::string(n, 'Q') + end;
    std::string fields;
    while (fields.size() + 8 <= n) fields += "MCIIxNY\t";
    windows += fields + std::string(n - fields.size(), 'I') + end;
    windows += "NY\t" + std::string(n, 'Q') + end;
  }
  all.push_back(windows + windows);
  return all;
}

TEST(TabLines, EveryWayTakesTheLinesAsTheirRecordsAreWritten) {
  const Way& portable = *ways().front();
  for (const LineEnd kind : {LineEnd::CR_LF, LineEnd::LF}) {
    for (const std::string& text : texts(kind)) {
      const Lines want = tab_lines(text, kind, portable.convert_span);
      const size_t all = want.put.size();
      // The lines a way takes all of: up to the first longer than a stride.
      size_t short_ones = 0;
      while (short_ones < all && want.lengths[short_ones] <= STRIDE) {
        ++short_ones;
      }
      for (const Way* way : ways()) {
        if (!runs_on(*way, machine_features())) continue;
        for (const size_t room :
             {8 * text.size(), all == 0 ? 0 : want.put.back() / 2,
              size_t{130}}) {
          for (const size_t most : {SIZE_MAX, all / 3}) {
            const PassResult r = convert(*way, text, kind, room, most);
            const size_t n = r.lines.lines;
            ASSERT_LE(n, std::min(all, most)) << way->name;
            const size_t expected_put = n == 0 ? 0 : want.put[n - 1];
            ASSERT_LE(expected_put, room) << way->name;
            EXPECT_EQ(r.lines.taken, n == 0 ? 0 : want.taken[n - 1])
                << way->name;
            ASSERT_EQ(r.lines.put, expected_put) << way->name;
            EXPECT_EQ(r.written, want.written.substr(0, expected_put))
                << way->name;
            // With room for all, it stops only near the end of its input.
            if (room == 8 * text.size() && most == SIZE_MAX && short_ones > 0) {
              EXPECT_GE(r.lines.taken + 2 * STRIDE, want.taken[short_ones - 1])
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
