// The progress events of a run that draws nothing, and the usage lines as
// text on a file descriptor.
#include "panel/headless_progress.h"

#include <string>

#include "panel/usage_lines.h"
#include "screen/write_all.h"

namespace tirmo::panel {
namespace {

// Writes `text` without its trailing blanks, then a line feed, to `fd`.
void write_line(int fd, const char* text, int length) {
  std::string line(text, length);
  line.erase(line.find_last_not_of(' ') + 1);
  line.push_back('\n');
  screen::write_all(fd, line.data(), line.size());
}

}  // namespace

void write_usage_lines(int fd) {
  write_line(fd, NAME_MISSING_LINE, USAGE_LINE_LENGTH);
  write_line(fd, RUN_AS_LINE, USAGE_LINE_LENGTH);
}

HeadlessProgress::HeadlessProgress(int message_fd) : message_fd_(message_fd) {}

void HeadlessProgress::run_started(const char*, const char*) {}

void HeadlessProgress::record_counted(uint32_t) {}

size_t HeadlessProgress::records_counted(uint32_t, size_t records,
                                         const volatile sig_atomic_t&) {
  return records;
}

void HeadlessProgress::run_finished() {}

void HeadlessProgress::bad_argument() { write_usage_lines(message_fd_); }

}  // namespace tirmo::panel
