// Record starts found by line ends, a NUL escape told apart by the NULs
// right before the line end: the first of a run of NULs is an escape, and
// so is every other one after it.
#include "bulk/record_start.h"

#include <algorithm>
#include <cstring>

#include "format/record_format.h"

namespace tirmo::bulk {
namespace {

// Whether bytes[at] is the data of a NUL escape, bytes[begin] beginning a
// record.
bool escaped(const char* bytes, size_t begin, size_t at) {
  size_t nuls = 0;
  while (at - nuls > begin && bytes[at - nuls - 1] == '\0') ++nuls;
  return nuls % 2 == 1;
}

}  // namespace

size_t next_record_start(const char* bytes, size_t begin, size_t at,
                         size_t length, format::LineEnd kind) {
  const bool cr_lf = kind == format::LineEnd::CR_LF;
  // The LF that ends the line before the cut: at `at` - 1 at the earliest,
  // and after a CR of the bytes for CR LF ends.
  size_t look = std::max(at, begin + 1) - 1;
  if (cr_lf) look = std::max(look, begin + 1);
  while (look < length) {
    const void* found = std::memchr(bytes + look, format::LF, length - look);
    if (found == nullptr) break;
    const size_t lf =
        static_cast<size_t>(static_cast<const char*>(found) - bytes);
    const bool ends_line =
        cr_lf ? bytes[lf - 1] == static_cast<char>(format::CR) &&
                    !escaped(bytes, begin, lf - 1)
              : !escaped(bytes, begin, lf);
    if (ends_line) return lf + 1;
    look = lf + 1;
  }
  return length;
}

}  // namespace tirmo::bulk
