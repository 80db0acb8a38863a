// The two kinds of text a record file reads and writes.
#ifndef TIRMO_FORMAT_LINE_END_H_
#define TIRMO_FORMAT_LINE_END_H_

#include <cstdint>

namespace tirmo::format {

// How the lines of a text file end.
enum class LineEnd : uint8_t {
  CR_LF,  // DOS text: CR ends a line, LF alone is skipped
  LF,     // Unix text: LF ends a line too, and CR LF is one line end
};

}  // namespace tirmo::format

#endif  // TIRMO_FORMAT_LINE_END_H_
