// The shapes of record files as files, for bench/shapes_ladder.sh:
//
//   tirmo_shaped_lines SHAPE BYTES [lf] > FILE
//     writes at least BYTES bytes of address lines of SHAPE (clean,
//     proper_case, padded_to_80, three_blanks, tabs, long_lines,
//     control_bytes), each its own line, ended by CR LF or, with "lf", by
//     LF alone.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/address_lines.h"

namespace {

using tirmo::bench::LineShape;

constexpr LineShape SHAPES[] = {
    LineShape::CLEAN,        LineShape::PROPER_CASE, LineShape::PADDED,
    LineShape::THREE_BLANKS, LineShape::TABS,        LineShape::LONG,
    LineShape::CONTROL_BYTES};

// About one distinct line in 64 bytes, so that no predictor learns them.
constexpr size_t BYTES_PER_DISTINCT_LINE = 64;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && std::string(argv[3]) != "lf")) {
    std::fprintf(stderr, "usage: tirmo_shaped_lines SHAPE BYTES [lf]\n");
    return 2;
  }
  const size_t bytes = std::strtoull(argv[2], nullptr, 10);
  for (const LineShape shape : SHAPES) {
    if (argv[1] != std::string(tirmo::bench::shape_name(shape))) continue;
    const std::string text = tirmo::bench::shaped_text(
        shape, bytes, argc == 4,
        static_cast<int>(bytes / BYTES_PER_DISTINCT_LINE + 1));
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0
                                                                           : 1;
  }
  std::fprintf(stderr, "tirmo_shaped_lines: no shape %s\n", argv[1]);
  return 2;
}
