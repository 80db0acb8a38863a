// Arbitrary 500-byte records through the proper-case conversion: bytes
// never move, only capitals A to Z change and only to their small letters,
// the first capital of every run stays, and a record with no two capitals
// side by side comes back unchanged; and the result is that of the rules
// applied plainly, one position at a time. The input taken as a text of
// lines converts in bulk as its lines do one by one, and every way of
// converting this machine runs gives the same bytes; its clean lines are
// found and converted as the rules say, in one pass and in two; and its
// records of every shape in bulk as the one-by-one path reads, converts
// and writes them, and so are the lines of each way's passes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "convert/plain_rules_for_test.h"
#include "convert/proper_case.h"
#include "convert/proper_case_for_test.h"
#include "convert/records.h"
#include "convert/records_for_test.h"
#include "cpu/way.h"
#include "format/record_format.h"

namespace {

using tirmo::format::RECORD_LENGTH;

void check(bool condition) {
  if (!condition) std::abort();
}

bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

// The input as a text of lines ended by LF, the last one perhaps without
// its end, converted in bulk from the input into an output of its own:
// each line comes out as its record would, when no line is longer than a
// record less its last three positions.
void check_lines_in_bulk(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  std::unique_ptr<char[]> expected(new char[size + 1]);
  for (size_t start = 0; start <= size;) {
    const void* lf = std::memchr(text + start, '\n', size - start);
    const size_t end =
        lf == nullptr
            ? size
            : static_cast<size_t>(static_cast<const char*>(lf) - text);
    if (end - start > tirmo::cpu::LONGEST_CLEAN_LINE) return;
    char record[RECORD_LENGTH];
    std::memset(record, ' ', RECORD_LENGTH);
    std::memcpy(record, text + start, end - start);
    int last_nonblank = RECORD_LENGTH;
    while (last_nonblank > 0 && record[last_nonblank - 1] == ' ') {
      --last_nonblank;
    }
    tirmo::convert::convert_by_the_rules(record, last_nonblank);
    std::memcpy(expected.get() + start, record, end - start);
    if (end < size) expected[end] = '\n';
    start = end + 1;
  }
  std::unique_ptr<char[]> output(new char[size]);
  tirmo::convert::convert_lines_into(text, size, output.get());
  check(std::memcmp(output.get(), expected.get(), size) == 0);
}

// Every way of converting this machine runs gives the same bytes as the
// first, the portable way, on the input as it is (lines of any length) and
// on the input as one record.
void check_ways_agree(const uint8_t* data, size_t size) {
  using tirmo::cpu::Way;
  const char* text = reinterpret_cast<const char*>(data);
  const Way& plain = *tirmo::cpu::ways().front();
  std::unique_ptr<char[]> first(new char[size]);
  std::unique_ptr<char[]> other(new char[size]);
  plain.convert_span(text, first.get(), size, size, SIZE_MAX);
  const size_t length = size < RECORD_LENGTH ? size : RECORD_LENGTH;
  char record[RECORD_LENGTH];
  std::memset(record, ' ', RECORD_LENGTH);
  std::memcpy(record, text, length);
  char first_record[RECORD_LENGTH];
  plain.convert_span(record, first_record, length, RECORD_LENGTH,
                     tirmo::cpu::LAST_EXCEPTION_START);
  for (const Way* way : tirmo::cpu::ways()) {
    if (!tirmo::cpu::runs_on(*way, tirmo::cpu::machine_features())) continue;
    way->convert_span(text, other.get(), size, size, SIZE_MAX);
    check(std::memcmp(other.get(), first.get(), size) == 0);
    char by_way[RECORD_LENGTH];
    way->convert_span(record, by_way, length, RECORD_LENGTH,
                      tirmo::cpu::LAST_EXCEPTION_START);
    check(std::memcmp(by_way, first_record, length) == 0);
  }
}

// The clean lines of `text` (each ended as `kind` says) read from their
// definition one line at a time, each converted by the rules as the record
// of its data bytes, into `converted`; returns their length and number.
tirmo::convert::CleanLines clean_lines_by_the_rules(const char* text,
                                                    size_t size,
                                                    tirmo::format::LineEnd kind,
                                                    char* converted) {
  const bool cr_lf = kind == tirmo::format::LineEnd::CR_LF;
  tirmo::convert::CleanLines clean{0, 0};
  while (true) {
    const size_t start = clean.length;
    const void* lf = std::memchr(text + start, '\n', size - start);
    if (lf == nullptr) return clean;
    const size_t end = static_cast<size_t>(static_cast<const char*>(lf) - text);
    if (cr_lf && (end == start || text[end - 1] != '\r')) return clean;
    const size_t data = end - start - (cr_lf ? 1 : 0);
    if (data > tirmo::cpu::LONGEST_CLEAN_LINE) return clean;
    for (size_t i = start; i < start + data; ++i) {
      if (static_cast<uint8_t>(text[i]) < tirmo::format::FIRST_DATA_BYTE) {
        return clean;
      }
    }
    if (data > 0 && text[start + data - 1] == ' ') return clean;
    char record[RECORD_LENGTH];
    std::memset(record, ' ', RECORD_LENGTH);
    std::memcpy(record, text + start, data);
    tirmo::convert::convert_by_the_rules(record, RECORD_LENGTH);
    std::memcpy(converted + start, record, data);
    std::memcpy(converted + start + data, text + start + data,
                end + 1 - start - data);
    clean = {end + 1, clean.lines + 1};
  }
}

// The input as a text of lines of either kind: the clean lines at its
// start found and converted as the rules say, by the conversion's entry
// point and by every way this machine runs, both in its one pass and in
// the two passes of its scan and its conversion; converted in place, the
// bytes after them stay as they were.
void check_clean_lines(const uint8_t* data, size_t size) {
  using tirmo::cpu::Way;
  using tirmo::format::LineEnd;
  const char* text = reinterpret_cast<const char*>(data);
  std::unique_ptr<char[]> expected(new char[size]);
  std::unique_ptr<char[]> output(new char[size]);
  for (const LineEnd kind : {LineEnd::CR_LF, LineEnd::LF}) {
    const tirmo::convert::CleanLines want =
        clean_lines_by_the_rules(text, size, kind, expected.get());
    const tirmo::convert::CleanLines clean =
        tirmo::convert::convert_clean_lines(text, size, output.get(), kind);
    check(clean.length == want.length && clean.lines == want.lines);
    check(std::memcmp(output.get(), expected.get(), want.length) == 0);
    // In place, the bytes after the clean lines stay as they are.
    std::memcpy(output.get(), text, size);
    tirmo::convert::convert_clean_lines(output.get(), size, output.get(), kind);
    check(std::memcmp(output.get(), expected.get(), want.length) == 0);
    check(std::memcmp(output.get() + want.length, text + want.length,
                      size - want.length) == 0);
    for (const Way* way : tirmo::cpu::ways()) {
      if (!tirmo::cpu::runs_on(*way, tirmo::cpu::machine_features())) {
        continue;
      }
      const bool cr_lf = kind == LineEnd::CR_LF;
      size_t lines = 0;
      size_t length = (cr_lf ? way->convert_clean_lines_cr_lf
                             : way->convert_clean_lines_lf)(
          text, size, output.get(), &lines);
      check(length == want.length && lines == want.lines);
      check(std::memcmp(output.get(), expected.get(), want.length) == 0);
      length = (cr_lf ? way->clean_lines_cr_lf : way->clean_lines_lf)(
          text, size, &lines);
      check(length == want.length && lines == want.lines);
      way->convert_span(text, output.get(), length, length, SIZE_MAX);
      check(std::memcmp(output.get(), expected.get(), want.length) == 0);
    }
  }
}

// The input as the bytes of a record file of either kind: the records
// that convert_records takes, through every way this machine runs, with
// room for all and with the room and the count of records the input's
// first bytes choose, are a whole number of those the one-by-one path
// reads, taken and written as it takes and writes them.
void check_records(const uint8_t* data, size_t size) {
  using tirmo::convert::Moved;
  using tirmo::convert::RecordByRecord;
  using tirmo::format::LineEnd;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t rooms[] = {2 * size + 64,
                          size == 0 ? 0 : data[0] * size_t{7} % (size + 1)};
  const size_t mosts[] = {SIZE_MAX, size < 2 ? SIZE_MAX : data[1] % 17};
  std::unique_ptr<char[]> from(new char[size == 0 ? 1 : size]);
  std::memcpy(from.get(), data, size);
  for (const LineEnd kind : {LineEnd::CR_LF, LineEnd::LF}) {
    const RecordByRecord model = tirmo::convert::records_one_by_one(text, kind);
    for (const tirmo::cpu::Way* way : tirmo::cpu::ways()) {
      if (!tirmo::cpu::runs_on(*way, tirmo::cpu::machine_features())) {
        continue;
      }
      for (const size_t room : rooms) {
        for (const size_t most : mosts) {
          std::unique_ptr<char[]> to(new char[room == 0 ? 1 : room]);
          const Moved moved = tirmo::convert::convert_records(
              *way, from.get(), size, to.get(), room, kind, most);
          const size_t k = moved.records;
          check(k <= model.put.size() && k <= most);
          if (k == 0) {
            check(moved.taken == 0 && moved.put == 0);
            continue;
          }
          check(moved.taken == model.taken[k - 1]);
          check(moved.put == model.put[k - 1] && moved.put <= room);
          check(moved.after_cr == model.after_cr[k - 1]);
          check(std::memcmp(to.get(), model.written.data(), moved.put) == 0);
        }
      }
    }
  }
}

// The input as the bytes of a record file of either kind: the lines that
// each way's passes of plain lines, TAB lines and control lines take, with
// room for all and with the room the input's first byte chooses, are the
// records the one-by-one path reads first, taken and written as it takes
// and writes them.
void check_line_passes(const uint8_t* data, size_t size) {
  using tirmo::cpu::PlainLines;
  using tirmo::format::LineEnd;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t rooms[] = {8 * size + 64,
                          size == 0 ? 0 : data[0] * size_t{3} % (size + 1)};
  std::unique_ptr<char[]> from(new char[size == 0 ? 1 : size]);
  std::memcpy(from.get(), data, size);
  for (const LineEnd kind : {LineEnd::CR_LF, LineEnd::LF}) {
    const tirmo::convert::RecordByRecord model =
        tirmo::convert::records_one_by_one(text, kind);
    const bool cr_lf = kind == LineEnd::CR_LF;
    for (const tirmo::cpu::Way* way : tirmo::cpu::ways()) {
      if (!tirmo::cpu::runs_on(*way, tirmo::cpu::machine_features())) {
        continue;
      }
      const tirmo::cpu::PlainLineConversion passes[] = {
          cr_lf ? way->convert_plain_lines_cr_lf : way->convert_plain_lines_lf,
          cr_lf ? way->convert_tab_lines_cr_lf : way->convert_tab_lines_lf,
          cr_lf ? way->convert_control_lines_cr_lf
                : way->convert_control_lines_lf};
      for (const tirmo::cpu::PlainLineConversion pass : passes) {
        if (pass == nullptr) continue;
        for (const size_t room : rooms) {
          std::unique_ptr<char[]> to(new char[room == 0 ? 1 : room]);
          const PlainLines lines =
              pass(from.get(), size, to.get(), room, SIZE_MAX);
          const size_t k = lines.lines;
          check(k <= model.put.size());
          if (k == 0) {
            check(lines.taken == 0 && lines.put == 0);
            continue;
          }
          check(lines.taken == model.taken[k - 1]);
          check(lines.put == model.put[k - 1] && lines.put <= room);
          check(std::memcmp(to.get(), model.written.data(), lines.put) == 0);
        }
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check_lines_in_bulk(data, size);
  check_ways_agree(data, size);
  check_clean_lines(data, size);
  check_records(data, size);
  check_line_passes(data, size);

  // The input cut or padded with blanks to one record, in heap allocations of
  // exactly RECORD_LENGTH bytes so that AddressSanitizer sees a stray read.
  std::unique_ptr<char[]> before(new char[RECORD_LENGTH]);
  std::memset(before.get(), ' ', RECORD_LENGTH);
  std::memcpy(before.get(), data, size < RECORD_LENGTH ? size : RECORD_LENGTH);
  int last_nonblank = RECORD_LENGTH;  // 1-based
  while (last_nonblank > 0 && before[last_nonblank - 1] == ' ') {
    --last_nonblank;
  }
  if (last_nonblank == 0) return 0;  // an all-blank record is not converted

  std::unique_ptr<char[]> after(new char[RECORD_LENGTH]);
  std::memcpy(after.get(), before.get(), RECORD_LENGTH);
  tirmo::convert::convert_record(after.get());

  bool capitals_side_by_side = false;
  for (int i = 0; i < RECORD_LENGTH; ++i) {
    char b = before[i];
    char a = after[i];
    check(a == b || (is_capital(b) && a == b + 32));
    bool run_start = is_capital(b) && (i == 0 || !is_capital(before[i - 1]));
    if (run_start) check(a == b);
    if (i > 0 && is_capital(b) && is_capital(before[i - 1])) {
      capitals_side_by_side = true;
    }
  }
  if (!capitals_side_by_side) {
    check(std::memcmp(after.get(), before.get(), RECORD_LENGTH) == 0);
  }

  std::unique_ptr<char[]> bounded(new char[RECORD_LENGTH]);
  std::memcpy(bounded.get(), before.get(), RECORD_LENGTH);
  tirmo::convert::convert_record(bounded.get(), last_nonblank);
  check(std::memcmp(bounded.get(), after.get(), RECORD_LENGTH) == 0);

  std::unique_ptr<char[]> plain(new char[RECORD_LENGTH]);
  std::memcpy(plain.get(), before.get(), RECORD_LENGTH);
  tirmo::convert::convert_by_the_rules(plain.get(), last_nonblank);
  check(std::memcmp(plain.get(), after.get(), RECORD_LENGTH) == 0);
  return 0;
}
