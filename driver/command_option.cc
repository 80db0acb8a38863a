#include "driver/command_option.h"

#include <unistd.h>

#include "driver/driver.h"
#include "panel/progress_events.h"
#include "screen/write_all.h"

namespace tirmo::driver {
namespace {

// Writes all of `text` to standard output; a closed pipe loses it.
void write_standard_output(const std::string& text) {
  screen::write_all(STDOUT_FILENO, text.data(), text.size());
}

}  // namespace

CommandOption command_option(const std::string& command_tail) {
  if (command_tail == " --help") return CommandOption::HELP;
  if (command_tail == " --version") return CommandOption::VERSION;
  return CommandOption::NONE;
}

std::string version_line() {
  return std::string("tirmo ") + TIRMO_VERSION + "\n";
}

std::optional<int> answer_command_option(int argc, const char* const* argv) {
  switch (command_option(build_command_tail(argc, argv))) {
    case CommandOption::HELP: {
      // The usage lines of a headless run, sent to standard output.
      panel::write_usage_lines(STDOUT_FILENO);
      return EXIT_NORMAL;
    }
    case CommandOption::VERSION:
      write_standard_output(version_line());
      return EXIT_NORMAL;
    case CommandOption::NONE:
      break;
  }
  return std::nullopt;
}

}  // namespace tirmo::driver
