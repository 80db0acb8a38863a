#include "letters/unicode_letters.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "letters/letter_class.h"

namespace tirmo::letters {
namespace {

TEST(UnicodeLetters, KnownCodePoints) {
  const struct {
    char32_t code_point;
    LetterClass letter_class;
    char32_t lowered;
  } cases[] = {
      {U'A', LetterClass::CAPITAL, U'a'},
      {U'a', LetterClass::SMALL, U'a'},
      {U'1', LetterClass::NEITHER, U'1'},
      {U' ', LetterClass::NEITHER, U' '},
      {0x00C9, LetterClass::CAPITAL, 0x00E9},    // É
      {0x00D7, LetterClass::NEITHER, 0x00D7},    // multiplication sign
      {0x00DF, LetterClass::SMALL, 0x00DF},      // ß
      {0x0130, LetterClass::CAPITAL, U'i'},      // İ, one byte shorter
      {0x0131, LetterClass::SMALL, 0x0131},      // dotless i
      {0x01C4, LetterClass::CAPITAL, 0x01C6},    // Ǆ
      {0x01C5, LetterClass::CAPITAL, 0x01C6},    // ǅ, Lt
      {0x01C8, LetterClass::CAPITAL, 0x01C9},    // ǈ, Lt
      {0x023A, LetterClass::CAPITAL, 0x2C65},    // Ⱥ, one byte longer
      {0x02B0, LetterClass::NEITHER, 0x02B0},    // modifier h, Lm
      {0x0301, LetterClass::MARK, 0x0301},       // combining acute, Mn
      {0x0903, LetterClass::MARK, 0x0903},       // Devanagari visarga, Mc
      {0x20DD, LetterClass::MARK, 0x20DD},       // enclosing circle, Me
      {0x03A3, LetterClass::CAPITAL, 0x03C3},    // Σ
      {0x03C2, LetterClass::SMALL, 0x03C2},      // ς
      {0x0416, LetterClass::CAPITAL, 0x0436},    // Ж
      {0x1E9E, LetterClass::CAPITAL, 0x00DF},    // ẞ
      {0x2126, LetterClass::CAPITAL, 0x03C9},    // ohm sign
      {0x212A, LetterClass::CAPITAL, U'k'},      // Kelvin sign
      {0x2160, LetterClass::NEITHER, 0x2160},    // Roman numeral one, Nl
      {0x6771, LetterClass::NEITHER, 0x6771},    // 東, Lo
      {0xD800, LetterClass::NEITHER, 0xD800},    // a surrogate
      {0xFEFF, LetterClass::NEITHER, 0xFEFF},    // byte-order mark, Cf
      {0x10400, LetterClass::CAPITAL, 0x10428},  // Deseret long I
      {0x1D400, LetterClass::CAPITAL, 0x1D400},  // bold A, no small letter
      {0x1E900, LetterClass::CAPITAL, 0x1E922},  // Adlam alif
      {0x1F600, LetterClass::NEITHER, 0x1F600},  // an emoji
      {0xE0100, LetterClass::MARK, 0xE0100},     // variation selector 17
      {0x10FFFF, LetterClass::NEITHER, 0x10FFFF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unicode_letter_class(c.code_point), c.letter_class)
        << std::hex << static_cast<unsigned>(c.code_point);
    EXPECT_EQ(unicode_lowered(c.code_point), c.lowered)
        << std::hex << static_cast<unsigned>(c.code_point);
  }
  EXPECT_EQ(std::string(UNICODE_VERSION), "15.0.0");
}

// The version named in the first line of the data's DerivedAge.txt.
std::string data_version(const std::string& dir) {
  std::ifstream in(dir + "/DerivedAge.txt");
  std::string line;
  std::getline(in, line);
  const std::string prefix = "# DerivedAge-";
  if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 4) return "";
  return line.substr(prefix.size(), line.size() - prefix.size() - 4);
}

// Every code point against the data the tables were made from, where it is
// installed and of the tables' version.
TEST(UnicodeLetters, EveryCodePointAsTheDataSays) {
  const std::string dir = TIRMO_UNICODE_DATA_DIR;
  std::ifstream in(dir + "/UnicodeData.txt");
  if (!in || data_version(dir) != UNICODE_VERSION) {
    GTEST_SKIP() << "no Unicode " << UNICODE_VERSION << " data in " << dir;
  }
  std::vector<LetterClass> classes(CODE_POINT_LIMIT, LetterClass::NEITHER);
  std::vector<char32_t> lowered(CODE_POINT_LIMIT);
  for (char32_t c = 0; c < CODE_POINT_LIMIT; ++c) lowered[c] = c;
  std::string line;
  char32_t range_first = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string field; std::getline(fields, field, ';');) {
      f.push_back(field);
    }
    f.resize(15);
    const auto code = static_cast<char32_t>(std::stoul(f[0], nullptr, 16));
    const std::string& category = f[2];
    if (f[1].find(", First>") != std::string::npos) {
      range_first = code;
      continue;
    }
    const char32_t first =
        f[1].find(", Last>") != std::string::npos ? range_first : code;
    LetterClass kind = LetterClass::NEITHER;
    if (category == "Lu" || category == "Lt") kind = LetterClass::CAPITAL;
    if (category == "Ll") kind = LetterClass::SMALL;
    if (category[0] == 'M') kind = LetterClass::MARK;
    for (char32_t c = first; c <= code; ++c) {
      classes[c] = kind;
      if (kind == LetterClass::CAPITAL && !f[13].empty()) {
        lowered[c] = static_cast<char32_t>(std::stoul(f[13], nullptr, 16));
      }
    }
  }
  int wrong = 0;
  for (char32_t c = 0; c < CODE_POINT_LIMIT && wrong < 10; ++c) {
    if (unicode_letter_class(c) != classes[c] ||
        unicode_lowered(c) != lowered[c]) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
      ++wrong;
    }
  }
}

}  // namespace
}  // namespace tirmo::letters
