#include "driver/command_option.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>

#include "driver/driver.h"
#include "stop/stop.h"

namespace tirmo::driver {
namespace {

// Writes all of `text` to `out`. Returns 0, or the error number of the
// write that failed: write_all ends at that write, so errno is still its.
int write_answer(int out, const std::string& text) {
  errno = 0;
  if (stop::write_all(out, text.data(), text.size()) ==
      stop::WriteOutcome::WRITTEN) {
    return 0;
  }
  return errno != 0 ? errno : EIO;
}

}  // namespace

CommandOption command_option(const std::string& command_tail) {
  if (command_tail == " --help") return CommandOption::HELP;
  if (command_tail == " --version") return CommandOption::VERSION;
  return CommandOption::NONE;
}

std::string version_text() {
  return std::string("tirmo ") + TIRMO_VERSION +
         "\n"
         "Copyright (c) 2026 the tirmo authors\n"
         "License MIT: <https://opensource.org/licenses/MIT>\n"
         "This is free software: you are free to change and redistribute "
         "it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string help_text() {
  // One exit status with what it means, aligned after the number.
  auto status_line = [](int status, const std::string& meaning) {
    std::string number = std::to_string(status);
    return "  " + number + std::string(5 - number.size(), ' ') + meaning + "\n";
  };
  // The stop signals' statuses after the others, lowest first.
  std::vector<stop::StopSignal> stops(std::begin(stop::STOP_SIGNALS),
                                      std::end(stop::STOP_SIGNALS));
  std::sort(stops.begin(), stops.end(),
            [](const stop::StopSignal& a, const stop::StopSignal& b) {
              return a.status < b.status;
            });
  std::string stop_lines;
  for (const stop::StopSignal& s : stops) {
    stop_lines += status_line(s.status, s.meaning);
  }
  return std::string(
             "Usage: tirmo FILE\n"
             "       tirmo --help | --version\n"
             "\n"
             "Rewrites a text file of names and addresses in proper case "
             "(JOHN SMITH III\n"
             "becomes John Smith III, NEW YORK, NY 10001 becomes New York, "
             "NY 10001) and\n"
             "writes the result to FILE with its extension replaced by "
             ".TIR: DATA.TXT gives\n"
             "DATA.TIR. FILE itself is left as it was. A panel on the 80 x "
             "25 terminal\n"
             "counts the records; without a terminal, or with TERM=dumb, "
             "nothing is drawn.\n"
             "\n"
             "FILE is the one argument: a name of at most 20 characters "
             "whose last part is\n"
             "an 8.3 name, such as DATA.TXT or LISTS/JUNE.TXT. Further "
             "words are not further\n"
             "files: one run converts one file.\n"
             "\n"
             "Exit status:\n") +
         status_line(EXIT_NORMAL,
                     "converted; also when FILE is missing or cannot be "
                     "opened (no .TIR)") +
         status_line(EXIT_NOT_80_COLUMNS,
                     "the terminal is narrower than 80 columns (error " +
                         std::to_string(recfile::ERROR_NOT_80_COLUMNS) +
                         "), or a write error") +
         status_line(EXIT_FATAL,
                     "fatal error, reported as \"Run time error number: "
                     "NNN\"") +
         stop_lines +
         "\n"
         "Manual: man tirmo (in the source tree: man -l doc/tirmo.1)\n";
}

std::optional<int> answer_command_option(int argc, const char* const* argv,
                                         int out, int err) {
  std::string answer;
  switch (command_option(build_command_tail(argc, argv))) {
    case CommandOption::HELP:
      answer = help_text();
      break;
    case CommandOption::VERSION:
      answer = version_text();
      break;
    case CommandOption::NONE:
      return std::nullopt;
  }
  const int error = write_answer(out, answer);
  if (error == 0) return EXIT_NORMAL;
  // A script that saved the answer must not take a cut one for the whole.
  const std::string report =
      std::string("tirmo: write error: ") + std::strerror(error) + "\n";
  stop::write_all(err, report.data(), report.size());
  return EXIT_ANSWER_NOT_WRITTEN;
}

}  // namespace tirmo::driver
