// Test support for the tests that run the real binary in a terminal
// emulator: the program found as the runner finds it, and tmux there.
#ifndef TIRMO_TESTS_TIRMO_IN_TMUX_FOR_TEST_H_
#define TIRMO_TESTS_TIRMO_IN_TMUX_FOR_TEST_H_

#include <gtest/gtest.h>

#include <string>

#include "screen/tmux_pane_for_test.h"
#include "tests/tirmo_process_for_test.h"

namespace tirmo::tests {

// A test of the real program, as TIRMO_BINARY names it, run in tmux panes:
// skipped when that names no executable file or tmux cannot be run.
class TirmoInTmuxTest : public testing::Test {
 protected:
  // Skips the test, or sets tirmo_.
  void SetUp() override {
    const std::string binary = tirmo_binary();
    if (binary.empty())
      GTEST_SKIP() << "TIRMO_BINARY does not name the program";
    if (!screen::TmuxPane::available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
    tirmo_ = screen::TmuxPane::quote(binary);
  }

  // The program's path quoted for sh, to start a pane's command with.
  std::string tirmo_;
};

}  // namespace tirmo::tests

#endif  // TIRMO_TESTS_TIRMO_IN_TMUX_FOR_TEST_H_
