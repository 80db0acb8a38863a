// The progress events the run driver raises, and the headless run's
// implementation of them, which needs no screen.
#ifndef TIRMO_PANEL_PROGRESS_EVENTS_H_
#define TIRMO_PANEL_PROGRESS_EVENTS_H_

#include <csignal>
#include <cstddef>
#include <cstdint>

#include "recfile/record_format.h"

namespace tirmo::panel {

// The two lines of the usage screen, 32 characters each.
constexpr int USAGE_LINE_LENGTH = 32;
constexpr char NAME_MISSING_LINE[USAGE_LINE_LENGTH + 1] =
    "FILE NAME MISSING OR WRONG!     ";
constexpr char RUN_AS_LINE[USAGE_LINE_LENGTH + 1] =
    "RUN PROGRAM AS:   TIRMO filename";

// The record count is held as five decimal digits: after 99,999 it wraps
// to 0 and goes on counting.
constexpr uint32_t RECORD_COUNT_MODULUS = 100000;

// The count of the record after the one counted as `count`.
constexpr uint32_t next_record_count(uint32_t count) {
  return count + 1 == RECORD_COUNT_MODULUS ? 0 : count + 1;
}

// Counts records as ProgressEvents::records_counted does, calling
// `show(count)` for each of them; the one loop every kind of events uses,
// inline so that `show` is compiled into it.
template <typename Show>
size_t count_records_until_stop(uint32_t count_before, size_t records,
                                const volatile sig_atomic_t& stop_status,
                                Show show) {
  uint32_t count = count_before;
  for (size_t i = 1; i <= records; ++i) {
    count = next_record_count(count);
    show(count);
    if (stop_status != 0) return i;
  }
  return records;
}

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
  // The record counted event for `records` records one after another, the
  // first of them counted as next_record_count(`count_before`), each as
  // record_counted would show it, until `stop_status` is non-zero after
  // one of them. Returns how many were counted: all of them, or the ones
  // up to that stop. Events that show nothing of each count may count all
  // of them at once whatever `stop_status` says, as they would had the
  // stop been noted a moment later. By default, record_counted for each.
  virtual size_t records_counted(uint32_t count_before, size_t records,
                                 const volatile sig_atomic_t& stop_status);
  virtual void run_finished() = 0;
  virtual void bad_argument() = 0;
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
  // All of them at once.
  size_t records_counted(uint32_t count_before, size_t records,
                         const volatile sig_atomic_t& stop_status) override;
  void run_finished() override;
  void bad_argument() override;

 private:
  int message_fd_;
};

}  // namespace tirmo::panel

#endif  // TIRMO_PANEL_PROGRESS_EVENTS_H_
