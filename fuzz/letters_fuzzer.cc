// Arbitrary bytes through the conversion of a letter set, the set taken
// from the first byte (its value modulo the number of sets): the rest cut
// or padded with blanks to one record converts as the plain rules convert
// it; ascii converts as convert_record does; taken as a text of lines it
// converts in bulk as its lines do one by one; taken as a text of records,
// with either line end, its records in bulk (convert_set_records) are
// those the one-by-one path reads and writes; and, read as the bytes of a
// long UTF-8 line, the record ends where no well-formed sequence is split.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "convert/byte_set_case.h"
#include "convert/letter_rules_for_test.h"
#include "convert/proper_case.h"
#include "convert/records_for_test.h"
#include "convert/set_records.h"
#include "convert/utf8_case.h"
#include "cpu/way.h"
#include "format/line_end.h"
#include "format/record_format.h"
#include "letters/letter_set.h"
#include "letters/utf8_record_end.h"
#include "letters/utf8_sequence.h"

namespace {

using tirmo::format::RECORD_LENGTH;
using tirmo::letters::LetterSet;

void check(bool condition) {
  if (!condition) std::abort();
}

// The set's conversion of `record` (RECORD_LENGTH bytes), without its
// trailing blanks, through a heap copy of exactly RECORD_LENGTH bytes so
// that AddressSanitizer sees a stray read.
std::string converted(LetterSet set, const std::string& record, int k) {
  std::unique_ptr<char[]> copy(new char[RECORD_LENGTH]);
  std::memcpy(copy.get(), record.data(), RECORD_LENGTH);
  if (set == LetterSet::UTF_8) {
    std::unique_ptr<char[]> spare(
        new char[tirmo::convert::CONVERTED_RECORD_CAPACITY]);
    const std::span<const char> result =
        tirmo::convert::convert_utf8_record(copy.get(), k, spare.get());
    return std::string(result.data(), result.size());
  }
  tirmo::convert::convert_byte_set_record(set, copy.get(), k);
  std::string result(copy.get(), RECORD_LENGTH);
  while (!result.empty() && result.back() == ' ') result.pop_back();
  return result;
}

// The text of lines (each ended by a byte below 20 hex) in bulk against
// the records of its lines, when no line is too long for the bulk rules.
void check_lines(LetterSet set, const std::string& text) {
  std::string one_by_one;
  for (size_t start = 0; start <= text.size();) {
    size_t end = start;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x20)
      ++end;
    if (end - start > tirmo::cpu::LONGEST_CLEAN_LINE) return;
    size_t k = end;
    while (k > start && text[k - 1] == ' ') --k;
    if (k > start) {
      std::string record(RECORD_LENGTH, ' ');
      record.replace(0, k - start, text, start, k - start);
      one_by_one += converted(set, record, static_cast<int>(k - start));
    }
    one_by_one += text.substr(k, end - k + (end < text.size() ? 1 : 0));
    start = end + 1;
  }
  std::string bulk;
  if (set == LetterSet::UTF_8) {
    std::unique_ptr<char[]> out(
        new char[tirmo::convert::converted_lines_capacity(text.size())]);
    bulk.assign(out.get(), tirmo::convert::convert_utf8_lines_into(
                               text.data(), text.size(), out.get()));
  } else {
    bulk = text;
    tirmo::convert::convert_byte_set_lines(set, bulk.data(), bulk.size());
  }
  check(bulk == one_by_one);
}

// The text as records in bulk in the set, from and into heap copies of
// exactly the bytes it may read and write, against the records the
// one-by-one path reads, converts by the plain rules and writes.
void check_records(LetterSet set, const std::string& text,
                   tirmo::format::LineEnd kind) {
  const tirmo::convert::RecordByRecord model =
      tirmo::convert::records_one_by_one(
          text, kind, set == LetterSet::UTF_8, [set](char* record, int n) {
            return tirmo::convert::convert_by_the_letter_rules(
                set, std::string(record, RECORD_LENGTH), n);
          });
  const size_t room = 3 * text.size() + 64;
  std::unique_ptr<char[]> from(new char[text.size() + 1]);
  std::memcpy(from.get(), text.data(), text.size());
  std::unique_ptr<char[]> to(new char[room]);
  const tirmo::convert::Moved moved = tirmo::convert::convert_set_records(
      set, from.get(), text.size(), to.get(), room, kind, SIZE_MAX);
  const size_t k = moved.records;
  check(k <= model.put.size());
  if (k == 0) {
    check(moved.taken == 0 && moved.put == 0);
    return;
  }
  check(moved.taken == model.taken[k - 1] && moved.put == model.put[k - 1] &&
        moved.after_cr == model.after_cr[k - 1]);
  check(std::memcmp(to.get(), model.written.data(), moved.put) == 0);
}

// The end of a record of the bytes read as a long UTF-8 line: at most a
// record, at least a record less three bytes, and no well-formed sequence
// begins before it and ends after it.
void check_record_end(const std::string& line) {
  const size_t length =
      tirmo::letters::utf8_record_length(line.data(), line.size());
  if (line.size() <= static_cast<size_t>(RECORD_LENGTH)) {
    check(length == line.size());
    return;
  }
  check(length <= static_cast<size_t>(RECORD_LENGTH) &&
        length >= static_cast<size_t>(RECORD_LENGTH) - 3);
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  for (size_t start = length > 3 ? length - 3 : 0; start < length; ++start) {
    const size_t sequence =
        static_cast<size_t>(tirmo::letters::utf8_sequence_length(
            bytes + start, line.size() - start));
    check(start + sequence <= length);
  }
  if (length < static_cast<size_t>(RECORD_LENGTH)) {
    check(tirmo::letters::utf8_sequence_length(bytes + length,
                                               line.size() - length) >
          RECORD_LENGTH - static_cast<int>(length));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto set =
      static_cast<LetterSet>(data[0] % tirmo::letters::LETTER_SET_COUNT);
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  check_record_end(bytes);
  check_lines(set, bytes);
  check_records(set, bytes, tirmo::format::LineEnd::CR_LF);
  check_records(set, bytes, tirmo::format::LineEnd::LF);

  std::string record(RECORD_LENGTH, ' ');
  record.replace(0, bytes.size() < record.size() ? bytes.size() : record.size(),
                 bytes, 0, RECORD_LENGTH);
  int k = RECORD_LENGTH;
  while (k > 0 && record[k - 1] == ' ') --k;
  if (k == 0) return 0;  // an all-blank record is not converted
  const std::string result = converted(set, record, k);
  check(result == tirmo::convert::convert_by_the_letter_rules(set, record, k));
  if (set == LetterSet::ASCII) {
    std::string plain = record;
    tirmo::convert::convert_record(plain.data(), k);
    check(result == plain.substr(0, result.size()) &&
          plain.find_first_not_of(' ', result.size()) == std::string::npos);
  }
  return 0;
}
