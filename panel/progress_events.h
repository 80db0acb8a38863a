// The progress events: what the run driver tells of a run, for whatever
// shows it.
#ifndef TIRMO_PANEL_PROGRESS_EVENTS_H_
#define TIRMO_PANEL_PROGRESS_EVENTS_H_

#include <cstddef>
#include <cstdint>

#include "format/record_format.h"
#include "stop/stop.h"

namespace tirmo::panel {

// The four progress events the run driver raises, in this order: run
// started, record counted (once per record, or for a stretch of records at
// once through records_counted), run finished; or bad argument instead of
// all of them. The driver owns the record count and hands each
// of its values over; the events only show them.
class ProgressEvents {
 public:
  virtual ~ProgressEvents() = default;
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
  // Events whose shown counts nobody can look at in between may show only
  // that one and count the stretch whole unless `stop` is noted already;
  // events that show nothing may count it whole whatever `stop` says: as
  // they would had the stop come a moment later. By default,
  // record_counted for each, until `stop` is noted after one of them.
  virtual size_t records_counted(uint32_t first_count, size_t records,
                                 const stop::Stop& stop);
  // After the last record, before the files are closed.
  virtual void run_finished() = 0;
  // Instead of all the others, when the argument is blank or the input
  // cannot be opened.
  virtual void bad_argument() = 0;
};

}  // namespace tirmo::panel

#endif  // TIRMO_PANEL_PROGRESS_EVENTS_H_
