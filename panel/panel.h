// The progress panel and the usage screen drawn on the 80x25 grid: what the
// user sees of a run on a terminal.
#ifndef TIRMO_PANEL_PANEL_H_
#define TIRMO_PANEL_PANEL_H_

#include <cstdint>
#include <memory>
#include <string_view>

#include "panel/view.h"
#include "screen/grid.h"
#include "screen/scan_out.h"
#include "screen/screen.h"
#include "stop/stop.h"

namespace tirmo::panel {

// The panel covers rows PANEL_TOP_ROW to BELOW_PANEL_ROW - 1 of the grid.
constexpr int PANEL_TOP_ROW = 4;
constexpr int PANEL_LINE_COUNT = 8;
// The first row below the panel: where text written to the terminal during
// or after a run (a report, the shell's next line) belongs, so that it
// covers none of the panel.
constexpr int BELOW_PANEL_ROW = PANEL_TOP_ROW + PANEL_LINE_COUNT;
static_assert(BELOW_PANEL_ROW < screen::ROWS);

// The panel's colours, as attribute bytes (screen::sgr_colours shows them
// on a terminal): the framed lines in bright white on blue, and the count
// field from the first record on in yellow on red.
constexpr uint8_t PANEL_ATTRIBUTE = 0x1F;
constexpr uint8_t COUNT_ATTRIBUTE = 0x4E;

// The count field's length in cells.
constexpr int COUNT_LENGTH = 7;

// Edits `count` (a record count, 0 to 99,999; the field has five digits, so
// of a higher number it shows the last five) into the count field: a
// blank, two digits, a comma or blank, three digits, leading zeros as
// blanks.
void edit_count(uint32_t count, char field[COUNT_LENGTH]);

// The view of a run drawn on a terminal: the events rendered through the
// four screen operations and nothing else, and the view's moments through
// the screen's scan-out, with reports, the reasons and the shell's prompt
// below the panel. It writes to no file descriptor but standard error, for
// reasons that do not go to its terminal. A run with nothing to
// draw on uses HeadlessView instead, which skips the grid.
class ProgressPanel : public View {
 public:
  // Draws on the screen of `scan_out`, which it keeps; draws nothing until
  // the first event. A console wait ends once `stop` (outlives the panel)
  // is noted.
  ProgressPanel(std::unique_ptr<screen::ScanOut> scan_out,
                const stop::Stop& stop);
  void run_started(const char* in_name, const char* out_name) override;
  // Two grid writes: the edited count and its attributes.
  void record_counted(uint32_t count) override;
  // The same two writes, once: for the last record of the stretch, or for
  // its first when `stop` is noted already.
  size_t records_counted(uint32_t first_count, size_t records,
                         const stop::Stop& stop) override;
  void run_finished() override;
  void bad_argument() override;
  void wait_for_console_input() override;
  void prepare_output(int fd) override;
  void end_of_run(std::string_view reasons) override;

 private:
  // What record_counted does, for both kinds of call.
  void show_count(uint32_t count);

  std::unique_ptr<screen::ScanOut> scan_out_;
  screen::Screen& screen_;
  const stop::Stop& stop_;
  // The count last edited into the field, and that field but for its last
  // digit (its characters in memory order in one word, the last a blank):
  // the next count, one more, mostly differs in that digit alone.
  uint32_t edited_count_ = 0;
  uint64_t text_but_last_digit_;
  // The run's own text went to standard output (prepare_output), where it
  // ends within a line.
  bool text_on_output_written_ = false;
  bool ended_ = false;
};

}  // namespace tirmo::panel

#endif  // TIRMO_PANEL_PANEL_H_
