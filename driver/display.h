// What the run needs of the screen beyond the progress events.
#ifndef TIRMO_DRIVER_DISPLAY_H_
#define TIRMO_DRIVER_DISPLAY_H_

namespace tirmo::driver {
class Display {
 public:
  virtual ~Display() = default;
  // Brings the terminal fully up to date with the grid now (before a console
  // read may wait).
  virtual void bring_up_to_date() = 0;
  // Right before the run writes to `fd` (standard output or error): the
  // terminal is up to date and ready for that text to appear (pen reset, cursor
  // where a report belongs).
  virtual void before_output(int fd) = 0;
  // The last update at every ending, after the files are closed and before the
  // process exits: terminal up to date and given back as found, prompt at
  // column 0 below the panel.
  virtual void at_ending() = 0;
};
}  // namespace tirmo::driver

#endif  // TIRMO_DRIVER_DISPLAY_H_
