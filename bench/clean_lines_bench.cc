// The clean-line scan over address lines, alone and followed by the bulk
// conversion, as a record reader would run both over a slot of lines.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/address_lines.h"
#include "bulk/clean_lines.h"
#include "convert/proper_case.h"
#include "cpu/way.h"

namespace tirmo::bench {
namespace {

// About 110 KB of address lines, ended as `kind` says.
std::string address_text(format::LineEnd kind) {
  std::string text = as_record_file(address_lines(4096));
  if (kind == format::LineEnd::LF) {
    std::string unix_text;
    for (const char c : text) {
      if (c != '\r') unix_text += c;
    }
    text = unix_text;
  }
  return text;
}

void BM_CleanLinePrefix(benchmark::State& state) {
  const auto kind = static_cast<format::LineEnd>(state.range(0));
  const std::string text = address_text(kind);
  for (auto _ : state) {
    const bulk::CleanLines clean =
        bulk::clean_line_prefix(text.data(), text.size(), kind);
    benchmark::DoNotOptimize(clean);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_CleanLinePrefix)
    ->Arg(static_cast<int>(format::LineEnd::CR_LF))
    ->Arg(static_cast<int>(format::LineEnd::LF));

// The same on each way this machine runs, to weigh them against each
// other.
void BM_CleanLinePrefixByWay(benchmark::State& state, const cpu::Way* way,
                             format::LineEnd kind) {
  const std::string text = address_text(kind);
  const cpu::CleanLineScan scan = kind == format::LineEnd::CR_LF
                                      ? way->clean_lines_cr_lf
                                      : way->clean_lines_lf;
  for (auto _ : state) {
    size_t lines;
    const size_t length = scan(text.data(), text.size(), &lines);
    benchmark::DoNotOptimize(length);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
}

const bool SCANS_REGISTERED = [] {
  for (const cpu::Way* way : cpu::ways()) {
    if (!cpu::runs_on(*way, cpu::machine_features())) continue;
    for (const format::LineEnd kind :
         {format::LineEnd::CR_LF, format::LineEnd::LF}) {
      benchmark::RegisterBenchmark(
          (std::string("BM_CleanLinePrefixByWay/") + way->name +
           (kind == format::LineEnd::CR_LF ? "/Dos" : "/Unix"))
              .c_str(),
          BM_CleanLinePrefixByWay, way, kind);
    }
  }
  return true;
}();

// The whole fast path of a slot: the clean prefix found in the input
// and converted into the output.
void BM_CleanLinesConvertedIntoOutput(benchmark::State& state) {
  const std::string text = address_text(format::LineEnd::CR_LF);
  std::string output(text.size(), ' ');
  for (auto _ : state) {
    const bulk::CleanLines clean = bulk::clean_line_prefix(
        text.data(), text.size(), format::LineEnd::CR_LF);
    convert::convert_lines_into(text.data(), clean.length, output.data());
    benchmark::DoNotOptimize(output.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_CleanLinesConvertedIntoOutput);

}  // namespace
}  // namespace tirmo::bench
