// The run's last text on standard error.
#include "panel/closing_text.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tirmo::panel {
namespace {

// Whether `a` and `b` are descriptors of one file (the same terminal, pipe
// or disk file).
bool same_file(int a, int b) {
  struct stat first, second;
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino &&
         first.st_rdev == second.st_rdev;
}

}  // namespace

void write_closing_text(int fd, std::string_view text, bool line_open_on_output,
                        const stop::Stop& stop) {
  if (text.empty()) return;
  // Written as two, so that telling needs no memory.
  if (line_open_on_output && same_file(fd, STDOUT_FILENO) &&
      stop::write_standard(fd, "\n", 1, stop) != stop::WriteOutcome::WRITTEN) {
    return;
  }
  stop::write_standard(fd, text.data(), text.size(), stop);
}

}  // namespace tirmo::panel
