// The entry points of the conversion, each through the fastest way of
// converting that this machine runs, chosen at the first call.
#include "convert/proper_case.h"

#include <cstddef>
#include <cstdint>

#include "convert/conversion_paths.h"

namespace tirmo::convert {
namespace {

void convert_span(const char* from, char* to, size_t length, size_t readable,
                  size_t last_start) {
  static const paths::SpanConversion chosen =
      paths::conversion_paths().back().convert_span;
  chosen(from, to, length, readable, last_start);
}

}  // namespace

namespace paths {

std::vector<ConversionPath> conversion_paths() {
  std::vector<ConversionPath> all = {{"RunByRun", convert_span_run_by_run}};
#if defined(__SSE2__)
  all.push_back({"Sse2", convert_span_sse2});
#endif
#if defined(TIRMO_CONVERT_HAS_AVX2_PATH)
  if (cpu_runs_avx2_path()) all.push_back({"Avx2", convert_span_avx2});
#endif
  return all;
}

}  // namespace paths

void convert_record(char* record) {
  int k = RECORD_LENGTH;
  while (k > 1 && record[k - 1] == ' ') --k;
  convert_record(record, k);
}

void convert_record(char* record, int last_nonblank) {
  convert_span(record, record, static_cast<size_t>(last_nonblank),
               RECORD_LENGTH, paths::LAST_EXCEPTION_START);
}

void convert_lines(char* text, size_t length) {
  convert_lines_into(text, length, text);
}

void convert_lines_into(const char* text, size_t length, char* output) {
  convert_span(text, output, length, length, SIZE_MAX);
}

}  // namespace tirmo::convert
