// The proper-case conversion of typical address records.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "bench/address_lines.h"
#include "convert/proper_case.h"
#include "convert/proper_case_for_test.h"
#include "cpu/way.h"
#include "format/record_format.h"

namespace tirmo::bench {
namespace {

// Converts each line as the run does: the record area holds the line and
// blanks, and the conversion is told the last non-blank position.
void BM_ConvertAddressRecords(benchmark::State& state) {
  const std::vector<std::string> lines = address_lines(4096);
  char record[format::RECORD_LENGTH];
  std::memset(record, ' ', sizeof record);
  size_t i = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    const std::string& line = lines[i];
    std::memcpy(record, line.data(), line.size());
    convert::convert_record(record, static_cast<int>(line.size()));
    benchmark::DoNotOptimize(record);
    std::memset(record, ' ', line.size());
    bytes += static_cast<int64_t>(line.size());
    i = (i + 1) % lines.size();
  }
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertAddressRecords);

// A whole 500-character record of capital words: the longest work.
void BM_ConvertFullRecord(benchmark::State& state) {
  char source[format::RECORD_LENGTH];
  for (int i = 0; i < format::RECORD_LENGTH; ++i) {
    source[i] = i % 9 == 8 ? ' ' : static_cast<char>('A' + i % 26);
  }
  char record[format::RECORD_LENGTH];
  for (auto _ : state) {
    std::memcpy(record, source, sizeof record);
    convert::convert_record(record, format::RECORD_LENGTH);
    benchmark::DoNotOptimize(record);
  }
  state.SetBytesProcessed(state.iterations() * format::RECORD_LENGTH);
}
BENCHMARK(BM_ConvertFullRecord);

// The same lines as a text of CR LF lines, converted in bulk as a reader
// could convert a stretch of ordinary lines in its buffer: the cost per
// line without any per-record call.
void BM_ConvertLinesInBulk(benchmark::State& state) {
  const std::vector<std::string> lines = address_lines(4096);
  const std::string source = as_record_file(lines);
  std::string text = source;
  for (auto _ : state) {
    std::memcpy(text.data(), source.data(), source.size());
    convert::convert_lines(text.data(), text.size());
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(source.size()));
  state.SetItemsProcessed(state.iterations() *
                          static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_ConvertLinesInBulk);

// Address lines, from a text into an output of its own, on each way this
// machine runs, to weigh them against each other. The
// text is many distinct lines (about 1.7 MB), taken 64 KiB at a time, a
// piece of a reader's slot each, so that the branch predictor cannot learn
// the lines by heart as it does a short text converted over and over: the
// branches that depend on the letters cost here what they cost in a run.
void BM_ConvertLinesInBulkByWay(benchmark::State& state,
                                cpu::SpanConversion convert_span) {
  constexpr size_t PIECE = 64 * 1024;
  const std::string text = as_record_file(address_lines(65536));
  std::string output(PIECE, ' ');
  size_t at = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    const size_t length = std::min(PIECE, text.size() - at);
    convert_span(text.data() + at, output.data(), length, length, SIZE_MAX);
    benchmark::DoNotOptimize(output.data());
    at = at + length == text.size() ? 0 : at + length;
    bytes += static_cast<int64_t>(length);
  }
  state.SetBytesProcessed(bytes);
}

const bool WAYS_REGISTERED = [] {
  for (const cpu::Way* way : cpu::ways()) {
    if (!cpu::runs_on(*way, cpu::machine_features())) continue;
    benchmark::RegisterBenchmark(
        (std::string("BM_ConvertLinesInBulkByWay/") + way->name).c_str(),
        BM_ConvertLinesInBulkByWay, way->convert_span);
  }
  return true;
}();

}  // namespace
}  // namespace tirmo::bench
