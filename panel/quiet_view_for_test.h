// Test support: a view that shows nothing and never waits, for tests that
// note only some of what the run driver raises.
#ifndef TIRMO_PANEL_QUIET_VIEW_FOR_TEST_H_
#define TIRMO_PANEL_QUIET_VIEW_FOR_TEST_H_

#include <cstdint>
#include <string_view>

#include "panel/view.h"

namespace tirmo::panel {

// Every event and every moment does nothing; records_counted counts one by
// one, as View's does.
class QuietView : public View {
 public:
  void run_started(const char*, const char*) override {}
  void record_counted(uint32_t) override {}
  void run_finished() override {}
  void bad_argument() override {}
  void wait_for_console_input() override {}
  void prepare_output(int) override {}
  void end_of_run(std::string_view) override {}
};

}  // namespace tirmo::panel

#endif  // TIRMO_PANEL_QUIET_VIEW_FOR_TEST_H_
