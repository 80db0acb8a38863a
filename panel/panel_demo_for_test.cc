// Test-only program: raises the progress events as a run would, on the
// controlling terminal, so that tests can read the panel back from a
// terminal emulator before the real program exists.
//
//   panel_demo_for_test run IN OUT N [HOLD_DIR]   run started with names IN
//       and OUT, N records counted, run finished. With HOLD_DIR, after the
//       records it sets the terminal title to "tirmo-test-held" and waits
//       (at most 60 s) for the file HOLD_DIR/go before finishing.
//   panel_demo_for_test bad                       the bad-argument event
//   panel_demo_for_test fatal IN OUT N            run started, N records,
//       then the fatal report with number 012 on standard output and exit
//       status 32, as when the output cannot be written
//   panel_demo_for_test stopped IN OUT N          run started, N records,
//       then exit status 150 without run finished, as after a user break
//
// A terminal narrower than 80 columns gets the report with number 197 and
// exit status 1.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "driver/record_count.h"
#include "panel/panel.h"
#include "screen/console.h"

namespace {

// `text` blank-padded or cut to a 20-character name field.
std::string name_field(const char* text) {
  std::string field(text);
  field.resize(20, ' ');
  return field;
}

// Lets the test look at the screen in the middle of the run.
void hold(const std::string& directory) {
  const int tty = open("/dev/tty", O_WRONLY | O_CLOEXEC);
  if (tty >= 0) {
    const char title[] = "\033]2;tirmo-test-held\007";
    if (write(tty, title, sizeof title - 1) < 0) {
      // The test then times out waiting for the title.
    }
    close(tty);
  }
  const std::string go = directory + "/go";
  for (int i = 0; i < 6000 && access(go.c_str(), F_OK) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Counts `records` records as the run driver does, one event for each.
void count_records(tirmo::panel::ProgressPanel& panel, long records) {
  tirmo::driver::RecordCount count;
  for (long i = 0; i < records; ++i) {
    count.next();
    panel.record_counted(count.value());
  }
}

}  // namespace

int main(int argc, char** argv) {
  using tirmo::screen::ConsoleState;
  if (argc < 2) return 2;
  // Demos are ended by their own end or by the default signal actions.
  const tirmo::stop::Stop never_noted;
  tirmo::screen::Console console = tirmo::screen::open_console(never_noted);
  if (console.state == ConsoleState::TOO_NARROW) {
    std::fputs("\r\nRun time error number: 197", stdout);
    return 1;
  }
  // Nothing to draw on: nothing is drawn.
  if (console.state != ConsoleState::DRAWING) return 0;
  tirmo::screen::ScanOut& scan_out = *console.scan_out;
  tirmo::panel::ProgressPanel panel(std::move(console.scan_out), never_noted);
  if (std::strcmp(argv[1], "bad") == 0) {
    panel.bad_argument();
  } else if (std::strcmp(argv[1], "run") == 0 && argc >= 5) {
    panel.run_started(name_field(argv[2]).c_str(), name_field(argv[3]).c_str());
    count_records(panel, std::atol(argv[4]));
    if (argc >= 6) {
      // As before a wait for the user: the terminal shows the grid.
      scan_out.bring_up_to_date();
      hold(argv[5]);
    }
    panel.run_finished();
  } else if ((std::strcmp(argv[1], "fatal") == 0 ||
              std::strcmp(argv[1], "stopped") == 0) &&
             argc >= 5) {
    panel.run_started(name_field(argv[2]).c_str(), name_field(argv[3]).c_str());
    count_records(panel, std::atol(argv[4]));
    if (std::strcmp(argv[1], "stopped") == 0) {
      panel.end_of_run({});
      return 150;
    }
    panel.prepare_output(STDOUT_FILENO);
    std::fputs("\r\nRun time error number: 012", stdout);
    std::fflush(stdout);
    panel.end_of_run({});
    return 32;
  } else {
    return 2;
  }
  panel.end_of_run({});
  return 0;
}
