// The view of a run with no screen to draw on.
#ifndef TIRMO_PANEL_HEADLESS_VIEW_H_
#define TIRMO_PANEL_HEADLESS_VIEW_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "panel/view.h"
#include "stop/stop.h"

namespace tirmo::panel {

// Nothing is drawn and the cursor is never moved: bad_argument writes the
// two usage lines to `message_fd` as text (each without its trailing
// blanks, ended by a line feed), and end_of_run the reasons there after
// them; the other events do nothing at all, so that a record costs no
// display work, and the console wait only waits. A write that fails, or
// that waits once `stop` (outlives this) is noted, is given up on
// silently.
class HeadlessView : public View {
 public:
  // What follows, at the end of the run, text the run wrote to a terminal
  // itself (prepare_output tells).
  enum class TextOnTerminal {
    // Nothing: the run's text is all it writes.
    AS_IS,
    // A line end on standard output, so that the prompt starts at column
    // 0: for a terminal the run leaves as it found it without being
    // headless (one too narrow to draw on, or a run ended before it looked).
    LINE_END_AFTER,
  };

  HeadlessView(int message_fd, const stop::Stop& stop,
               TextOnTerminal text_on_terminal = TextOnTerminal::AS_IS);
  void run_started(const char* in_name, const char* out_name) override;
  void record_counted(uint32_t count) override;
  // All of them at once.
  size_t records_counted(uint32_t first_count, size_t records,
                         const stop::Stop& stop) override;
  void run_finished() override;
  void bad_argument() override;
  void wait_for_console_input() override;
  void prepare_output(int fd) override;
  void end_of_run(std::string_view reasons) override;

 private:
  int message_fd_;
  const stop::Stop& stop_;
  TextOnTerminal text_on_terminal_;
  // True once prepare_output was told of a terminal, until the end.
  bool text_on_terminal_written_ = false;
  // True once prepare_output was told of standard output.
  bool text_on_output_written_ = false;
  bool ended_ = false;
};

}  // namespace tirmo::panel

#endif  // TIRMO_PANEL_HEADLESS_VIEW_H_
