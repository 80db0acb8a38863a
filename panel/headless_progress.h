// The progress events of a run with no screen to draw on, and the usage
// lines as text on a file descriptor.
#ifndef TIRMO_PANEL_HEADLESS_PROGRESS_H_
#define TIRMO_PANEL_HEADLESS_PROGRESS_H_

#include <cstddef>
#include <cstdint>

#include "panel/progress_events.h"
#include "stop/stop.h"

namespace tirmo::panel {

// Writes the two usage lines to `fd`, each without its trailing blanks and
// ended by a line feed. A failed write loses the rest silently, and so does
// a `stop` (may be null) noted while it waits.
void write_usage_lines(int fd, const stop::Stop* stop = nullptr);

// The events of a run with no screen to draw on: bad_argument writes the
// usage lines to `message_fd` (write_usage_lines), given up on once `stop`
// (may be null; outlives this) is noted; the other events do nothing at
// all, so that a record costs no display work.
class HeadlessProgress : public ProgressEvents {
 public:
  explicit HeadlessProgress(int message_fd = 2,
                            const stop::Stop* stop = nullptr);
  void run_started(const char* in_name, const char* out_name) override;
  void record_counted(uint32_t count) override;
  // All of them at once.
  size_t records_counted(uint32_t first_count, size_t records,
                         const stop::Stop& stop) override;
  void run_finished() override;
  void bad_argument() override;

 private:
  int message_fd_;
  const stop::Stop* stop_;
};

}  // namespace tirmo::panel

#endif  // TIRMO_PANEL_HEADLESS_PROGRESS_H_
