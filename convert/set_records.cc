// Records in a letter set through the ASCII records' conversion. The
// records of ASCII alone go through convert_records as they are, in every
// set. In the code pages, clean lines go through the set's own bulk form,
// and other records in a piece of the input with stand-ins for the
// capitals beyond ASCII (convert/stand_in_text.h) through convert_records,
// the capitals given back in the output, where they come in the order
// they came in the input; in UTF-8, clean lines beyond ASCII go through
// the UTF-8 bulk form, other records through convert_utf8_records.
#include "convert/set_records.h"

#include <string.h>  // memrchr

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/byte_set_case.h"
#include "convert/records.h"
#include "convert/stand_in_passes.h"
#include "convert/stand_in_text.h"
#include "convert/utf8_case.h"
#include "cpu/way.h"
#include "format/line_end.h"
#include "format/record_format.h"
#include "letters/byte_letters.h"
#include "letters/letter_set.h"

namespace tirmo::convert {
namespace {

// The most bytes of the input given stand-ins at once: their copy and the
// originals at its Q and q are on the stack, and in the cache when it is
// converted.
constexpr size_t PIECE = 16 * 1024;

// Adds the records `m`, taken from from[moved->taken] on, to `moved`; an LF
// right after a CR that ended the last of them is taken with it, so that
// the next records begin after it.
void add_records(Moved* moved, const Moved& m, const char* from,
                 size_t length) {
  moved->taken += m.taken;
  moved->put += m.put;
  moved->records += m.records;
  if (m.records == 0) return;
  moved->after_cr = m.after_cr;
  if (m.after_cr && moved->taken < length) {
    if (from[moved->taken] == static_cast<char>(format::LF)) ++moved->taken;
    moved->after_cr = false;
  }
}

// How many of the `length` bytes at `text` make a piece: all of them up to
// PIECE, else those up to the last line end (CR or LF) among the first
// PIECE, or PIECE when there is none.
size_t piece_of(const char* text, size_t length) {
  if (length <= PIECE) return length;
  for (size_t end = PIECE; end > 0; --end) {
    const char b = text[end - 1];
    if (b == static_cast<char>(format::LF) ||
        b == static_cast<char>(format::CR)) {
      return end;
    }
  }
  return PIECE;
}

// The bytes of the first `lines` lines of the `length` bytes at `text`,
// each line ended by an LF.
size_t length_of_lines(const char* text, size_t length, size_t lines) {
  const char* at = text;
  const char* end = text + length;
  for (size_t i = 0; i < lines; ++i) {
    at = static_cast<const char*>(
             std::memchr(at, format::LF, static_cast<size_t>(end - at))) +
         1;
  }
  return static_cast<size_t>(at - text);
}

// The bytes of the clean lines (cpu/way.h) at the start of from[0] to
// from[length - 1], lines ended as `kind` says, at most `most_records` of
// them; *lines gets how many.
size_t clean_lines_at(const char* from, size_t length, format::LineEnd kind,
                      size_t most_records, size_t* lines) {
  static const cpu::Way& way = cpu::chosen_way();
  *lines = 0;
  size_t clean = (kind == format::LineEnd::LF
                      ? way.clean_lines_lf
                      : way.clean_lines_cr_lf)(from, length, lines);
  if (*lines > most_records) {
    clean = length_of_lines(from, clean, most_records);
    *lines = most_records;
  }
  return clean;
}

// The LFs among the `length` bytes at `text`.
size_t count_lfs(const char* text, size_t length) {
  size_t count = 0;
  for (size_t i = 0; i < length; ++i) {
    count += text[i] == static_cast<char>(format::LF) ? 1 : 0;
  }
  return count;
}

// The start of the line that holds text[at]: after the last line end (LF,
// else CR) before it, or 0.
size_t line_start(const char* text, size_t at) {
  const void* lf = memrchr(text, format::LF, at);
  if (lf != nullptr) {
    return static_cast<size_t>(static_cast<const char*>(lf) - text) + 1;
  }
  const void* cr = memrchr(text, format::CR, at);
  return cr == nullptr
             ? 0
             : static_cast<size_t>(static_cast<const char*>(cr) - text) + 1;
}

// Adds to `moved` the records from from[moved->taken] on that lie before
// the line holding the next byte beyond ASCII, which every set converts as
// ASCII is converted, through convert_records in one pass: into
// to[moved->put] on, at most `most_records` records in all. False when the
// caller is to stop there: those records were not all taken, or nothing
// or no record is left.
bool add_ascii_records(Moved* moved, const char* from, size_t length, char* to,
                       size_t room, format::LineEnd kind, size_t most_records) {
  const char* at = from + moved->taken;
  const size_t rest = length - moved->taken;
  const size_t high = next_high_byte(at, 0, rest);
  const size_t ascii = high == rest ? rest : line_start(at, high);
  if (ascii == 0) return true;
  const Moved m = convert_records(at, ascii, to + moved->put, room - moved->put,
                                  kind, most_records - moved->records);
  add_records(moved, m, from, length);
  return m.taken == ascii && moved->records < most_records &&
         moved->taken < length;
}

// The clean lines at the start of from[0] to from[length - 1], at most
// `most_records` of them and as many as the room holds, copied and
// converted in the code page `set` in its own bulk form, which gives its
// capitals beyond ASCII stand-ins in the same strides.
Moved code_page_clean_lines(letters::LetterSet set, const char* from,
                            size_t length, char* to, size_t room,
                            format::LineEnd kind, size_t most_records) {
  size_t lines = 0;
  const size_t clean =
      clean_lines_at(from, std::min(length, room), kind, most_records, &lines);
  if (lines == 0) return {0, 0, 0, false};
  std::memcpy(to, from, clean);
  convert_byte_set_lines(set, to, clean);
  // Clean lines end with an LF, never right after a CR that ends one.
  return {clean, clean, lines, false};
}

// convert_set_records in a code page: the records of ASCII alone from
// where it is as they are, then the clean lines through the set's bulk
// form, else a piece of records through stand-ins, in turns.
Moved code_page_records(letters::LetterSet set, const char* from, size_t length,
                        char* to, size_t room, format::LineEnd kind,
                        size_t most_records, size_t* slowly) {
  static const StandInPasses& passes = stand_in_passes();
  const letters::ByteLetters& letters = letters::byte_letters(set);
  char stand_ins[PIECE];
  char originals[originals_room(PIECE)];
  Moved moved{0, 0, 0, false};
  while (moved.records < most_records && moved.taken < length) {
    if (!add_ascii_records(&moved, from, length, to, room, kind,
                           most_records)) {
      break;
    }
    const char* at = from + moved.taken;
    const Moved clean = code_page_clean_lines(
        set, at, length - moved.taken, to + moved.put, room - moved.put, kind,
        most_records - moved.records);
    if (clean.records > 0) {
      add_records(&moved, clean, from, length);
      *slowly += clean.taken;
      continue;
    }
    const size_t piece = piece_of(at, length - moved.taken);
    size_t count = 0;
    const bool any =
        passes.copy(letters, at, piece, stand_ins, originals, &count);
    const Moved m =
        convert_records(any ? stand_ins : at, piece, to + moved.put,
                        room - moved.put, kind, most_records - moved.records);
    if (any) {
      const size_t after = moved.taken + m.taken;
      passes.give_back(letters, originals, count, to + moved.put, m.put,
                       from + after, std::min(PIECE, length - after));
      *slowly += m.taken;
    }
    add_records(&moved, m, from, length);
    if (m.records == 0 || m.taken < piece) break;
  }
  return moved;
}

// The clean lines at the start of from[0] to from[length - 1], at most
// `most_records` of them, converted in UTF-8 into the room, as many as fit.
Moved utf8_clean_lines(const char* from, size_t length, char* to, size_t room,
                       format::LineEnd kind, size_t most_records) {
  size_t lines = 0;
  const size_t clean = clean_lines_at(from, length, kind, most_records, &lines);
  if (lines == 0) return {0, 0, 0, false};
  size_t taken = 0;
  const size_t put = convert_utf8_lines_within(from, clean, to, room, &taken);
  if (taken < clean) lines = count_lfs(from, taken);
  // Clean lines end with an LF, never right after a CR that ends one.
  return {taken, put, lines, false};
}

// convert_set_records in UTF-8: the records before the line that holds
// the next byte beyond ASCII through convert_records, then the clean lines
// from there in the UTF-8 bulk form, in turns.
Moved utf8_records(const char* from, size_t length, char* to, size_t room,
                   format::LineEnd kind, size_t most_records, size_t* slowly) {
  Moved moved{0, 0, 0, false};
  while (moved.records < most_records && moved.taken < length) {
    if (!add_ascii_records(&moved, from, length, to, room, kind,
                           most_records)) {
      break;
    }
    const char* at = from + moved.taken;
    Moved m =
        utf8_clean_lines(at, length - moved.taken, to + moved.put,
                         room - moved.put, kind, most_records - moved.records);
    if (m.records == 0) {
      m = convert_utf8_records(at, length - moved.taken, to + moved.put,
                               room - moved.put, kind,
                               most_records - moved.records);
    }
    add_records(&moved, m, from, length);
    *slowly += m.taken;
    if (m.records == 0) break;
  }
  return moved;
}

}  // namespace

Moved convert_set_records(letters::LetterSet set, const char* from,
                          size_t length, char* to, size_t room,
                          format::LineEnd kind, size_t most_records,
                          size_t* slowly) {
  size_t slow = 0;
  Moved moved{0, 0, 0, false};
  switch (set) {
    case letters::LetterSet::ASCII:
      moved = convert_records(from, length, to, room, kind, most_records);
      break;
    case letters::LetterSet::CP437:
    case letters::LetterSet::CP1252:
      moved = code_page_records(set, from, length, to, room, kind, most_records,
                                &slow);
      break;
    case letters::LetterSet::UTF_8:
      moved = utf8_records(from, length, to, room, kind, most_records, &slow);
      break;
  }
  if (slowly != nullptr) *slowly = slow;
  return moved;
}

}  // namespace tirmo::convert
