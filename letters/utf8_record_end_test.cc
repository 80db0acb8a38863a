#include "letters/utf8_record_end.h"

#include <gtest/gtest.h>

#include <string>

#include "format/record_format.h"

namespace tirmo::letters {
namespace {

constexpr size_t RECORD = format::RECORD_LENGTH;

// A line of ASCII with `middle` placed so that its first byte is at the
// 1-based position `position`, and more ASCII after it.
std::string line_with(const std::string& middle, size_t position,
                      size_t length = RECORD + 20) {
  std::string line(length, 'x');
  line.replace(position - 1, middle.size(), middle);
  return line;
}

TEST(Utf8RecordEnd, SequencesOnTheLastByte) {
  const struct {
    const char* sequence;
    size_t position;  // of its first byte
    size_t length;    // of the record
  } cases[] = {
      {"\xC3\xA9", 499, 500},  // ends on byte 500
      {"\xC3\xA9", 500, 499},  // 2 bytes across
      {"\xE2\x82\xAC", 498, 500},
      {"\xE2\x82\xAC", 499, 498},  // 3 bytes across, 2 of them beyond
      {"\xE2\x82\xAC", 500, 499},
      {"\xF0\x9F\x98\x80", 497, 500},
      {"\xF0\x9F\x98\x80", 498, 497},  // 4 bytes across
      {"\xF0\x9F\x98\x80", 499, 498},
      {"\xF0\x9F\x98\x80", 500, 499},
      {"\xF0\x9F\x98\x80", 501, 500},  // begins the next record as it is
      // Broken or ill-formed across the edge: bytes of their own, cut.
      {"\xC3\x41", 500, 500},
      {"\xE2\x82\x41", 499, 500},
      {"\xED\xA0\x80", 499, 500},  // a surrogate encoded
      {"\xE0\x80\x80", 500, 500},  // overlong
      {"\xC0\x80", 500, 500},
      {"\xA9\xA9\xA9", 499, 500},  // continuation bytes alone
  };
  for (const auto& c : cases) {
    const std::string line = line_with(c.sequence, c.position);
    EXPECT_EQ(utf8_record_length(line.data(), line.size()), c.length)
        << testing::PrintToString(c.sequence) << " at " << c.position;
  }
}

TEST(Utf8RecordEnd, ShortLinesAndTheBytesAtHand) {
  const std::string whole = line_with("\xE2\x82\xAC", 500);
  // A line of a record or less is one record.
  EXPECT_EQ(utf8_record_length(whole.data(), 0), 0u);
  EXPECT_EQ(utf8_record_length(whole.data(), 499), 499u);
  EXPECT_EQ(utf8_record_length(whole.data(), RECORD), RECORD);
  // The sequence goes beyond only when its bytes are there: cut short by
  // the line's end it is two bytes of their own, and the record is full.
  EXPECT_EQ(utf8_record_length(whole.data(), RECORD + 1), RECORD);
  EXPECT_EQ(utf8_record_length(whole.data(), RECORD + 2), 499u);
  const std::string two = line_with("\xC3\xA9", 500);
  EXPECT_EQ(utf8_record_length(two.data(), RECORD + 1), 499u);
}

}  // namespace
}  // namespace tirmo::letters
