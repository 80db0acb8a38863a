// Test support: texts of lines of every shape the bulk path meets, as
// users' files have them, for the tests that hold moving records in bulk
// against reading and writing them one by one.
#ifndef TIRMO_BULK_RECORD_SHAPES_FOR_TEST_H_
#define TIRMO_BULK_RECORD_SHAPES_FOR_TEST_H_

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "letters/letter_set.h"

namespace tirmo::bulk {

// The shapes of lines.
enum class Shape {
  CLEAN,          // address lines as they are
  PADDED,         // blank-padded to 80 columns
  THREE_BLANKS,   // three blanks after every line
  TABS,           // words separated by TABs
  LONG,           // 600 to 1,400 bytes, split into records
  CONTROL_BYTES,  // a form feed, or an escaped control byte, in each
  LONE_CRS,       // a CR alone inside each line
  ESCAPES,        // NUL escapes of letters, of a NUL, of a CR and of an LF
  UTF8,           // names with accented letters in UTF-8
  NEAR_FULL,      // 499 bytes with a control byte: the bulk path stops
  MIXED,          // a fifth of the lines of the shapes above, the rest clean
};

inline const char* shape_name(Shape shape) {
  static const char* const NAMES[] = {
      "clean",    "padded",  "three blanks", "tabs",      "long", "controls",
      "lone CRs", "escapes", "utf-8",        "near full", "mixed"};
  return NAMES[static_cast<int>(shape)];
}

// Every shape, in order.
inline std::vector<Shape> every_shape() {
  std::vector<Shape> shapes;
  for (int s = 0; s <= static_cast<int>(Shape::MIXED); ++s) {
    shapes.push_back(static_cast<Shape>(s));
  }
  return shapes;
}

// One line of `shape` made from the address line `line` (no line end).
inline std::string shaped_line(Shape shape, const std::string& line,
                               std::mt19937& random) {
  switch (shape) {
    case Shape::CLEAN:
      return line;
    case Shape::PADDED:
      return line.size() < 80 ? line + std::string(80 - line.size(), ' ')
                              : line;
    case Shape::THREE_BLANKS:
      return line + "   ";
    case Shape::TABS: {
      std::string tabbed = line;
      for (char& c : tabbed) {
        if (c == ' ') c = '\t';
      }
      return tabbed;
    }
    case Shape::LONG: {
      const size_t length = 600 + random() % 801;
      std::string text;
      while (text.size() < length) text += line + ' ';
      text.resize(length);
      return text;
    }
    case Shape::CONTROL_BYTES:
      return random() % 2 ? line + "\f" : line + std::string("\0\x01", 2);
    case Shape::LONE_CRS:
      return line.substr(0, line.size() / 2) + "\r" +
             line.substr(line.size() / 2);
    case Shape::ESCAPES: {
      static const char* const ESCAPED[] = {"\0A", "\0\0", "\0\r", "\0\n",
                                            "\0\0\0\r"};
      static const size_t LENGTHS[] = {2, 2, 2, 2, 4};
      const size_t k = random() % std::size(ESCAPED);
      return line + std::string(ESCAPED[k], LENGTHS[k]) + "X";
    }
    case Shape::UTF8:
      return line + " M\xC3\x9CLLER \xC3\x89MILE";
    case Shape::NEAR_FULL: {
      std::string text = line + "\x02";
      while (text.size() < 499) text += 'Q';
      text.resize(499);
      return text;
    }
    case Shape::MIXED: {
      if (random() % 5 != 0) return line;
      const Shape other = static_cast<Shape>(
          1 + static_cast<int>(random() %
                               (static_cast<unsigned>(Shape::MIXED) - 1)));
      return shaped_line(other, line, random);
    }
  }
  return line;
}

// Names in the letters of `set` beyond ASCII, in its encoding (none for
// ascii): in UTF-8 Latin-1, Cyrillic and Greek ones, a final sigma, a mark
// inside a run and after A to Z, and capitals that lower to more bytes.
inline std::vector<std::string> set_words(letters::LetterSet set) {
  switch (set) {
    case letters::LetterSet::ASCII:
      break;
    case letters::LetterSet::CP437:
      return {"M\x9ALLER", "\x90MILE", "\x8E\x8FS",
              "\xA5O\xA4"
              "A"};
    case letters::LetterSet::CP1252:
      return {"GONZ\xC1LEZ", "\xC9MILE", "\x8AKODA", "\xD8RSTED"};
    case letters::LetterSet::UTF_8:
      return {
          "M\xC3\x9CLLER",
          "\xC3\x89MILE",
          "\xD0\x94\xD0\x9C\xD0\x98\xD0\xA2\xD0\xA0\xD0\x98\xD0\x99",
          "\xCE\xA3\xCE\xA9\xCE\x9A\xCE\xA1\xCE\x91\xCE\xA4\xCE\x97\xCE\xA3",
          "\xC8\xBA\xC8\xBA\xC8\xBA",
          std::string("A\xCC\x81") + "B",
          "\xC3\x89\xCC\x81T\xC3\x89"};
  }
  return {};
}

// Lines of `shape`, each ended by `eol`, of at least `length` bytes in all,
// made from address lines of none to five words (clean ones are at most
// 60 bytes long; with `set`'s words too, 80); the same text for the same
// arguments.
inline std::string shaped_lines(
    Shape shape, size_t length, const std::string& eol, uint32_t seed = 1,
    letters::LetterSet set = letters::DEFAULT_LETTER_SET) {
  std::vector<std::string> words = {"JOHN",      "SMITH",     "III", "MCDONALD",
                                    "PO BOX 12", "NEW YORK,", "NY",  "10001",
                                    "MAIN ST",   "O'BRIEN",   "DC",  "a",
                                    "MARY-ANN",  "IV"};
  for (const std::string& word : set_words(set)) words.push_back(word);
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < length) {
    std::string line;
    const int count = static_cast<int>(random() % 6);
    for (int w = 0; w < count; ++w) {
      if (w > 0) line += ' ';
      line += words[random() % words.size()];
    }
    text += shaped_line(shape, line, random) + eol;
  }
  return text;
}

}  // namespace tirmo::bulk

#endif  // TIRMO_BULK_RECORD_SHAPES_FOR_TEST_H_
