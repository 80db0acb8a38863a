// The conversion in each letter set, record by record as the run converts
// the records it reads one at a time, on an ASCII address list, a European
// list and a Cyrillic one; and, for each list, the ASCII conversion of the
// same bytes, which a run without --letters does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/letter_lines.h"
#include "convert/byte_set_case.h"
#include "convert/proper_case.h"
#include "convert/utf8_case.h"
#include "format/record_format.h"
#include "letters/letter_set.h"

namespace tirmo::bench {
namespace {

using letters::LetterSet;

const char* const LIST_NAMES[] = {"addresses", "european", "cyrillic"};

// What a case of the benchmarks below converts: list state.range(0),
// encoded for set state.range(1), by the set's conversion when
// state.range(2) is 1 and by the ASCII one on the same bytes when it is 0;
// named so in the case's label.
struct Case {
  LetterList list;
  LetterSet set;
  bool by_set;
};

Case case_of(benchmark::State& state) {
  const Case c{static_cast<LetterList>(state.range(0)),
               static_cast<LetterSet>(state.range(1)), state.range(2) != 0};
  state.SetLabel(std::string(LIST_NAMES[state.range(0)]) + " " +
                 letters::letter_set_name(c.set) +
                 (c.by_set ? " by the set" : " by ascii"));
  return c;
}

// Converts each line of the case's list in a record area of blanks.
void BM_LetterSetRecords(benchmark::State& state) {
  const auto [list, set, by_set] = case_of(state);
  const std::vector<std::string> lines = letter_lines(list, set, 4096);
  char record[format::RECORD_LENGTH];
  char spare[convert::CONVERTED_RECORD_CAPACITY];
  std::memset(record, ' ', sizeof record);
  size_t i = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    const std::string& line = lines[i];
    const int length = static_cast<int>(line.size());
    std::memcpy(record, line.data(), line.size());
    if (!by_set) {
      convert::convert_record(record, length);
      benchmark::DoNotOptimize(record);
    } else if (set == LetterSet::UTF_8) {
      benchmark::DoNotOptimize(
          convert::convert_utf8_record(record, length, spare).data());
    } else {
      convert::convert_byte_set_record(set, record, length);
      benchmark::DoNotOptimize(record);
    }
    std::memset(record, ' ', line.size());
    bytes += length;
    i = (i + 1) % lines.size();
  }
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LetterSetRecords)
    ->ArgNames({"list", "set", "by_set"})
    ->ArgsProduct({{0, 1, 2}, {1, 2, 3}, {0, 1}});

// The case's list as a text of LF lines converted in bulk, as the record
// files can convert a stretch of ordinary lines.
void BM_LetterSetLines(benchmark::State& state) {
  const auto [list, set, by_set] = case_of(state);
  std::string source;
  for (const std::string& line : letter_lines(list, set, 4096)) {
    source += line + "\n";
  }
  std::string text = source;
  std::string output(convert::converted_lines_capacity(source.size()), ' ');
  for (auto _ : state) {
    if (!by_set) {
      convert::convert_lines_into(source.data(), source.size(), output.data());
    } else if (set == LetterSet::UTF_8) {
      benchmark::DoNotOptimize(convert::convert_utf8_lines_into(
          source.data(), source.size(), output.data()));
    } else {
      std::memcpy(text.data(), source.data(), source.size());
      convert::convert_byte_set_lines(set, text.data(), text.size());
    }
    benchmark::DoNotOptimize(output.data());
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_LetterSetLines)
    ->ArgNames({"list", "set", "by_set"})
    ->ArgsProduct({{0, 1, 2}, {1, 2, 3}, {0, 1}});

}  // namespace
}  // namespace tirmo::bench
