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

}  // namespace tirmo::bench
