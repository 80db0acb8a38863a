// The options of the command line: the two words the program answers
// itself instead of converting a file, --help and --version, and the letter
// set a run takes its letters from, --letters.
#ifndef TIRMO_DRIVER_COMMAND_OPTION_H_
#define TIRMO_DRIVER_COMMAND_OPTION_H_

#include <unistd.h>

#include <optional>
#include <string>

#include "letters/letter_set.h"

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
// version, a line naming the version of Unicode the utf-8 letter set's
// letters are of (letters::UNICODE_VERSION), then the copyright and the
// licence, as LICENSE has them; each line ended by a line feed.
std::string version_text();

// The text --help writes: the usage, what the program does, its one
// argument and the output's name, the letter sets, every exit status on a
// line of its own (the first line of its entry) and where the manual is;
// lines of at most 79 columns, each ended by a line feed.
std::string help_text();

// Exit status of an option whose answer could not be written whole.
constexpr int EXIT_ANSWER_NOT_WRITTEN = 1;
// Exit status of a --letters that names no letter set.
constexpr int EXIT_NO_LETTER_SET = 1;

// The option that names the letter set, as --letters=SET or as --letters
// and SET in the next word.
inline constexpr char LETTERS_OPTION[] = "--letters";

// What the command line asks of a run.
struct CommandLine {
  // The letter set the run takes its letters from.
  letters::LetterSet letters = letters::DEFAULT_LETTER_SET;
  // The command tail (build_command_tail) of the words after the letter
  // set's options: the tail of every word when there is none.
  std::string command_tail;
  // Empty, or the line for standard error of a --letters that names no
  // set (letters::unknown_letter_set_message) or that has no word after
  // it (letters::missing_letter_set_message).
  std::string error;
};

// Reads the command line argv[0..argc-1]: the words at the start of
// argv[1..] that are "--letters=SET", or "--letters" and SET as the word
// after it, name the letter set, the last of them deciding; the first word
// that is neither begins the argument, and the command tail is made of it
// and every word after it. No name of a file the program can open is
// "--letters" or begins with "--letters=" (nine characters before any ".",
// and "=", are more than a name may hold), so no file name is taken for
// the option. The first option that names no set makes the error; the
// command tail is then empty.
CommandLine read_command_line(int argc, const char* const* argv);

// When the command line is one of the answered options, writes its answer
// to `out` (--help: help_text(); --version: version_text()) and returns the
// exit status to end with: EXIT_NORMAL once all of it is written, or, when
// a write fails (a full disk, a closed pipe with SIGPIPE ignored),
// EXIT_ANSWER_NOT_WRITTEN after the line "tirmo: write error: " and the
// system's text for the failure on `err`. When its --letters names no
// set, writes read_command_line's error to `err` and returns
// EXIT_NO_LETTER_SET. Otherwise writes nothing and returns nothing.
// Touches neither the terminal nor any file.
std::optional<int> answer_command_option(int argc, const char* const* argv,
                                         int out = STDOUT_FILENO,
                                         int err = STDERR_FILENO);

}  // namespace tirmo::driver

#endif  // TIRMO_DRIVER_COMMAND_OPTION_H_
