// Proper case in UTF-8 through the ASCII conversion in place: the capitals
// beyond ASCII, and the marks inside runs, are replaced by stand-ins
// (convert/stand_in_text.h) and kept aside with their lowerings, found from
// the table of two-byte letters where they have two bytes; once the ASCII
// conversion has decided them, each is given back, lowered where its
// stand-in was. Text of ASCII alone needs nothing else. A mark right after
// a capital A to Z, where the exceptions' byte rules and the marks'
// transparency meet, sends the record through the rules one character at a
// time instead.
#include "convert/utf8_case.h"

#include <string.h>  // memrchr

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "convert/proper_case.h"
#include "convert/records.h"
#include "convert/stand_in_text.h"
#include "convert/utf8_pair_blocks.h"
#include "convert/utf8_pair_blocks_avx512.h"
#include "convert/utf8_pair_pieces.h"
#include "cpu/features.h"
#include "cpu/kept_codes.h"
#include "cpu/way.h"
#include "format/record_format.h"
#include "letters/letter_class.h"
#include "letters/unicode_letters.h"
#include "letters/utf8_letters.h"
#include "letters/utf8_sequence.h"

namespace tirmo::convert {
namespace {

using letters::LetterClass;
using letters::Utf8Letter;

constexpr size_t RECORD = format::RECORD_LENGTH;
// The most bytes of lines converted at once: what is kept aside for them
// fits on the stack.
constexpr size_t PIECE = 4096;

// The most bytes of ASCII lines that go through the ASCII conversion at
// once, read again while they are in the cache.
constexpr size_t ASCII_TOGETHER = 16 * PIECE;

// The bytes of lines the records' form takes at once, and the most their
// records' written forms take: a record's positions and its line end for
// each of them when every line holds a TAB.
constexpr size_t RECORDS_PIECE = 4096;
constexpr size_t RECORDS_WRITTEN = 8 * RECORDS_PIECE;

// The longest line of the bulk form, its line end included.
constexpr size_t LONGEST_LINE = cpu::LONGEST_CLEAN_LINE + 2;

// True when `high` bytes beyond ASCII among `length` are so many that the
// text costs less converted one character at a time than through
// stand-ins (bench/NOTES.md, the letter sets).
bool mostly_beyond_ascii(size_t high, size_t length) {
  return high > length / 2;
}

const unsigned char* unsigned_bytes(const char* bytes) {
  return reinterpret_cast<const unsigned char*>(bytes);
}

// True when no capital or small letter follows text[from - 1], after any
// marks, before text[end].
bool ends_word(const char* text, size_t from, size_t end) {
  for (size_t at = from; at < end;) {
    const Utf8Letter letter =
        letters::utf8_letter_at(unsigned_bytes(text + at), end - at);
    if (letter.letter_class != LetterClass::MARK) {
      return letter.letter_class == LetterClass::NEITHER;
    }
    at += letter.length;
  }
  return true;
}

// Writes to `to` the lowering of the capital of `length` bytes at
// `capital` and returns its length.
int lowered_into(const char* capital, int length, bool final_sigma, char* to) {
  const unsigned char* bytes = unsigned_bytes(capital);
  if (length == 2 && !final_sigma) {
    const letters::PairLetter& pair =
        letters::PAIR_LETTERS.at[letters::pair_index(bytes[0], bytes[1])];
    if (pair.lowers_in_place != 0) {
      to[0] = pair.lowered[0];
      to[1] = pair.lowered[1];
      return 2;
    }
  }
  return letters::lowered_utf8(bytes, length, final_sigma, to);
}

bool is_capital_sigma(const char* bytes, int length) {
  return length == 2 && bytes[0] == '\xCE' && bytes[1] == '\xA3';
}

// A character that a stand-in holds the place of: a capital beyond ASCII,
// or a mark inside a run of capitals.
struct StandIn {
  uint32_t at;
  uint8_t length;
  uint8_t lowered_length;  // 0 for a mark
  char original[letters::LONGEST_SEQUENCE];
  char lowered[letters::longest_lowering(letters::LONGEST_SEQUENCE)];
};

// What find_stand_ins found.
struct Found {
  size_t count = 0;
  bool same_lengths = true;    // every lowering as long as its capital
  bool by_characters = false;  // a mark after A to Z: take the plain rules
  size_t stopped_at = 0;       // ... at this byte
};

// Keeps the character of `length` bytes at text[at] in `s`, and puts its
// stand-in at stand_in_text[at].
void keep(const char* text, size_t at, int length, char* stand_in_text,
          StandIn* s) {
  s->at = static_cast<uint32_t>(at);
  s->length = static_cast<uint8_t>(length);
  for (int i = 0; i < length; ++i) {
    s->original[i] = text[at + i];
    stand_in_text[at + i] = STAND_IN_CAPITAL;
  }
}

// Finds the stand-ins of text[0] to text[end - 1], keeps them in `found`
// (room for end / 2 of them) and puts them in `stand_in_text` (which holds
// the same bytes, or is `text` itself), unless a mark follows a capital A
// to Z: then the search stops, with the stand-ins so far put and kept.
Found find_stand_ins(const char* text, size_t end, char* stand_in_text,
                     StandIn* found) {
  Found result;
  const unsigned char* in = unsigned_bytes(text);
  size_t at = next_high_byte(text, 0, end);
  bool capital_before = at > 0 && is_ascii_capital(text[at - 1]);
  bool ascii_capital_before = capital_before;
  while (at < end) {
    if (in[at] < 0x80) {
      at = next_high_byte(text, at, end);
      capital_before = ascii_capital_before = is_ascii_capital(text[at - 1]);
      continue;
    }
    // Two bytes, the letters of most scripts with capitals: one lookup.
    if (in[at] >= 0xC2 && in[at] < 0xE0 && at + 1 < end &&
        (in[at + 1] & 0xC0) == 0x80) {
      const letters::PairLetter& pair =
          letters::PAIR_LETTERS.at[letters::pair_index(in[at], in[at + 1])];
      if (pair.lowers_in_place != 0) {
        StandIn& s = found[result.count++];
        keep(text, at, 2, stand_in_text, &s);
        s.lowered_length = 2;
        s.lowered[0] = pair.lowered[0];
        s.lowered[1] = pair.lowered[1];
        capital_before = true;
        ascii_capital_before = false;
        at += 2;
        continue;
      }
      if (pair.letter_class == LetterClass::SMALL ||
          pair.letter_class == LetterClass::NEITHER) {
        capital_before = ascii_capital_before = false;
        at += 2;
        continue;
      }
    }
    const Utf8Letter letter = letters::utf8_letter_at(in + at, end - at);
    const int length = letter.length;
    if (letter.letter_class == LetterClass::CAPITAL) {
      StandIn& s = found[result.count++];
      const bool final_sigma = is_capital_sigma(text + at, length) &&
                               ends_word(text, at + length, end);
      s.lowered_length = static_cast<uint8_t>(
          lowered_into(text + at, length, final_sigma, s.lowered));
      if (s.lowered_length != length) result.same_lengths = false;
      keep(text, at, length, stand_in_text, &s);
      capital_before = true;
      ascii_capital_before = false;
    } else if (letter.letter_class == LetterClass::MARK) {
      if (ascii_capital_before) {
        result.by_characters = true;
        result.stopped_at = at;
        return result;
      }
      if (capital_before) {
        StandIn& s = found[result.count++];
        keep(text, at, length, stand_in_text, &s);
        s.lowered_length = 0;
      }
    } else {
      capital_before = ascii_capital_before = false;
    }
    at += static_cast<size_t>(length);
  }
  return result;
}

// The bytes that take the place of a stand-in in the converted text.
const char* given_back(const char* text, const StandIn& s) {
  return s.lowered_length != 0 && text[s.at] == LOWERED_STAND_IN ? s.lowered
                                                                 : s.original;
}

// Gives the kept characters back to the converted text, in place, where
// every lowering is as long as its capital.
void give_back(char* text, const StandIn* found, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const StandIn& s = found[i];
    const char* bytes = given_back(text, s);
    if (s.length == 2) {
      std::memcpy(text + s.at, bytes, 2);
    } else {
      std::memcpy(text + s.at, bytes, s.length);
    }
  }
}

// The converted text[0] to text[end - 1] with the kept characters given
// back, into `to`; returns its length.
size_t give_back_into(const char* text, size_t end, const StandIn* found,
                      size_t count, char* to) {
  size_t out = 0;
  size_t from = 0;
  for (size_t i = 0; i < count; ++i) {
    const StandIn& s = found[i];
    std::memcpy(to + out, text + from, s.at - from);
    out += s.at - from;
    const char* bytes = given_back(text, s);
    const size_t length = bytes == s.lowered ? s.lowered_length : s.length;
    std::memcpy(to + out, bytes, length);
    out += length;
    from = s.at + s.length;
  }
  std::memcpy(to + out, text + from, end - from);
  return out + end - from;
}

// The rules one character at a time: text[0] to text[end - 1] converted
// into `to`, as convert_span (cpu/way.h) takes its arguments: the bytes up
// to `readable` may be looked at, and exceptions begin only at positions up
// to `last_start`. Returns the result's length. For text beyond ASCII for
// the most part, and for any record.
size_t convert_directly(const char* text, size_t end, size_t readable,
                        size_t last_start, char* to) {
  const unsigned char* in = unsigned_bytes(text);
  const auto byte_at = [&](size_t i) { return i < readable ? text[i] : ' '; };
  size_t p = 0;
  size_t out = 0;
  int run = 0;
  while (p < end) {
    const unsigned char b = in[p];
    if (b < 0x80) {
      if (!is_ascii_capital(static_cast<char>(b))) {
        // A small letter or neither: either way the run ends.
        run = 0;
        to[out++] = static_cast<char>(b);
        ++p;
        continue;
      }
      if (++run > 1) {
        to[out++] = static_cast<char>(b + cpu::LOWERING_SHIFT);
        ++p;
        continue;
      }
      if (p <= last_start) {
        const char first = static_cast<char>(b);
        const char next = byte_at(p + 1);
        size_t kept = 0;
        if (first == 'I' && next == 'I' && byte_at(p + 2) == 'I') {
          kept = 3;
        } else if (first == 'M' && next == 'C') {
          to[out++] = 'M';
          to[out++] = 'c';
          p += 2;
          run = 0;
          continue;
        } else if (cpu::is_keep_upper_code(first, next) &&
                   (p + 2 >= readable ||
                    letters::utf8_letter_at(in + p + 2, readable - (p + 2))
                            .letter_class != LetterClass::CAPITAL)) {
          kept = 2;
        }
        if (kept != 0) {
          for (size_t i = 0; i < kept; ++i) to[out++] = text[p + i];
          p += kept;
          run = 0;
          continue;
        }
      }
      to[out++] = static_cast<char>(b);
      ++p;
      continue;
    }
    // Two bytes, the letters of most scripts with capitals: one lookup.
    if (b >= 0xC2 && b < 0xE0 && p + 1 < end && (in[p + 1] & 0xC0) == 0x80) {
      const letters::PairLetter& pair =
          letters::PAIR_LETTERS.at[letters::pair_index(b, in[p + 1])];
      const bool capital = pair.letter_class == LetterClass::CAPITAL;
      if (pair.letter_class != LetterClass::MARK) run = capital ? run + 1 : 0;
      if (run > 1 && capital && pair.lowers_in_place != 0) {
        to[out] = pair.lowered[0];
        to[out + 1] = pair.lowered[1];
        out += 2;
      } else if (run > 1 && capital) {
        const bool final_sigma =
            is_capital_sigma(text + p, 2) && ends_word(text, p + 2, end);
        out += static_cast<size_t>(
            lowered_into(text + p, 2, final_sigma, to + out));
      } else {
        to[out] = text[p];
        to[out + 1] = text[p + 1];
        out += 2;
      }
      p += 2;
      continue;
    }
    const Utf8Letter letter = letters::utf8_letter_at(in + p, end - p);
    const int length = letter.length;
    const bool capital = letter.letter_class == LetterClass::CAPITAL;
    if (letter.letter_class != LetterClass::MARK) run = capital ? run + 1 : 0;
    if (run > 1 && capital) {
      const bool final_sigma = is_capital_sigma(text + p, length) &&
                               ends_word(text, p + length, end);
      out += static_cast<size_t>(
          lowered_into(text + p, length, final_sigma, to + out));
    } else {
      std::memcpy(to + out, text + p, static_cast<size_t>(length));
      out += static_cast<size_t>(length);
    }
    p += static_cast<size_t>(length);
  }
  return out;
}

#if defined(__SSE2__)
// A piece by convert_by_pair_blocks, its blocks 64 bytes wide where the
// way of the run has AVX-512, else 16.
bool convert_pair_piece(const char* from, size_t end, char* to,
                        PairStandIn* others) {
  static const bool wide = (cpu::chosen_way().needs & cpu::AVX512VBMI) != 0;
  return wide ? convert_by_avx512_pair_blocks(from, end, to, others)
              : convert_by_pair_blocks<Sse2PairBlocks>(from, end, to, others);
}
#endif

}  // namespace

std::span<const char> convert_utf8_record(char* record, int last_nonblank,
                                          char* spare) {
  const size_t k = static_cast<size_t>(last_nonblank);
  if (next_high_byte(record, 0, k) == k) {
    convert_record(record, last_nonblank);
    return {record, k};
  }
  if (mostly_beyond_ascii(count_high_bytes(record, k), k)) {
    return {spare, convert_directly(record, k, RECORD,
                                    cpu::LAST_EXCEPTION_START, spare)};
  }
  StandIn found[RECORD / 2];
  const Found f = find_stand_ins(record, k, record, found);
  if (f.by_characters) {
    give_back(record, found, f.count);  // the record as it was
    return {spare, convert_directly(record, k, RECORD,
                                    cpu::LAST_EXCEPTION_START, spare)};
  }
  convert_record(record, last_nonblank);
  if (f.same_lengths) {
    give_back(record, found, f.count);
    return {record, k};
  }
  return {spare, give_back_into(record, k, found, f.count, spare)};
}

size_t convert_utf8_lines_into(const char* text, size_t length, char* output) {
  StandIn found[PIECE / 2];
#if defined(__SSE2__)
  PairStandIn pair_stand_ins[PIECE / 2];
#endif
  size_t out = 0;
  // Pieces of ASCII alone go through the ASCII conversion together, when
  // the piece after them is not, at the end, or before they outgrow the
  // cache that the search for bytes beyond ASCII brought them into.
  size_t ascii_from = 0;
  const auto convert_ascii = [&](size_t end) {
    convert_lines_into(text + ascii_from, end - ascii_from, output + out);
    out += end - ascii_from;
  };
  for (size_t start = 0; start < length;) {
    const char* from = text + start;
    const size_t piece = whole_lines(from, length - start, PIECE);
    if (!has_high_byte(from, piece)) {
      start += piece;
      if (start - ascii_from >= ASCII_TOGETHER) {
        convert_ascii(start);
        ascii_from = start;
      }
      continue;
    }
    convert_ascii(start);
    char* to = output + out;
    start += piece;
    ascii_from = start;
#if defined(__SSE2__)
    if (convert_pair_piece(from, piece, to, pair_stand_ins)) {
      out += piece;
      continue;
    }
#endif
    const size_t high = count_high_bytes(from, piece);
    if (mostly_beyond_ascii(high, piece)) {
      out += convert_directly(from, piece, piece, SIZE_MAX, to);
      continue;
    }
    std::memcpy(to, from, piece);
    const Found f = find_stand_ins(from, piece, to, found);
    if (f.by_characters) {
      out += convert_directly(from, piece, piece, SIZE_MAX, to);
    } else if (f.same_lengths) {
      convert_lines(to, piece);
      give_back(to, found, f.count);
      out += piece;
    } else {
      char converted[PIECE];
      convert_lines(to, piece);
      std::memcpy(converted, to, piece);
      out += give_back_into(converted, piece, found, f.count, to);
    }
  }
  convert_ascii(length);
  return out;
}

namespace {

// The positions of a record that the `length` bytes of a line at `line`
// fill, their TABs read as blanks up to the next multiple of TAB_WIDTH.
size_t positions_of(const char* line, size_t length) {
  size_t positions = 0;
  const char* at = line;
  const char* const end = line + length;
  while (true) {
    const auto* tab = static_cast<const char*>(
        std::memchr(at, format::TAB, static_cast<size_t>(end - at)));
    if (tab == nullptr) return positions + static_cast<size_t>(end - at);
    positions += static_cast<size_t>(tab - at);
    positions += format::TAB_WIDTH - positions % format::TAB_WIDTH;
    at = tab + 1;
  }
}

// How many of the `length` bytes at `text` (at most RECORDS_PIECE) the
// records' form takes at once: whole lines, each ended by an LF (after a
// CR where lines end in CR LF), up to the first that holds a NUL or whose
// positions might reach a record's last ones, so that each record is a
// line's, or a part of one ended by a lone CR, and holds the line's bytes.
size_t records_piece(const char* text, size_t length, format::LineEnd kind) {
  size_t at = 0;
  while (at < length) {
    const char* line = text + at;
    const auto* lf =
        static_cast<const char*>(std::memchr(line, format::LF, length - at));
    if (lf == nullptr) break;
    const auto bytes = static_cast<size_t>(lf - line);  // before the LF
    if (kind == format::LineEnd::CR_LF &&
        (bytes == 0 || lf[-1] != static_cast<char>(format::CR))) {
      break;
    }
    if (bytes > cpu::LONGEST_CLEAN_LINE + 1 ||
        std::memchr(line, format::NUL, bytes) != nullptr ||
        positions_of(line, bytes) > cpu::LONGEST_CLEAN_LINE + 1) {
      break;
    }
    at += bytes + 1;
  }
  return at;
}

// Gives the kept characters of `found` back to out[0] to out[put - 1],
// the records converted from stand_in_text[0] to stand_in_text[taken - 1]:
// each Q and q of those bytes is written, in order, and nothing else
// writes one, so that the bytes of a stand-in come where the Qs of its
// place come among them. In place where every lowering is as long as its
// capital, else into `to` (room for half as much again as `put`); returns
// the output's length.
size_t give_back_records(const char* stand_in_text, size_t taken,
                         const StandIn* found, size_t count, char* out,
                         size_t put, bool same_lengths, char* to) {
  size_t o = 0;       // out's bytes looked at
  size_t copied = 0;  // out's bytes copied to `to`
  size_t made = 0;    // to's bytes
  size_t next = 0;    // the next of `found`
  for (size_t q = next_stand_in_letter(stand_in_text, 0, taken); q < taken;
       q = next_stand_in_letter(stand_in_text, q + 1, taken)) {
    o = next_stand_in_letter(out, o, put);
    if (o == put) break;
    if (next == count || found[next].at != q) {
      ++o;  // a Q or q of the text's own
      continue;
    }
    const StandIn& s = found[next++];
    const char* bytes = s.lowered_length != 0 && out[o] == LOWERED_STAND_IN
                            ? s.lowered
                            : s.original;
    const size_t length = bytes == s.lowered ? s.lowered_length : s.length;
    if (same_lengths) {
      std::memcpy(out + o, bytes, length);
    } else {
      std::memcpy(to + made, out + copied, o - copied);
      made += o - copied;
      std::memcpy(to + made, bytes, length);
      made += length;
      copied = o + s.length;
    }
    o += s.length;
    q += s.length - 1;
  }
  if (same_lengths) return put;
  std::memcpy(to + made, out + copied, put - copied);
  return made + put - copied;
}

}  // namespace

Moved convert_utf8_records(const char* from, size_t length, char* to,
                           size_t room, format::LineEnd kind,
                           size_t most_records) {
  size_t piece = records_piece(from, std::min(length, RECORDS_PIECE), kind);
  if (piece == 0) return {0, 0, 0, false};
  char stand_in_text[RECORDS_PIECE];
  std::memcpy(stand_in_text, from, piece);
  StandIn found[RECORDS_PIECE / 2];
  Found f = find_stand_ins(from, piece, stand_in_text, found);
  if (f.by_characters) {
    // The lines before the one where a mark follows A to Z.
    const void* lf = memrchr(from, format::LF, f.stopped_at);
    piece = lf == nullptr
                ? 0
                : static_cast<size_t>(static_cast<const char*>(lf) - from) + 1;
    while (f.count > 0 && found[f.count - 1].at >= piece) --f.count;
    if (piece == 0) return {0, 0, 0, false};
  }
  // Where a lowering changes a length, the records go to a place of their
  // own first, and only as many as surely fit once given back.
  char converted[RECORDS_WRITTEN];
  char* const place = f.same_lengths ? to : converted;
  const size_t place_room =
      f.same_lengths ? room : std::min(room / 3 * 2, sizeof converted);
  Moved m = convert_records(stand_in_text, piece, place, place_room, kind,
                            most_records);
  m.put = give_back_records(stand_in_text, m.taken, found, f.count, place,
                            m.put, f.same_lengths, to);
  return m;
}

size_t convert_utf8_lines_within(const char* text, size_t length, char* output,
                                 size_t room, size_t* taken) {
  size_t in = 0;
  size_t out = 0;
  while (in < length) {
    // What surely fits goes straight into the room, as whole lines.
    const size_t fits = (room - out) / 3 * 2;
    if (fits >= length - in) {
      out += convert_utf8_lines_into(text + in, length - in, output + out);
      in = length;
      break;
    }
    const char* last_lf =
        static_cast<const char*>(memrchr(text + in, format::LF, fits));
    if (last_lf != nullptr) {
      const auto lines = static_cast<size_t>(last_lf + 1 - (text + in));
      out += convert_utf8_lines_into(text + in, lines, output + out);
      in += lines;
      continue;
    }
    // Near the room's end: the next line converted aside, taken if it fits.
    const char* lf = static_cast<const char*>(std::memchr(
        text + in, format::LF, std::min(length - in, LONGEST_LINE)));
    const size_t line =
        lf == nullptr ? length - in : static_cast<size_t>(lf + 1 - (text + in));
    char converted[converted_lines_capacity(LONGEST_LINE)];
    if (line > LONGEST_LINE) break;
    const size_t put = convert_utf8_lines_into(text + in, line, converted);
    if (put > room - out) break;
    std::memcpy(output + out, converted, put);
    out += put;
    in += line;
  }
  *taken = in;
  return out;
}

}  // namespace tirmo::convert
