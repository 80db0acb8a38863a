// The two words the program answers itself instead of converting a file:
// --help and --version.
#ifndef TIRMO_DRIVER_COMMAND_OPTION_H_
#define TIRMO_DRIVER_COMMAND_OPTION_H_

#include <unistd.h>

#include <optional>
#include <string>

namespace tirmo::driver {

// What a command tail asks of the program: a file to convert, or one of the
// two answers it gives instead.
enum class CommandOption {
  NONE,     // the tail names the input file, as always
  HELP,     // the whole tail is the word --help
  VERSION,  // the whole tail is the word --version
};

// The option `command_tail` asks for: HELP or VERSION only when the tail
// is exactly one blank and that word (the program was given the one
// argument "--help" or "--version"); NONE for every other tail, which is
// then read as a file name like any other.
CommandOption command_option(const std::string& command_tail);

// The text --version writes: a first line of "tirmo", a blank and the
// version, then the copyright and the licence, as LICENSE has them; each
// line ended by a line feed.
std::string version_text();

// The text --help writes: the usage, what the program does, its one
// argument and the output's name, every exit status on a line of its own
// and where the manual is; lines of at most 79 columns, each ended by a
// line feed.
std::string help_text();

// Exit status of an option whose answer could not be written whole.
constexpr int EXIT_ANSWER_NOT_WRITTEN = 1;

// When the command line is one of the options, writes its answer to `out`
// (--help: help_text(); --version: version_text()) and returns the exit
// status to end with: EXIT_NORMAL once all of it is written, or, when a
// write fails (a full disk, a closed pipe with SIGPIPE ignored),
// EXIT_ANSWER_NOT_WRITTEN after the line "tirmo: write error: " and the
// system's text for the failure on `err`. Otherwise writes nothing and
// returns nothing. Touches neither the terminal nor any file.
std::optional<int> answer_command_option(int argc, const char* const* argv,
                                         int out = STDOUT_FILENO,
                                         int err = STDERR_FILENO);

}  // namespace tirmo::driver

#endif  // TIRMO_DRIVER_COMMAND_OPTION_H_
