// The entry points of the conversion, each through the way of the run.
#include "convert/proper_case.h"

#include <cstddef>
#include <cstdint>

#include "convert/proper_case_for_test.h"
#include "cpu/way.h"
#include "format/record_format.h"

namespace tirmo::convert {
namespace {

void convert_span(const char* from, char* to, size_t length, size_t readable,
                  size_t last_start) {
  static const cpu::SpanConversion chosen = cpu::chosen_way().convert_span;
  chosen(from, to, length, readable, last_start);
}

}  // namespace

void convert_record(char* record) {
  int k = format::RECORD_LENGTH;
  while (k > 1 && record[k - 1] == ' ') --k;
  convert_record(record, k);
}

void convert_record(char* record, int last_nonblank) {
  convert_span(record, record, static_cast<size_t>(last_nonblank),
               format::RECORD_LENGTH, cpu::LAST_EXCEPTION_START);
}

void convert_lines(char* text, size_t length) {
  convert_lines_into(text, length, text);
}

void convert_lines_into(const char* text, size_t length, char* output) {
  convert_span(text, output, length, length, SIZE_MAX);
}

CleanLines convert_clean_lines(const char* from, size_t length, char* to,
                               format::LineEnd kind) {
  static const cpu::Way& way = cpu::chosen_way();
  CleanLines clean;
  clean.length = (kind == format::LineEnd::CR_LF ? way.convert_clean_lines_cr_lf
                                                 : way.convert_clean_lines_lf)(
      from, length, to, &clean.lines);
  return clean;
}

}  // namespace tirmo::convert
