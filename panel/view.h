// The view of a run: everything the run driver shows the user, and every
// moment it hands the terminal to them, in one interface. The driver raises
// them; the program gives it the view that fits its console, the panel
// drawn on the screen or a headless run's.
#ifndef TIRMO_PANEL_VIEW_H_
#define TIRMO_PANEL_VIEW_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "stop/console_wait.h"
#include "stop/stop.h"

namespace tirmo::panel {

// The four progress events the run driver raises, in this order: run
// started, record counted (once per record, or for a stretch of records at
// once through records_counted), run finished; or bad argument instead of
// all of them. The driver owns the record count and hands each of its
// values over; the events only show them. Around them, the moments the
// terminal must be up to date for the user: a wait for the console
// (wait_for_console_input, which the console reads call), text the run
// writes itself (prepare_output) and the end of the run (end_of_run).
class View : public stop::ConsoleWait {
 public:
  // Both names are format::NAME_LENGTH-character fields, blank padded, as
  // the driver holds them.
  virtual void run_started(const char* in_name, const char* out_name) = 0;
  // `count` is the record count, 0 to 99,999.
  virtual void record_counted(uint32_t count) = 0;
  // The record counted event for `records` records one after another,
  // counted as `first_count`, `first_count` + 1, and so on (the driver
  // splits a stretch where the count wraps, so all of them are record
  // counts), handed on together. Returns how many were counted: all of
  // them, or, once `stop` is noted, the ones up to the record it came
  // after. The last count shown is that of the last record counted.
  // Views whose shown counts nobody can look at in between may show only
  // that one and count the stretch whole unless `stop` is noted already;
  // views that show nothing may count it whole whatever `stop` says: as
  // they would had the stop come a moment later. By default,
  // record_counted for each, until `stop` is noted after one of them.
  virtual size_t records_counted(uint32_t first_count, size_t records,
                                 const stop::Stop& stop);
  // After the last record, before the files are closed.
  virtual void run_finished() = 0;
  // Instead of all the others, when the argument is blank or the input
  // cannot be opened.
  virtual void bad_argument() = 0;

  // Right before the run writes text to `fd` (standard output or error)
  // itself: the terminal is up to date and ready for that text to appear
  // (pen reset, cursor where a report belongs).
  virtual void prepare_output(int fd) = 0;
  // The last update at every ending, after the files are closed and before
  // the process exits: the terminal up to date and given back as found,
  // the prompt at column 0 below the panel; then the run's `reasons`
  // (lines for standard error; may be empty) on standard error, on the
  // terminal below everything drawn, in their order behind whatever of the
  // update reaches it later. Once is enough; later calls do nothing.
  virtual void end_of_run(std::string_view reasons) = 0;
};

}  // namespace tirmo::panel

#endif  // TIRMO_PANEL_VIEW_H_
