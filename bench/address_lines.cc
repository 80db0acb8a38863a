// A fixed-seed generator of address lines, close to bench/make_addresses.py.
#include "bench/address_lines.h"

#include <random>

namespace tirmo::bench {
namespace {

const char* const WORDS[] = {
    "JOHN",        "MARY",       "SMITH",    "JONES",     "MCDONALD",
    "MCKAY",       "ANN",        "LEE",      "KIM",       "ROY",
    "SUE",         "TED",        "AL",       "BO",        "III",
    "IV",          "II",         "JR",       "SR",        "DR",
    "MR",          "MRS",        "MS",       "PO",        "BOX",
    "RR",          "CR",         "APT",      "STE",       "UNIT",
    "FL",          "MAIN",       "OAK",      "ELM",       "PINE",
    "1ST",         "2ND",        "3RD",      "PARK",      "LAKE",
    "HILL",        "MILL",       "ST",       "AVE",       "RD",
    "LN",          "DR",         "CT",       "NY",        "CA",
    "TX",          "IL",         "PA",       "OH",        "NJ",
    "MA",          "WA",         "VA",       "DC",        "NEW",
    "YORK",        "ERIE",       "RENO",     "ELY",       "AMES",
    "TROY",        "N",          "S",        "E",         "W",
    "NE",          "SW",         "STREET",   "AVENUE",    "BOULEVARD",
    "SPRINGFIELD", "WASHINGTON", "WILLIAMS", "ANDERSON",  "JOHNSON",
    "MARTINEZ",    "ELIZABETH",  "HARRISON", "CHARLOTTE", "MONTGOMERY",
    "CHRISTOPHER",
};

}  // namespace

std::vector<std::string> address_lines(int count) {
  std::mt19937 random(4);
  std::uniform_int_distribution<int> word_count(3, 8);
  std::uniform_int_distribution<size_t> word(0, std::size(WORDS) - 1);
  std::uniform_int_distribution<int> number(1, 9999);
  std::vector<std::string> lines;
  lines.reserve(count);
  for (int i = 0; i < count; ++i) {
    int n = word_count(random);
    int number_at = random() % 2 == 0 ? static_cast<int>(random() % n) : -1;
    std::string line;
    for (int w = 0; w < n; ++w) {
      if (w > 0) line += ' ';
      line += w == number_at ? std::to_string(number(random))
                             : std::string(WORDS[word(random)]);
    }
    lines.push_back(line);
  }
  return lines;
}

std::string as_record_file(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

const char* shape_name(LineShape shape) {
  switch (shape) {
    case LineShape::CLEAN:
      return "clean";
    case LineShape::PROPER_CASE:
      return "proper_case";
    case LineShape::PADDED:
      return "padded_to_80";
    case LineShape::THREE_BLANKS:
      return "three_blanks";
    case LineShape::TABS:
      return "tabs";
    case LineShape::LONG:
      return "long_lines";
    case LineShape::CONTROL_BYTES:
      return "control_bytes";
  }
  return "?";
}

namespace {

// `line` as `shape` makes it; `i` is its number, `random` the text's.
std::string shaped(LineShape shape, std::string line, int i,
                   std::mt19937& random) {
  switch (shape) {
    case LineShape::CLEAN:
      return line;
    case LineShape::PROPER_CASE: {
      bool after_letter = false;
      for (char& c : line) {
        const bool letter = c >= 'A' && c <= 'Z';
        if (letter && after_letter) c = static_cast<char>(c + 32);
        after_letter = letter;
      }
      return line;
    }
    case LineShape::PADDED:
      return line.size() < 80 ? line + std::string(80 - line.size(), ' ')
                              : line;
    case LineShape::THREE_BLANKS:
      return line + "   ";
    case LineShape::TABS:
      for (char& c : line) {
        if (c == ' ') c = '\t';
      }
      return line;
    case LineShape::LONG: {
      std::uniform_int_distribution<size_t> length(600, 1400);
      const size_t n = length(random);
      std::string text;
      while (text.size() < n) text += line + ' ';
      text.resize(n);
      return text;
    }
    case LineShape::CONTROL_BYTES:
      return i % 2 == 0 ? line + "\f" : line + std::string("\0\x01", 2);
  }
  return line;
}

}  // namespace

std::string shaped_text(LineShape shape, size_t bytes, bool lf, int distinct) {
  std::mt19937 random(5);
  const std::vector<std::string> lines = address_lines(distinct);
  const char* end = lf ? "\n" : "\r\n";
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    text +=
        shaped(shape, lines[static_cast<size_t>(i) % lines.size()], i, random) +
        end;
  }
  return text;
}

}  // namespace tirmo::bench
