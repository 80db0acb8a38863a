// The mover with and without helpers, on real files: the record loop with
// it writes what the loop writes without it, whoever converts the parts.
#include "bulk/clean_line_mover.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>

#include "convert/proper_case.h"
#include "recfile/record_area.h"
#include "recfile/record_reader.h"
#include "recfile/record_writer.h"
#include "storage/temp_directory_for_test.h"

namespace tirmo::bulk {
namespace {

class CleanLineMoverTest : public storage::TempWorkingDirectoryTest {
 protected:
  // Converts IN.TXT into OUT.TIR by the driver's loop: with a mover of
  // `helpers` helpers before each record, or (helpers < 0) every record
  // read and written one by one. Returns the output and the records moved.
  std::string convert(int helpers, size_t* moved) {
    std::remove(path("OUT.TIR").c_str());
    std::unique_ptr<storage::FileSystem> files =
        storage::new_linux_file_system(nullptr);
    recfile::OpenFileTable table;
    recfile::RecordArea area;
    recfile::FileStatus status;
    const char* in_name = "IN.TXT              ";
    const char* out_name = "OUT.TIR             ";
    recfile::RecordReader input(*files, table, in_name, area, &status);
    recfile::RecordWriter output(*files, table, out_name, area, nullptr);
    EXPECT_TRUE(input.open().ok());
    EXPECT_TRUE(output.open(input.line_end()).ok());
    *moved = 0;
    {
      CleanLineMover mover(input, output, std::max(helpers, 0));
      while (true) {
        if (helpers >= 0) {
          const size_t lines = mover.convert_at_hand();
          if (lines > 0) {
            mover.hand_on(lines);
            *moved += lines;
            continue;
          }
        }
        area.blank();
        if (input.read_next().at_end()) break;
        if (area.extent > 0) convert::convert_record(area.text, area.extent);
        output.write_record();
      }
    }
    input.close();
    output.close();
    return get("OUT.TIR");
  }
};

TEST_F(CleanLineMoverTest, HelpersOrNoneTheOutputIsTheRecordLoops) {
  static const char* const WORDS[] = {
      "JOHN", "SMITH", "III", "MCDONALD", "PO BOX 12", "NY 10001", "a", "IV"};
  std::mt19937 random(7);
  for (const std::string eol : {"\r\n", "\n"}) {
    SCOPED_TRACE(eol == "\n" ? "LF" : "CR LF");
    std::string text;
    while (text.size() < 3 * storage::LINUX_SLOT_SIZE) {
      std::string line;
      for (int w = static_cast<int>(random() % 7); w > 0; --w) {
        line += WORDS[random() % std::size(WORDS)];
        line += ' ';
      }
      if (!line.empty()) line.pop_back();
      // Now and then a line the record loop must take.
      if (random() % 500 == 0) line += "\tTAB";
      text += line + eol;
    }
    put("IN.TXT", text);
    size_t moved = 0;
    const std::string one_by_one = convert(-1, &moved);
    for (const int helpers : {0, 1, CleanLineMover::HELPERS}) {
      SCOPED_TRACE(helpers);
      EXPECT_TRUE(convert(helpers, &moved) == one_by_one);
      EXPECT_GT(moved, 0u);
    }
  }
}

}  // namespace
}  // namespace tirmo::bulk
