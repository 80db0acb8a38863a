// Record starts found by line ends: each one found is where the one-by-one
// reading begins a record, and the NUL escapes and lone CRs that look like
// line ends are passed over.
#include "bulk/record_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "convert/records_for_test.h"

namespace tirmo::bulk {
namespace {

using format::LineEnd;

TEST(RecordStartTest, AfterTheLineEndsThatAreNotEscaped) {
  const struct {
    const char* what;
    std::string text;
    LineEnd kind;
    size_t at;
    size_t start;
  } cases[] = {
      {"after an LF", "AB\nCD\n", LineEnd::LF, 1, 3},
      {"at the place itself", "AB\nCD\n", LineEnd::LF, 3, 3},
      {"the next one", "AB\nCD\n", LineEnd::LF, 4, 6},
      {"an escaped LF", std::string("A\0\nB\nC", 6), LineEnd::LF, 1, 5},
      {"an escaped NUL before the LF", std::string("A\0\0\nB", 5), LineEnd::LF,
       1, 4},
      {"a CR LF with LF ends", "AB\r\nC", LineEnd::LF, 1, 4},
      {"after a CR LF", "AB\r\nCD\r\n", LineEnd::CR_LF, 1, 4},
      {"an LF alone with CR LF ends", "AB\nCD\r\nE", LineEnd::CR_LF, 1, 7},
      {"a lone CR with CR LF ends", "AB\rCD\r\nE", LineEnd::CR_LF, 1, 7},
      {"an escaped CR", std::string("A\0\r\nB\r\nC", 8), LineEnd::CR_LF, 1, 7},
      {"three NULs before the CR", std::string("A\0\0\0\r\nB\r\n", 9),
       LineEnd::CR_LF, 1, 9},
      {"none", "ABCDEF", LineEnd::LF, 1, 6},
      {"an LF at the start", "\nAB\n", LineEnd::LF, 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(next_record_start(c.text.data(), 0, c.at, c.text.size(), c.kind),
              c.start)
        << c.what;
  }
}

// On texts of every unusual byte, each start found from any place on is
// one where the one-by-one reading begins a record.
TEST(RecordStartTest, EveryStartFoundIsWhereAReadBeginsARecord) {
  static const char BYTES[] = {'A', 'b', ' ', '\r', '\n', '\t', '\0', '\f'};
  std::mt19937 random(3);
  for (int round = 0; round < 400; ++round) {
    const LineEnd kind = round % 2 ? LineEnd::LF : LineEnd::CR_LF;
    std::string text;
    const size_t length = 1 + random() % 1500;
    while (text.size() < length) {
      // Now and then a long run of data, so that records fill up.
      if (random() % 40 == 0) text += std::string(random() % 600, 'Q');
      text += BYTES[random() % std::size(BYTES)];
    }
    const convert::RecordByRecord model =
        convert::records_one_by_one(text, kind);
    std::set<size_t> starts(model.taken.begin(), model.taken.end());
    const size_t last = model.taken.empty() ? 0 : model.taken.back();
    for (size_t at = 1; at <= text.size(); ++at) {
      const size_t start =
          next_record_start(text.data(), 0, at, text.size(), kind);
      ASSERT_GE(start, at);
      ASSERT_LE(start, text.size());
      if (start < last) {
        EXPECT_EQ(starts.count(start), 1u)
            << testing::PrintToString(text) << " from " << at;
      }
    }
  }
}

}  // namespace
}  // namespace tirmo::bulk
