// Reading and writing record files through the in-memory file layer.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/address_lines.h"
#include "recfile/memory_file_system.h"
#include "recfile/record_file.h"

namespace tirmo::bench {
namespace {

using recfile::RecordFile;

constexpr int LINES = 100000;

// A record file with its own name field and record area.
struct BenchFile {
  char name[recfile::NAME_LENGTH];
  char record[recfile::RECORD_LENGTH];
  recfile::FileStatus status = recfile::STATUS_OK;
  RecordFile file;

  BenchFile(recfile::FileSystem& fs, recfile::OpenFileTable& table,
            const char* file_name) {
    std::memset(name, ' ', sizeof name);
    std::memcpy(name, file_name, std::strlen(file_name));
    std::memset(record, ' ', sizeof record);
    file.file_system = &fs;
    file.open_files = &table;
    file.name_field = name;
    file.record_area = record;
    file.status_item = &status;
  }
};

// Reads every record of a file of address lines, blanking the record area
// before each read as the run does.
void BM_ReadRecords(benchmark::State& state) {
  recfile::MemoryFileSystem fs;
  recfile::OpenFileTable table;
  const std::string bytes = as_record_file(address_lines(LINES));
  fs.put("IN.TXT", bytes);
  for (auto _ : state) {
    BenchFile in(fs, table, "IN.TXT");
    recfile::open_input(in.file);
    while (true) {
      std::memset(in.record, ' ', in.file.record_extent);
      in.file.record_extent = 0;
      if (recfile::read_next(in.file).code[0] != '0') break;
      benchmark::DoNotOptimize(in.record);
    }
    recfile::close_file(in.file);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond);

// Writes address records, each told how far it reaches.
void BM_WriteRecords(benchmark::State& state) {
  const std::vector<std::string> lines = address_lines(LINES);
  const int64_t bytes = static_cast<int64_t>(as_record_file(lines).size());
  for (auto _ : state) {
    recfile::MemoryFileSystem fs;
    recfile::OpenFileTable table;
    BenchFile out(fs, table, "OUT.TIR");
    recfile::open_output(out.file);
    for (const std::string& line : lines) {
      std::memcpy(out.record, line.data(), line.size());
      std::memset(out.record + line.size(), ' ',
                  std::max<int64_t>(0, out.file.record_extent -
                                           static_cast<int64_t>(line.size())));
      out.file.record_extent = static_cast<int>(line.size());
      recfile::write_record(out.file);
    }
    recfile::close_file(out.file);
    benchmark::DoNotOptimize(fs.get("OUT.TIR").size());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_WriteRecords)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tirmo::bench
