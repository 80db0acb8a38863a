// Fixed-seed lists of names beyond ASCII, written in UTF-8 here and
// encoded for the code pages.
#include "bench/letter_lines.h"

#include <random>
#include <string>
#include <vector>

#include "bench/address_lines.h"
#include "letters/letter_set.h"
#include "letters/utf8_sequence.h"

namespace tirmo::bench {
namespace {

// Each word has an accented capital; all are in ISO 8859-1 but Š and Ž,
// which code page 1252 has.
const char* const EUROPEAN_WORDS[] = {
    "MÜLLER",   "GONZÁLEZ",  "ÉMILE",    "JOSÉ",     "FRANÇOIS",   "BJÖRK",
    "NÚÑEZ",    "CÔTÉ",      "GRÜNWALD", "STRÖM",    "JÜRGEN",     "ÅSTRÖM",
    "SØRENSEN", "PÉREZ",     "LÓPEZ",    "SÁNCHEZ",  "ŠIMEK",      "ŽIVKOVIĆ",
    "HÄKKINEN", "ÖSTERGÅRD", "GARCÍA",   "MARTÍNEZ", "JIMÉNEZ",    "RAMÍREZ",
    "MÉNDEZ",   "DÍAZ",      "STRASSE",  "BÄCKER",   "DÜSSELDORF", "MÜNCHEN",
    "ZÜRICH",   "GENÈVE",    "CRÊTE",    "ÎLE",      "RUÉ",        "ÇA",
};

// Each word has one of code page 437's accented capitals: Ç Ä Å É Æ Ö Ü Ñ.
const char* const CP437_WORDS[] = {
    "MÜLLER",  "ÉMILE",  "BJÖRK",    "NÜÑEZ",    "GRÜNWALD", "STRÖM",
    "JÜRGEN",  "ÅSTRÖM", "ÆBELTOFT", "FRANÇOIS", "HÄKKINEN", "BÄCKER",
    "MÜNCHEN", "ZÜRICH", "ÉCOLE",    "ÇELIK",    "ÖZTÜRK",   "PEÑA",
};

const char* const CYRILLIC_WORDS[] = {
    "ИВАНОВ",    "ПЕТРОВ",    "СИДОРОВ",     "ДМИТРИЙ",      "АЛЕКСАНДР",
    "ЕКАТЕРИНА", "МОСКВА",    "УЛИЦА",       "ПРОСПЕКТ",     "ДОМ",
    "КВ",        "ПЕТЕРБУРГ", "НОВОСИБИРСК", "ЛЕНИНА",       "ГАГАРИНА",
    "ПУШКИНА",   "СЕРГЕЕВИЧ", "НИКОЛАЕВНА",  "ОЛЬГА",        "ТАТЬЯНА",
    "ЮРИЙ",      "ЁЛКИН",     "КАЗАНЬ",      "ЕКАТЕРИНБУРГ", "СМИРНОВА",
    "КУЗНЕЦОВ",  "ПОПОВ",     "ВАСИЛЬЕВ",    "МИХАЙЛОВ",     "ФЁДОРОВ",
};

// `utf8` in code page 437 or 1252: each character one byte, those the page
// lacks as "?".
std::string encoded(const std::string& utf8, letters::LetterSet set) {
  if (set != letters::LetterSet::CP437 && set != letters::LetterSet::CP1252) {
    return utf8;
  }
  struct Byte {
    char32_t code_point;
    char cp437;
    char cp1252;
  };
  static const Byte BYTES[] = {
      {0xC7, '\x80', '\xC7'}, {0xC4, '\x8E', '\xC4'}, {0xC5, '\x8F', '\xC5'},
      {0xC9, '\x90', '\xC9'}, {0xC6, '\x92', '\xC6'}, {0xD6, '\x99', '\xD6'},
      {0xDC, '\x9A', '\xDC'}, {0xD1, '\xA5', '\xD1'}, {0x160, '?', '\x8A'},
      {0x17D, '?', '\x8E'},
  };
  std::string out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  for (size_t at = 0; at < utf8.size();) {
    int length = letters::utf8_sequence_length(bytes + at, utf8.size() - at);
    if (length == 0) length = 1;
    const char32_t c = letters::utf8_decode(bytes + at, length);
    char byte = c < 0x80 ? static_cast<char>(c) : '?';
    for (const Byte& b : BYTES) {
      if (b.code_point == c) {
        byte = set == letters::LetterSet::CP437 ? b.cp437 : b.cp1252;
      }
    }
    if (set == letters::LetterSet::CP1252 && c >= 0xC0 && c <= 0xFF) {
      byte = static_cast<char>(c);
    }
    out += byte;
    at += static_cast<size_t>(length);
  }
  return out;
}

template <size_t N>
std::string words_line(const char* const (&words)[N], std::mt19937* random,
                       bool with_number) {
  std::uniform_int_distribution<int> word_count(3, 8);
  std::uniform_int_distribution<size_t> word(0, N - 1);
  const int n = word_count(*random);
  const int number_at = with_number ? static_cast<int>((*random)() % n) : -1;
  std::string line;
  for (int w = 0; w < n; ++w) {
    if (w > 0) line += ' ';
    line += w == number_at ? std::to_string((*random)() % 9999 + 1)
                           : std::string(words[word(*random)]);
  }
  return line;
}

}  // namespace

std::vector<std::string> letter_lines(LetterList list, letters::LetterSet set,
                                      int count) {
  std::vector<std::string> lines = address_lines(count);
  if (list == LetterList::ADDRESSES) return lines;
  std::mt19937 random(5);
  for (int i = 0; i < count; ++i) {
    if (list == LetterList::CYRILLIC) {
      lines[i] = words_line(CYRILLIC_WORDS, &random, random() % 2 == 0);
    } else if (i % 3 == 0) {
      lines[i] = set == letters::LetterSet::CP437
                     ? words_line(CP437_WORDS, &random, false)
                     : words_line(EUROPEAN_WORDS, &random, false);
      lines[i] = encoded(lines[i], set);
    }
  }
  return lines;
}

}  // namespace tirmo::bench
