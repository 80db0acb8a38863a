// What a run's endings need of the screen beyond the progress events: the
// terminal brought up to date at the moments a user must see it whole. (A
// console read that may wait is the file system's moment: main hands it a
// hook of its own.)
#ifndef TIRMO_DRIVER_DISPLAY_H_
#define TIRMO_DRIVER_DISPLAY_H_

namespace tirmo::driver {

// The screen as the endings see it: the moments the terminal must be
// brought up to date. A run with no terminal gets one that does nothing.
class Display {
 public:
  virtual ~Display() = default;
  // Right before the run writes to `fd` (standard output or error): the
  // terminal is up to date and ready for that text to appear (pen reset,
  // cursor where a report belongs).
  virtual void prepare_output(int fd) = 0;
  // The last update at every ending, after the files are closed and before
  // the process exits: terminal up to date and given back as found, prompt
  // at column 0 below the panel.
  virtual void end_of_run() = 0;
};

}  // namespace tirmo::driver

#endif  // TIRMO_DRIVER_DISPLAY_H_
