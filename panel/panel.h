// The progress panel and the usage screen: what the user sees of a run.
#ifndef TIRMO_PANEL_PANEL_H_
#define TIRMO_PANEL_PANEL_H_

#include <cstdint>

#include "screen/screen.h"

namespace tirmo::panel {

// The four progress events the run driver raises, in this order: run
// started, record counted (once per record), run finished; or bad argument
// instead of all of them.
class ProgressEvents {
 public:
  virtual ~ProgressEvents() = default;
  // Both names are 20-character fields, blank padded, as the driver holds
  // them.
  virtual void run_started(const char* in_name, const char* out_name) = 0;
  // `count` is the record count, 0 to 99,999.
  virtual void record_counted(uint32_t count) = 0;
  virtual void run_finished() = 0;
  virtual void bad_argument() = 0;
};

// Edits `count` (0 to 99,999) into the 7-character count field: a blank,
// two digits, a comma or blank, three digits, leading zeros as blanks.
void edit_count(uint32_t count, char field[7]);

// The events rendered through the four screen operations. When the screen
// is headless, bad_argument also writes its two lines, trailing blanks
// dropped, each ended by a line feed, to `message_fd`.
class ProgressPanel : public ProgressEvents {
 public:
  explicit ProgressPanel(screen::Screen& screen, int message_fd = 2);
  void run_started(const char* in_name, const char* out_name) override;
  void record_counted(uint32_t count) override;
  void run_finished() override;
  void bad_argument() override;

 private:
  screen::Screen& screen_;
  int message_fd_;
};

}  // namespace tirmo::panel

#endif  // TIRMO_PANEL_PANEL_H_
