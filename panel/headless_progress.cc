// The progress events of a run that draws nothing, and the usage lines as
// text on a file descriptor.
#include "panel/headless_progress.h"

#include <string>

#include "panel/usage_lines.h"
#include "stop/stop.h"

namespace tirmo::panel {
namespace {

// Writes `text` without its trailing blanks, then a line feed, to `fd`.
void write_line(int fd, const char* text, int length, const stop::Stop* stop) {
  std::string line(text, length);
  line.erase(line.find_last_not_of(' ') + 1);
  line.push_back('\n');
  if (stop != nullptr) {
    stop::write_standard(fd, line.data(), line.size(), *stop);
  } else {
    stop::write_all(fd, line.data(), line.size());
  }
}

}  // namespace

void write_usage_lines(int fd, const stop::Stop* stop) {
  write_line(fd, NAME_MISSING_LINE, USAGE_LINE_LENGTH, stop);
  write_line(fd, RUN_AS_LINE, USAGE_LINE_LENGTH, stop);
}

HeadlessProgress::HeadlessProgress(int message_fd, const stop::Stop* stop)
    : message_fd_(message_fd), stop_(stop) {}

void HeadlessProgress::run_started(const char*, const char*) {}

void HeadlessProgress::record_counted(uint32_t) {}

size_t HeadlessProgress::records_counted(uint32_t, size_t records,
                                         const stop::Stop&) {
  return records;
}

void HeadlessProgress::run_finished() {}

void HeadlessProgress::bad_argument() { write_usage_lines(message_fd_, stop_); }

}  // namespace tirmo::panel
