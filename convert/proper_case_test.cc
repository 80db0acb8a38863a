#include "convert/proper_case.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/proper_case_for_test.h"
#include "format/record_format.h"

namespace tirmo::convert {
namespace {

// A record holding `text` at `position` (1-based), blanks elsewhere.
std::string record_with(const std::string& text, int position = 1) {
  std::string record(format::RECORD_LENGTH, ' ');
  record.replace(position - 1, text.size(), text);
  return record;
}

std::string converted(std::string record) {
  convert_record(record.data());
  return record;
}

struct Case {
  const char* before;
  const char* after;
};

TEST(ConvertRecord, RulesAndTheirOrder) {
  const Case cases[] = {
      {"A", "A"},
      {"HELLO WORLD", "Hello World"},
      {"hello WORLD", "hello World"},
      {"SMITH JOHN", "Smith John"},
      {"NEW YORK, NY 10001", "New York, NY 10001"},
      {"NY,", "NY,"},
      {"NYC", "Nyc"},
      {"NYx", "NYx"},
      {"PO BOX 12", "PO Box 12"},
      {"RR 2", "RR 2"},
      {"CR 45", "CR 45"},
      {"LIVING IN OHIO", "Living IN Ohio"},
      {"OF JR", "Of Jr"},
      {"JOHN SMITH III", "John Smith III"},
      {"JOHN SMITH IV", "John Smith IV"},
      {"JOHN SMITH II", "John Smith II"},
      {"LOUIS XIV", "Louis Xiv"},
      {"VII VI", "Vii VI"},
      {"IIIX", "IIIX"},
      {"IIIRD", "IIIRd"},
      {"MCDONALD", "McDonald"},
      {"MC", "Mc"},
      {"MCA", "McA"},
      {"MCNY", "McNY"},  // a code right after Mc is a run of its own
      {"McDONALD", "McDonald"},
      {"O'BRIEN", "O'Brien"},
      {"SMITH-JONES", "Smith-Jones"},
      {"A1B2", "A1B2"},
      {"ABC123DEF", "Abc123Def"},
      {"John Smith", "John Smith"},
      {"JOHN\tSMITH", "John\tSmith"},  // a TAB byte ends a run like any other
      {"M\x9ALLER", "M\x9ALler"},      // bytes 128 to 255 split runs
      {"\xC9\xCDTEST\xCD\xBB", "\xC9\xCDTest\xCD\xBB"},
      {"X  NY", "X  NY"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(converted(record_with(c.before)), record_with(c.after))
        << "before: " << c.before;
  }
}

TEST(ConvertRecord, LastPositionsGetNoException) {
  const struct {
    const char* before;
    int position;
    const char* after;
  } cases[] = {
      {"III", 498, "III"},  // Roman three at 498 to 500 finishes the record
      {"NY", 498, "NY"},    // 498 is still early enough for the table
      {" NY", 498, " Ny"},  // a code at 499 and 500 is lowered
      {" MC", 498, " Mc"},  // lowered by the run rule, not the Mc rule
      {"  M", 498, "  M"}, {"X NY", 1, "X NY"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(converted(record_with(c.before, c.position)),
              record_with(c.after, c.position))
        << c.before << " at " << c.position;
  }
}

TEST(ConvertRecord, FiveHundredCapitals) {
  std::string record(format::RECORD_LENGTH, 'Q');
  std::string expected = "Q" + std::string(format::RECORD_LENGTH - 1, 'q');
  EXPECT_EQ(converted(record), expected);
}

TEST(ConvertRecord, OnlyCapitalsChangeAndOnlyToTheirSmallLetters) {
  // Every byte value in every place of a run: nothing but A to Z may move.
  std::string record(format::RECORD_LENGTH, ' ');
  for (int i = 0; i < format::RECORD_LENGTH; ++i) {
    record[i] = static_cast<char>((i * 7 + 3) % 256);
  }
  std::string after = converted(record);
  for (int i = 0; i < format::RECORD_LENGTH; ++i) {
    char b = record[i];
    char a = after[i];
    if (b >= 'A' && b <= 'Z') {
      EXPECT_TRUE(a == b || a == b + 32) << i;
    } else {
      EXPECT_EQ(a, b) << i;
    }
  }
}

TEST(ConvertRecord, KnownLengthGivesTheSameResult) {
  std::string record = record_with("MCDONALD OF NEW YORK, NY III");
  std::string by_length = record;
  convert_record(by_length.data(), 28);
  EXPECT_EQ(by_length, converted(record));
}

}  // namespace
}  // namespace tirmo::convert
