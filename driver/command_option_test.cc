#include "driver/command_option.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "letters/letter_set.h"
#include "letters/unicode_letters.h"
#include "stop/stop.h"

namespace tirmo::driver {
namespace {

TEST(CommandOptionTest, OnlyTheWholeTailIsAnOption) {
  const struct {
    const char* tail;
    CommandOption option;
  } cases[] = {
      {" --help", CommandOption::HELP},
      {" --version", CommandOption::VERSION},
      {"", CommandOption::NONE},
      {" ", CommandOption::NONE},
      {" DATA.TXT", CommandOption::NONE},
      {"  --help", CommandOption::NONE},  // a blank typed before it
      {" --help ", CommandOption::NONE},  // an empty second word
      {" --help EXTRA", CommandOption::NONE},
      {" --version --help", CommandOption::NONE},
      {" --HELP", CommandOption::NONE},
      {" -h", CommandOption::NONE},
      {" --vers", CommandOption::NONE},
      {" -version", CommandOption::NONE},
      {"--help", CommandOption::NONE},  // not a tail the program is given
  };
  for (const auto& c : cases) {
    EXPECT_EQ(command_option(c.tail), c.option) << "[" << c.tail << "]";
  }
}

// The words and options of a command line: the letter set they name, the
// command tail of the words after the options, or the error.
TEST(ReadCommandLineTest, LetterSetsBeforeTheArgument) {
  using letters::LetterSet;
  const std::string bad_set = letters::unknown_letter_set_message("latin1");
  const std::string no_set = letters::missing_letter_set_message();
  const struct {
    std::vector<const char*> words;
    LetterSet letters;
    const char* tail;
    std::string error;
  } cases[] = {
      {{}, LetterSet::ASCII, " ", ""},
      {{"DATA.TXT"}, LetterSet::ASCII, " DATA.TXT", ""},
      {{"--letters=utf-8", "DATA.TXT"}, LetterSet::UTF_8, " DATA.TXT", ""},
      {{"--letters", "cp437", "DATA.TXT"}, LetterSet::CP437, " DATA.TXT", ""},
      {{"--letters=cp1252", "A", "B"}, LetterSet::CP1252, " A B", ""},
      {{"--letters=ascii", "DATA.TXT"}, LetterSet::ASCII, " DATA.TXT", ""},
      // The last option decides.
      {{"--letters=cp437", "--letters", "utf-8", "X"},
       LetterSet::UTF_8,
       " X",
       ""},
      // No file: the usage screen, as without the option.
      {{"--letters=utf-8"}, LetterSet::UTF_8, " ", ""},
      {{"--letters", "utf-8"}, LetterSet::UTF_8, " ", ""},
      // After the argument, or in another spelling, it is part of the
      // argument, as any word is.
      {{"DATA.TXT", "--letters=utf-8"},
       LetterSet::ASCII,
       " DATA.TXT --letters=utf-8",
       ""},
      {{"--LETTERS=utf-8", "X"}, LetterSet::ASCII, " --LETTERS=utf-8 X", ""},
      {{"--letters/X.TXT"}, LetterSet::ASCII, " --letters/X.TXT", ""},
      {{"--lettersutf-8", "X"}, LetterSet::ASCII, " --lettersutf-8 X", ""},
      {{"--help"}, LetterSet::ASCII, " --help", ""},
      {{"--letters=utf-8", "--help"}, LetterSet::UTF_8, " --help", ""},
      {{"--letters=latin1", "X"}, LetterSet::ASCII, "", bad_set},
      {{"--letters", "latin1", "X"}, LetterSet::ASCII, "", bad_set},
      {{"--letters=utf-8", "--letters=latin1"}, LetterSet::UTF_8, "", bad_set},
      {{"--letters=", "X"},
       LetterSet::ASCII,
       "",
       letters::unknown_letter_set_message("")},
      {{"--letters", "DATA.TXT"},
       LetterSet::ASCII,
       "",
       letters::unknown_letter_set_message("DATA.TXT")},
      {{"--letters"}, LetterSet::ASCII, "", no_set},
      {{"--letters=utf-8", "--letters"}, LetterSet::UTF_8, "", no_set},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"tirmo"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    const CommandLine line =
        read_command_line(static_cast<int>(argv.size()), argv.data());
    const std::string shown = testing::PrintToString(c.words);
    EXPECT_EQ(line.letters, c.letters) << shown;
    EXPECT_EQ(line.command_tail, c.tail) << shown;
    EXPECT_EQ(line.error, c.error) << shown;
  }
}

// Without the option the command tail is build_command_tail's, byte for
// byte, whatever the words.
TEST(ReadCommandLineTest, WithoutTheOptionTheTailIsAsEver) {
  const std::string long_word(200, 'W');
  const std::vector<std::vector<const char*>> lines = {
      {"tirmo"},
      {"tirmo", ""},
      {"tirmo", "", "A"},
      {"tirmo", " X.TXT", "\t", "--"},
      {"tirmo", "--", "--letters=utf-8"},
      {"tirmo", long_word.c_str()},
  };
  for (const auto& argv : lines) {
    const int argc = static_cast<int>(argv.size());
    EXPECT_EQ(read_command_line(argc, argv.data()).command_tail,
              build_command_tail(argc, argv.data()))
        << testing::PrintToString(argv);
  }
}

// The entry of exit status `status` in the help: the line that begins
// with it and the lines that go on from it, or "" when there is none.
std::string status_entry(const std::string& help, int status) {
  const std::string start = "\n  " + std::to_string(status) + " ";
  const size_t line = help.find(start);
  if (line == std::string::npos) return "";
  size_t end = help.find('\n', line + 1);
  while (end != std::string::npos && help.compare(end, 8, "\n       ") == 0) {
    end = help.find('\n', end + 1);
  }
  return help.substr(line + 1, end - line - 1);
}

// Every exit status the program can end with has an entry of its own,
// whose line begins with the number, so that a reader finds the one a
// script got.
TEST(HelpTextTest, NamesEveryExitStatusOnALineOfItsOwn) {
  const std::string help = help_text();
  const struct {
    int status;
    const char* meaning;
  } cases[] = {
      {EXIT_NORMAL, "converted"},
      {EXIT_NOT_80_COLUMNS, "narrower than 80 columns"},
      {EXIT_ANSWER_NOT_WRITTEN, "write error"},
      {EXIT_NO_LETTER_SET, "--letters that names no letter set"},
      {EXIT_FATAL, "Run time error number: NNN"},
      {stop::EXIT_HANGUP, "SIGHUP"},
      {stop::EXIT_QUIT, "SIGQUIT"},
      {stop::EXIT_TERMINATED, "SIGTERM"},
      {stop::EXIT_USER_BREAK, "Ctrl-C"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(status_entry(help, c.status).find(c.meaning), std::string::npos)
        << c.status;
  }
}

// A signal added to the stop's list is told of by --help without more.
TEST(HelpTextTest, TellsEveryStopSignalsStatus) {
  const std::string help = help_text();
  for (const stop::StopSignal& s : stop::STOP_SIGNALS) {
    const std::string line = "\n  " + std::to_string(s.status) + "  " +
                             std::string(s.meaning) + "\n";
    EXPECT_NE(help.find(line), std::string::npos) << s.meaning;
  }
}

TEST(HelpTextTest, SaysWhatTheToolDoesAndWhereTheManualIs) {
  const std::string help = help_text();
  for (const char* words :
       {"Usage: tirmo [--letters=SET] FILE\n", "proper case", "John Smith III",
        ".TIR", "DATA.TXT gives\nDATA.TIR", "one run converts one file",
        "--letters=SET, or --letters SET, before FILE", "man tirmo",
        "man -l doc/tirmo.1"}) {
    EXPECT_NE(help.find(words), std::string::npos) << words;
  }
  // Each letter set on a line of its own, utf-8's naming its Unicode.
  for (const char* name : letters::LETTER_SET_NAMES) {
    EXPECT_NE(help.find(std::string("\n  ") + name + " "), std::string::npos)
        << name;
  }
  EXPECT_NE(help.find(std::string("Unicode ") + letters::UNICODE_VERSION +
                      " in UTF-8"),
            std::string::npos);
}

TEST(VersionTextTest, NamesTheVersionTheCopyrightAndTheLicence) {
  const std::string version = version_text();
  const std::string first = version.substr(0, version.find('\n'));
  ASSERT_GT(first.size(), 6u) << first;
  EXPECT_EQ(first.substr(0, 6), "tirmo ");
  EXPECT_EQ(first.find_first_not_of("0123456789.", 6), std::string::npos)
      << first;
  const std::string unicode =
      std::string("\nLetters of Unicode ") + letters::UNICODE_VERSION + " ";
  for (const std::string& words :
       {unicode, std::string("\nCopyright (c) 2026 the tirmo authors\n"),
        std::string("\nLicense MIT"), std::string("NO WARRANTY")}) {
    EXPECT_NE(version.find(words), std::string::npos) << words;
  }
}

// Both texts fit an 80-column terminal and end with a line end, so the
// prompt after them starts a line of its own.
TEST(AnswerTextTest, FitsEightyColumns) {
  for (const std::string& text : {help_text(), version_text()}) {
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 79u) << line;
      EXPECT_EQ(line.find('\t'), std::string::npos) << line;
    }
  }
}

// All that can be read from `fd` until its writers are gone.
std::string read_all(int fd) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

// Where an answer goes: a pipe that is read, a full disk, a pipe nobody
// reads any more.
enum class Output { PIPE, FULL_DISK, CLOSED_PIPE };

// What answer_command_option did with one option and one output.
struct Answered {
  int status = -1;
  std::string out;
  std::string err;
};

Answered answer(const char* option, Output output) {
  const char* argv[] = {"tirmo", option, nullptr};
  int out[2], err[2];
  Answered a;
  if (pipe(out) != 0 || pipe(err) != 0) return a;
  int target = out[1];
  if (output == Output::FULL_DISK) target = open("/dev/full", O_WRONLY);
  if (output == Output::CLOSED_PIPE) close(out[0]);
  a.status = answer_command_option(2, argv, target, err[1]).value_or(-2);
  if (target != out[1]) close(target);
  close(out[1]);
  close(err[1]);
  if (output != Output::CLOSED_PIPE) a.out = read_all(out[0]);
  a.err = read_all(err[0]);
  if (output != Output::CLOSED_PIPE) close(out[0]);
  close(err[0]);
  return a;
}

// A cut answer is no answer: the status says so, and standard error why,
// in the words the system has for the failure.
TEST(AnswerCommandOptionTest, AFailedWriteEndsWithStatusOneAndSaysWhy) {
  // A closed pipe fails the write instead of ending the test.
  struct sigaction ignore = {}, previous;
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previous), 0);
  const struct {
    const char* option;
    std::string text;
  } options[] = {{"--help", help_text()}, {"--version", version_text()}};
  const struct {
    const char* name;
    Output output;
    int status;
    const char* err;
  } outputs[] = {
      {"a pipe", Output::PIPE, EXIT_NORMAL, ""},
      {"a full disk", Output::FULL_DISK, EXIT_ANSWER_NOT_WRITTEN,
       "tirmo: write error: No space left on device\n"},
      {"a closed pipe", Output::CLOSED_PIPE, EXIT_ANSWER_NOT_WRITTEN,
       "tirmo: write error: Broken pipe\n"},
  };
  for (const auto& option : options) {
    for (const auto& output : outputs) {
      const Answered a = answer(option.option, output.output);
      const std::string where =
          std::string(option.option) + " to " + output.name;
      EXPECT_EQ(a.status, output.status) << where;
      EXPECT_EQ(a.err, output.err) << where;
      if (output.output == Output::PIPE) {
        EXPECT_EQ(a.out, option.text) << where;
      }
    }
  }
  sigaction(SIGPIPE, &previous, nullptr);
}

TEST(AnswerCommandOptionTest, AnythingElseIsLeftToTheRun) {
  const char* argv[] = {"tirmo", "DATA.TXT", nullptr};
  EXPECT_FALSE(answer_command_option(2, argv, -1, -1).has_value());
  EXPECT_FALSE(answer_command_option(1, argv, -1, -1).has_value());
  const char* with_set[] = {"tirmo", "--letters=utf-8", "DATA.TXT", nullptr};
  EXPECT_FALSE(answer_command_option(3, with_set, -1, -1).has_value());
}

// A --letters that names no set ends the program with its message on
// standard error and nothing on standard output.
TEST(AnswerCommandOptionTest, NoLetterSetEndsWithStatusOneAndSaysWhich) {
  const struct {
    std::vector<const char*> argv;
    std::string err;
  } cases[] = {
      {{"tirmo", "--letters=klingon", "DATA.TXT"},
       letters::unknown_letter_set_message("klingon")},
      {{"tirmo", "--letters"}, letters::missing_letter_set_message()},
  };
  for (const auto& c : cases) {
    int out[2], err[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(err), 0);
    EXPECT_EQ(answer_command_option(static_cast<int>(c.argv.size()),
                                    c.argv.data(), out[1], err[1]),
              std::optional<int>(EXIT_NO_LETTER_SET));
    close(out[1]);
    close(err[1]);
    EXPECT_EQ(read_all(out[0]), "");
    EXPECT_EQ(read_all(err[0]), c.err);
    close(out[0]);
    close(err[0]);
  }
}

}  // namespace
}  // namespace tirmo::driver
