// The tests' way of running one of a way's passes of lines (plain lines,
// TAB lines) on a text: from and into heap allocations exactly as long as
// may be read and written, so that AddressSanitizer sees a stray byte.
#ifndef TIRMO_CPU_LINE_PASSES_FOR_TEST_H_
#define TIRMO_CPU_LINE_PASSES_FOR_TEST_H_

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

#include "cpu/way.h"

namespace tirmo::cpu {

// What a pass took and gave, and the bytes it put.
struct PassResult {
  PlainLines lines;
  std::string written;
};

// `pass` on `text`, with `room` bytes to write and at most `most` lines.
inline PassResult run_pass(PlainLineConversion pass, const std::string& text,
                           size_t room, size_t most) {
  std::unique_ptr<char[]> from(new char[std::max<size_t>(text.size(), 1)]);
  std::copy(text.begin(), text.end(), from.get());
  std::unique_ptr<char[]> to(new char[std::max<size_t>(room, 1)]);
  PassResult r;
  r.lines = pass(from.get(), text.size(), to.get(), room, most);
  r.written.assign(to.get(), r.lines.put);
  return r;
}

}  // namespace tirmo::cpu

#endif  // TIRMO_CPU_LINE_PASSES_FOR_TEST_H_
