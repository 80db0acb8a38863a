// Test support: the run with its bulk moves chosen by the test, so that
// moving records in bulk can be held against reading and writing every
// record one by one, and a mover against the run it serves.
#ifndef TIRMO_DRIVER_RUN_FOR_TEST_H_
#define TIRMO_DRIVER_RUN_FOR_TEST_H_

#include <string>

#include "driver/driver.h"
#include "recfile/record_move.h"

namespace tirmo::driver {

// run(), with the records at hand moved in bulk by `bulk` instead of the
// run's own bulk::RecordMover; with `bulk` null none are, and every
// record goes through read_next and write_record: the plain way that
// moving them must match byte for byte.
int run_moving_for_test(const std::string& command_tail,
                        RunEnvironment& environment,
                        recfile::BulkConversion* bulk);

}  // namespace tirmo::driver

#endif  // TIRMO_DRIVER_RUN_FOR_TEST_H_
