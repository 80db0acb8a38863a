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

}  // namespace tirmo::bench

#endif  // TIRMO_BENCH_ADDRESS_LINES_H_
