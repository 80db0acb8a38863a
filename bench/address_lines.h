// Typical input for the benchmarks: short name-and-address lines in
// capitals, like the mailing lists tirmo is run on.
#ifndef TIRMO_BENCH_ADDRESS_LINES_H_
#define TIRMO_BENCH_ADDRESS_LINES_H_

#include <string>
#include <vector>

namespace tirmo::bench {

// `count` lines of 3 to 8 words (names, street words, state codes, Roman
// numerals, numbers), without line ends; the same lines for the same count.
std::vector<std::string> address_lines(int count);

// The lines as a record file: each followed by CR LF.
std::string as_record_file(const std::vector<std::string>& lines);

// The shapes of record files users have, each made from address lines.
enum class LineShape {
  CLEAN,          // the address lines as they are
  PROPER_CASE,    // the same lines already in proper case
  PADDED,         // every line blank-padded to 80 columns
  THREE_BLANKS,   // three blanks after every line
  TABS,           // the words of a line separated by TABs
  LONG,           // lines of 600 to 1,400 bytes, split into records
  CONTROL_BYTES,  // a form feed or an escaped control byte in every line
};

// The shape's name, as the benchmarks show it.
const char* shape_name(LineShape shape);

// At least `bytes` bytes of lines of `shape`, each followed by CR LF, or
// by LF alone when `lf` is set, made from `distinct` address lines taken in
// turn; the same text for the same arguments.
std::string shaped_text(LineShape shape, size_t bytes, bool lf,
                        int distinct = 4096);

}  // namespace tirmo::bench

#endif  // TIRMO_BENCH_ADDRESS_LINES_H_
