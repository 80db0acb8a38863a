// The clean-line scan, through the way of the run (cpu/way.h).
#include "bulk/clean_lines.h"

#include "cpu/way.h"

namespace tirmo::bulk {

CleanLines clean_line_prefix(const char* bytes, size_t length,
                             format::LineEnd kind) {
  static const cpu::Way& way = cpu::chosen_way();
  CleanLines clean;
  clean.length = (kind == format::LineEnd::CR_LF
                      ? way.clean_lines_cr_lf
                      : way.clean_lines_lf)(bytes, length, &clean.lines);
  return clean;
}

}  // namespace tirmo::bulk
