// The view of a run that draws nothing.
#include "panel/headless_view.h"

#include <unistd.h>

#include <string>

#include "panel/closing_text.h"
#include "panel/usage_lines.h"
#include "stop/console_wait.h"

namespace tirmo::panel {
namespace {

// Writes `text` without its trailing blanks, then a line feed, to `fd`.
void write_line(int fd, const char* text, int length, const stop::Stop& stop) {
  std::string line(text, length);
  line.erase(line.find_last_not_of(' ') + 1);
  line.push_back('\n');
  stop::write_standard(fd, line.data(), line.size(), stop);
}

}  // namespace

HeadlessView::HeadlessView(int message_fd, const stop::Stop& stop,
                           TextOnTerminal text_on_terminal)
    : message_fd_(message_fd),
      stop_(stop),
      text_on_terminal_(text_on_terminal) {}

void HeadlessView::run_started(const char*, const char*) {}

void HeadlessView::record_counted(uint32_t) {}

size_t HeadlessView::records_counted(uint32_t, size_t records,
                                     const stop::Stop&) {
  return records;
}

void HeadlessView::run_finished() {}

void HeadlessView::bad_argument() {
  write_line(message_fd_, NAME_MISSING_LINE, USAGE_LINE_LENGTH, stop_);
  write_line(message_fd_, RUN_AS_LINE, USAGE_LINE_LENGTH, stop_);
}

void HeadlessView::wait_for_console_input() {
  while (!stop::wait_for_console_input(stop_, nullptr)) {
  }
}

void HeadlessView::prepare_output(int fd) {
  if (fd == STDOUT_FILENO) text_on_output_written_ = true;
  if (text_on_terminal_ == TextOnTerminal::LINE_END_AFTER && isatty(fd)) {
    text_on_terminal_written_ = true;
  }
}

void HeadlessView::end_of_run(std::string_view reasons) {
  if (ended_) return;
  ended_ = true;
  bool line_open = text_on_output_written_;
  if (text_on_terminal_written_) {
    stop::write_standard(STDOUT_FILENO, "\r\n", 2, stop_);
    line_open = false;
  }
  write_closing_text(message_fd_, reasons, line_open, stop_);
}

}  // namespace tirmo::panel
