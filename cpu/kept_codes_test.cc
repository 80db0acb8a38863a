// The codes left in capitals, held against the 64 written out here: the
// lookup and every way's conversion keep exactly those pairs of capitals,
// and lower the second capital of every other pair.
#include "cpu/kept_codes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cpu/way.h"

namespace tirmo::cpu {
namespace {

// The 59 postal codes of the US states, DC and the territories, then PO,
// II, IV, RR and CR.
const std::set<std::string> CODES = [] {
  std::istringstream words(
      "AK AL AR AS AZ CA CO CT DC DE FL FM GA GU HI IA ID IL IN KS KY LA MA "
      "MD ME MH MI MN MO MP MS MT NC ND NE NH NJ NM NV NY OH OK OR PA PR PW "
      "RI SC SD TN TX UT VA VI VT WA WI WV WY PO II IV RR CR");
  std::set<std::string> codes;
  for (std::string code; words >> code;) codes.insert(code);
  return codes;
}();

// Every pair of capitals AA to ZZ.
std::vector<std::string> every_pair() {
  std::vector<std::string> pairs;
  for (char first = 'A'; first <= 'Z'; ++first) {
    for (char second = 'A'; second <= 'Z'; ++second) {
      pairs.push_back({first, second});
    }
  }
  return pairs;
}

// What a two-capital run becomes: itself when it is a code, else its
// first capital and the second lowered.
std::string converted_pair(const std::string& pair) {
  if (CODES.count(pair) != 0) return pair;
  return {pair[0], static_cast<char>(pair[1] + LOWERING_SHIFT)};
}

TEST(KeepUpperCodes, TableHasItsSixtyFourEntries) {
  ASSERT_EQ(CODES.size(), 64u);
  const std::set<std::string> table(std::begin(KEEP_UPPER_CODES),
                                    std::end(KEEP_UPPER_CODES));
  EXPECT_EQ(table, CODES);
  EXPECT_EQ(KEEP_UPPER_CODE_COUNT, 64);
}

TEST(KeepUpperCodes, TheLookupFindsTheCodesAndNoOtherPair) {
  for (const std::string& pair : every_pair()) {
    EXPECT_EQ(is_keep_upper_code(pair[0], pair[1]), CODES.count(pair) != 0)
        << pair;
  }
  // Nothing but two capitals is a code, whatever byte stands beside a
  // capital.
  for (const char other : {'\0', '@', '[', '`', 'a', 'i', 'n', 'y', '{', '1',
                           static_cast<char>(0xC1), static_cast<char>(0xFF)}) {
    for (char capital = 'A'; capital <= 'Z'; ++capital) {
      EXPECT_FALSE(is_keep_upper_code(other, capital)) << +other << capital;
      EXPECT_FALSE(is_keep_upper_code(capital, other)) << capital << +other;
    }
  }
  EXPECT_FALSE(is_keep_upper_code('n', 'y'));
}

// Every pair as a run of its own, 26 to a line, through each way's
// conversion of a span and of clean lines.
TEST(KeepUpperCodes, EveryWayKeepsTheCodesAndLowersTheRest) {
  std::string text, expected;
  int on_line = 0;
  for (const std::string& pair : every_pair()) {
    text += pair;
    expected += converted_pair(pair);
    const std::string gap = ++on_line % 26 == 0 ? "\r\n" : " ";
    text += gap;
    expected += gap;
  }
  for (const Way* way : ways()) {
    if (!runs_on(*way, machine_features())) continue;
    SCOPED_TRACE(way->name);
    std::string span = text;
    way->convert_span(span.data(), span.data(), span.size(), span.size(),
                      SIZE_MAX);
    EXPECT_EQ(span, expected);
    std::string lines(text.size(), '\0');
    size_t count = 0;
    EXPECT_EQ(way->convert_clean_lines_cr_lf(text.data(), text.size(),
                                             lines.data(), &count),
              text.size());
    EXPECT_EQ(count, 26u);
    EXPECT_EQ(lines, expected);
  }
}

}  // namespace
}  // namespace tirmo::cpu
