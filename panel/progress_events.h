// The progress events the run driver raises, and the headless run's
// implementation of them, which needs no screen.
#ifndef TIRMO_PANEL_PROGRESS_EVENTS_H_
#define TIRMO_PANEL_PROGRESS_EVENTS_H_

#include <cstdint>

#include "recfile/record_format.h"

namespace tirmo::panel {

// The two lines of the usage screen, 32 characters each.
constexpr int USAGE_LINE_LENGTH = 32;
constexpr char NAME_MISSING_LINE[USAGE_LINE_LENGTH + 1] =
    "FILE NAME MISSING OR WRONG!     ";
constexpr char RUN_AS_LINE[USAGE_LINE_LENGTH + 1] =
    "RUN PROGRAM AS:   TIRMO filename";

// The four progress events the run driver raises, in this order: run
// started, record counted (once per record), run finished; or bad argument
// instead of all of them.
class ProgressEvents {
 public:
  virtual ~ProgressEvents() = default;
  // Both names are recfile::NAME_LENGTH-character fields, blank padded, as the
  // driver holds them.
  virtual void run_started(const char* in_name, const char* out_name) = 0;
  // `count` is the record count, 0 to 99,999.
  virtual void record_counted(uint32_t count) = 0;
  virtual void run_finished() = 0;
  virtual void bad_argument() = 0;
  // False when record_counted shows nothing and does nothing, so that a
  // run may count a stretch of records at once without a call for each.
  virtual bool shows_each_count() const { return true; }
};

// Writes the two usage lines to `fd`, each without its trailing blanks and
// ended by a line feed. A failed write loses the rest silently.
void write_usage_lines(int fd);

// The events of a run with no screen to draw on: bad_argument writes the
// usage lines to `message_fd` (write_usage_lines); the other events do
// nothing at all, so that a record costs no display work.
class HeadlessProgress : public ProgressEvents {
 public:
  explicit HeadlessProgress(int message_fd = 2);
  void run_started(const char* in_name, const char* out_name) override;
  void record_counted(uint32_t count) override;
  void run_finished() override;
  void bad_argument() override;
  bool shows_each_count() const override { return false; }

 private:
  int message_fd_;
};

}  // namespace tirmo::panel

#endif  // TIRMO_PANEL_PROGRESS_EVENTS_H_
