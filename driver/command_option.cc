#include "driver/command_option.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.h"
#include "letters/letter_set.h"
#include "letters/unicode_letters.h"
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

// What `set` takes for letters, as --help tells it.
std::string letter_set_meaning(letters::LetterSet set) {
  switch (set) {
    case letters::LetterSet::ASCII:
      return "A to Z and a to z alone, as without the option";
    case letters::LetterSet::CP437:
      return "those and the accented letters of the PC code page";
    case letters::LetterSet::CP1252:
      return "those and the letters of Windows' Western code page";
    case letters::LetterSet::UTF_8:
      return std::string("every letter of Unicode ") +
             letters::UNICODE_VERSION + " in UTF-8 text";
  }
  return "";
}

// The word that begins with LETTERS_OPTION and "=": its set's name after
// the "=", or nothing for any other word.
std::optional<std::string_view> attached_set_name(std::string_view word) {
  const std::string_view option = LETTERS_OPTION;
  if (word.size() <= option.size() || word.substr(0, option.size()) != option ||
      word[option.size()] != '=') {
    return std::nullopt;
  }
  return word.substr(option.size() + 1);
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
         "Letters of Unicode " +
         letters::UNICODE_VERSION +
         " (--letters=utf-8)\n"
         "Copyright (c) 2026 the tirmo authors\n"
         "License MIT: <https://opensource.org/licenses/MIT>\n"
         "This is free software: you are free to change and redistribute "
         "it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string help_text() {
  // One exit status with what it means, aligned after the number; a line
  // end in the meaning goes on at the meaning's column.
  auto status_line = [](int status, const std::string& meaning) {
    std::string number = std::to_string(status);
    std::string entry = "  " + number + std::string(5 - number.size(), ' ');
    for (const char c : meaning) {
      entry += c;
      if (c == '\n') entry += "       ";
    }
    return entry + "\n";
  };
  std::string set_lines;
  for (int i = 0; i < letters::LETTER_SET_COUNT; ++i) {
    const std::string name = letters::LETTER_SET_NAMES[i];
    set_lines += "  " + name + std::string(8 - name.size(), ' ') +
                 letter_set_meaning(static_cast<letters::LetterSet>(i)) + "\n";
  }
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
             "Usage: tirmo [--letters=SET] FILE\n"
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
             "--letters=SET, or --letters SET, before FILE, says which bytes "
             "are letters:\n") +
         set_lines +
         "In utf-8 a record never ends inside a character.\n"
         "\n"
         "Exit status:\n" +
         status_line(EXIT_NORMAL,
                     "converted; also when FILE is missing or cannot be "
                     "opened (no .TIR)") +
         status_line(EXIT_NOT_80_COLUMNS,
                     "the terminal is narrower than 80 columns (error " +
                         std::to_string(recfile::ERROR_NOT_80_COLUMNS) +
                         "), a write error,\nor a --letters that names no "
                         "letter set") +
         status_line(EXIT_FATAL,
                     "fatal error, reported as \"Run time error number: "
                     "NNN\"") +
         stop_lines +
         "\n"
         "Manual: man tirmo (in the source tree: man -l doc/tirmo.1)\n";
}

CommandLine read_command_line(int argc, const char* const* argv) {
  CommandLine line;
  int first = 1;  // the first word of the argument
  while (first < argc) {
    const std::string_view word = argv[first];
    std::optional<std::string_view> name = attached_set_name(word);
    if (!name && word == LETTERS_OPTION) {
      if (first + 1 == argc) {
        line.error = letters::missing_letter_set_message();
        return line;
      }
      name = argv[++first];
    }
    if (!name) break;
    const std::optional<letters::LetterSet> set =
        letters::parse_letter_set(*name);
    if (!set) {
      line.error = letters::unknown_letter_set_message(*name);
      return line;
    }
    line.letters = *set;
    ++first;
  }
  // The word before the argument stands where the program's name stood.
  line.command_tail =
      build_command_tail(argc - (first - 1), argv + (first - 1));
  return line;
}

std::optional<int> answer_command_option(int argc, const char* const* argv,
                                         int out, int err) {
  if (const CommandLine line = read_command_line(argc, argv);
      !line.error.empty()) {
    stop::write_all(err, line.error.data(), line.error.size());
    return EXIT_NO_LETTER_SET;
  }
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
