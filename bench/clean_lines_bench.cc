// The clean-line scan over address lines, alone, followed by the bulk
// conversion, and both in one pass, as the bulk mover runs them over a
// slot of lines; and a copy of the same bytes, the floor of that work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "bench/address_lines.h"
#include "convert/proper_case.h"
#include "cpu/way.h"
#include "format/line_end.h"

namespace tirmo::bench {
namespace {

// Address lines ended as `kind` says: `count` lines, 4096 of them about
// 110 KB.
std::string address_text(format::LineEnd kind, int count = 4096) {
  std::string text = as_record_file(address_lines(count));
  if (kind == format::LineEnd::LF) {
    std::string unix_text;
    for (const char c : text) {
      if (c != '\r') unix_text += c;
    }
    text = unix_text;
  }
  return text;
}

const char* kind_name(format::LineEnd kind) {
  return kind == format::LineEnd::CR_LF ? "Dos" : "Unix";
}

void BM_CleanLinePrefix(benchmark::State& state) {
  const auto kind = static_cast<format::LineEnd>(state.range(0));
  const std::string text = address_text(kind);
  const cpu::Way& way = cpu::chosen_way();
  const cpu::CleanLineScan scan = kind == format::LineEnd::CR_LF
                                      ? way.clean_lines_cr_lf
                                      : way.clean_lines_lf;
  for (auto _ : state) {
    size_t lines;
    const size_t length = scan(text.data(), text.size(), &lines);
    benchmark::DoNotOptimize(length);
    benchmark::DoNotOptimize(lines);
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

// The whole fast path of a slot, through the run's way: the clean prefix
// found in the input and converted into the output.
void BM_CleanLinesConvertedIntoOutput(benchmark::State& state) {
  const std::string text = address_text(format::LineEnd::CR_LF);
  std::string output(text.size(), ' ');
  for (auto _ : state) {
    const convert::CleanLines clean = convert::convert_clean_lines(
        text.data(), text.size(), output.data(), format::LineEnd::CR_LF);
    benchmark::DoNotOptimize(clean);
    benchmark::DoNotOptimize(output.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_CleanLinesConvertedIntoOutput);

// How a stretch of lines goes from an input into an output.
enum class Pass {
  TWO,   // the way's scan, then its conversion of what the scan found
  ONE,   // the way's scan and conversion in one pass
  COPY,  // the bytes copied as they are: the floor
};

// Address lines from a text into an output of its own, as the mover takes
// them from a slot: many distinct lines (about 1.7 MB), 64 KiB at a time
// from one line start to the next, so that the branch predictor cannot
// learn the lines by heart as it does a short text taken over and over.
void BM_CleanLinesByWay(benchmark::State& state, const cpu::Way* way,
                        format::LineEnd kind, Pass pass) {
  constexpr size_t PIECE = 64 * 1024;
  const std::string text = address_text(kind, 65536);
  std::string output(PIECE, ' ');
  const bool cr_lf = kind == format::LineEnd::CR_LF;
  const cpu::CleanLineScan scan =
      cr_lf ? way->clean_lines_cr_lf : way->clean_lines_lf;
  const cpu::CleanLineConversion convert_clean_lines =
      cr_lf ? way->convert_clean_lines_cr_lf : way->convert_clean_lines_lf;
  size_t at = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    const char* from = text.data() + at;
    const size_t length = std::min(PIECE, text.size() - at);
    size_t lines = 0;
    size_t clean = 0;
    switch (pass) {
      case Pass::TWO:
        clean = scan(from, length, &lines);
        way->convert_span(from, output.data(), clean, clean, SIZE_MAX);
        break;
      case Pass::ONE:
        clean = convert_clean_lines(from, length, output.data(), &lines);
        break;
      case Pass::COPY:
        // To the last line end, as the others take whole lines.
        clean = static_cast<size_t>(
            static_cast<const char*>(memrchr(from, '\n', length)) + 1 - from);
        std::memcpy(output.data(), from, clean);
        break;
    }
    benchmark::DoNotOptimize(lines);
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
    at = at + clean == text.size() ? 0 : at + clean;
    bytes += static_cast<int64_t>(clean);
  }
  state.SetBytesProcessed(bytes);
}

const bool SCANS_REGISTERED = [] {
  for (const cpu::Way* way : cpu::ways()) {
    if (!cpu::runs_on(*way, cpu::machine_features())) continue;
    for (const format::LineEnd kind :
         {format::LineEnd::CR_LF, format::LineEnd::LF}) {
      const std::string name =
          std::string("/") + way->name + "/" + kind_name(kind);
      benchmark::RegisterBenchmark(("BM_CleanLinePrefixByWay" + name).c_str(),
                                   BM_CleanLinePrefixByWay, way, kind);
      benchmark::RegisterBenchmark(
          ("BM_CleanLinesByWay" + name + "/TwoPass").c_str(),
          BM_CleanLinesByWay, way, kind, Pass::TWO);
      benchmark::RegisterBenchmark(
          ("BM_CleanLinesByWay" + name + "/OnePass").c_str(),
          BM_CleanLinesByWay, way, kind, Pass::ONE);
    }
  }
  for (const format::LineEnd kind :
       {format::LineEnd::CR_LF, format::LineEnd::LF}) {
    benchmark::RegisterBenchmark(
        (std::string("BM_CleanLinesByWay/copy/") + kind_name(kind)).c_str(),
        BM_CleanLinesByWay, cpu::ways().front(), kind, Pass::COPY);
  }
  return true;
}();

}  // namespace
}  // namespace tirmo::bench
