// Records of every shape converted in bulk (convert::convert_records), per
// way and per shape of line, 64 KiB at a time from one record to the next
// into an output of its own, as a slot of a file is; and the same bytes
// copied, the floor of that work. GB/s of input.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "bench/address_lines.h"
#include "convert/records.h"
#include "cpu/way.h"
#include "format/line_end.h"

namespace tirmo::bench {
namespace {

// The input's bytes taken at a time: a slot's worth, from a record start.
constexpr size_t PIECE = 64 * 1024;
// Many distinct lines, so that the branch predictor cannot learn them.
constexpr size_t TEXT_BYTES = 2 * 1024 * 1024;

void BM_RecordsByWay(benchmark::State& state, const cpu::Way* way,
                     LineShape shape, format::LineEnd kind) {
  const std::string text =
      shaped_text(shape, TEXT_BYTES, kind == format::LineEnd::LF);
  std::string output(2 * PIECE, ' ');
  size_t at = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    const size_t length = std::min(PIECE, text.size() - at);
    const convert::Moved moved =
        way == nullptr ? convert::Moved{length, length, 0, false}
                       : convert::convert_records(
                             *way, text.data() + at, length, output.data(),
                             output.size(), kind, SIZE_MAX);
    if (way == nullptr) std::memcpy(output.data(), text.data() + at, length);
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
    if (moved.records == 0 && way != nullptr) {
      state.SkipWithError("no record taken");
      break;
    }
    at += moved.taken;
    // The LF of a CR LF whose CR ended the bytes given is skipped, as the
    // record files skip it.
    if (moved.after_cr && at < text.size() && text[at] == '\n') ++at;
    // The last piece's records that need the bytes after it start over.
    if (text.size() - at < PIECE) at = 0;
    bytes += static_cast<int64_t>(moved.taken);
  }
  state.SetBytesProcessed(bytes);
}

const bool REGISTERED = [] {
  constexpr LineShape SHAPES[] = {
      LineShape::CLEAN,        LineShape::PROPER_CASE, LineShape::PADDED,
      LineShape::THREE_BLANKS, LineShape::TABS,        LineShape::LONG,
      LineShape::CONTROL_BYTES};
  for (const LineShape shape : SHAPES) {
    for (const format::LineEnd kind :
         {format::LineEnd::CR_LF, format::LineEnd::LF}) {
      const std::string tail =
          std::string("/") + shape_name(shape) +
          (kind == format::LineEnd::CR_LF ? "/Dos" : "/Unix");
      for (const cpu::Way* way : cpu::ways()) {
        if (!cpu::runs_on(*way, cpu::machine_features())) continue;
        benchmark::RegisterBenchmark(
            ("BM_RecordsByWay/" + std::string(way->name) + tail).c_str(),
            BM_RecordsByWay, way, shape, kind);
      }
      benchmark::RegisterBenchmark(("BM_RecordsByWay/copy" + tail).c_str(),
                                   BM_RecordsByWay, nullptr, shape, kind);
    }
  }
  return true;
}();

}  // namespace
}  // namespace tirmo::bench
