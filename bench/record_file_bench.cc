// Reading and writing record files: through the in-memory file layer, and
// through the Linux one on a temporary file, DOS text beside Unix text.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/address_lines.h"
#include "recfile/record_area_for_test.h"
#include "recfile/record_reader.h"
#include "recfile/record_writer.h"
#include "storage/memory_file_system.h"

namespace tirmo::bench {
namespace {

constexpr int LINES = 100000;

// A record reader or writer with its own name field and record area.
template <class File>
struct BenchFile {
  char name[format::NAME_LENGTH];
  recfile::RecordArea area;
  recfile::FileStatus status = recfile::STATUS_OK;
  File file;

  BenchFile(storage::FileSystem& fs, recfile::OpenFileTable& table,
            const std::string& file_name)
      : file(fs, table, name, area, &status) {
    std::memset(name, ' ', sizeof name);
    std::memcpy(name, file_name.data(), file_name.size());
  }
};

// The address lines with CR LF (state.range(0) == 0) or LF line ends.
std::string address_text(bool unix_text) {
  if (!unix_text) return as_record_file(address_lines(LINES));
  std::string bytes;
  for (const std::string& line : address_lines(LINES)) bytes += line + "\n";
  return bytes;
}

// Reads every record, blanking the area before each read as the run does;
// -1 when a file operation fails.
int64_t read_all(storage::FileSystem& fs, const std::string& name) {
  recfile::OpenFileTable table;
  BenchFile<recfile::RecordReader> in(fs, table, name);
  if (!in.file.open().ok()) return -1;
  int64_t records = 0;
  while (true) {
    in.area.blank();
    if (!in.file.read_next().ok()) break;
    benchmark::DoNotOptimize(in.area.text);
    ++records;
  }
  if (!in.file.close().ok()) return -1;
  return records;
}

// Reading a file of address lines in memory.
void BM_ReadRecords(benchmark::State& state) {
  storage::MemoryFileSystem fs;
  const std::string bytes = address_text(state.range(0) != 0);
  fs.put("IN.TXT", bytes);
  for (auto _ : state) benchmark::DoNotOptimize(read_all(fs, "IN.TXT"));
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(bytes.size()));
  state.SetLabel(state.range(0) ? "LF" : "CR LF");
}
BENCHMARK(BM_ReadRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reading the same lines from a real file through the Linux layer: Unix
// text (LF) is to read as fast as DOS text (CR LF).
void BM_ReadRecordsFromDisk(benchmark::State& state) {
  const std::string bytes = address_text(state.range(0) != 0);
  char directory[] = "/tmp/tirmo-bench-XXXXXX";
  if (mkdtemp(directory) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string path = std::string(directory) + "/IN.TXT";
  std::ofstream(path, std::ios::binary) << bytes;
  std::unique_ptr<storage::FileSystem> fs =
      storage::new_linux_file_system(nullptr);
  const std::string old_directory = std::filesystem::current_path();
  if (chdir(directory) != 0) state.SkipWithError("no chdir");
  for (auto _ : state) benchmark::DoNotOptimize(read_all(*fs, "IN.TXT"));
  if (chdir(old_directory.c_str()) != 0) state.SkipWithError("no chdir");
  std::remove(path.c_str());
  rmdir(directory);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(bytes.size()));
  state.SetLabel(state.range(0) ? "LF" : "CR LF");
}
BENCHMARK(BM_ReadRecordsFromDisk)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// Writes address records, each assigned to the area as a caller builds it.
void BM_WriteRecords(benchmark::State& state) {
  const std::vector<std::string> lines = address_lines(LINES);
  const int64_t bytes = static_cast<int64_t>(as_record_file(lines).size());
  for (auto _ : state) {
    storage::MemoryFileSystem fs;
    recfile::OpenFileTable table;
    BenchFile<recfile::RecordWriter> out(fs, table, "OUT.TIR");
    bool written = out.file.open().ok();
    for (const std::string& line : lines) {
      recfile::assign_record(out.area, line);
      written = out.file.write_record().ok() && written;
    }
    if (!out.file.close().ok() || !written) {
      state.SkipWithError("a write failed");
      return;
    }
    benchmark::DoNotOptimize(fs.get("OUT.TIR").size());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_WriteRecords)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tirmo::bench
