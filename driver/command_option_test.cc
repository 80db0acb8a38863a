#include "driver/command_option.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "driver/driver.h"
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

// Every exit status the program can end with has a line of its own, which
// begins with the number, so that a reader finds the one a script got.
TEST(HelpTextTest, NamesEveryExitStatusOnALineOfItsOwn) {
  const std::string help = help_text();
  const struct {
    int status;
    const char* meaning;
  } cases[] = {
      {EXIT_NORMAL, "converted"},
      {EXIT_NOT_80_COLUMNS, "narrower than 80 columns"},
      {EXIT_ANSWER_NOT_WRITTEN, "write error"},
      {EXIT_FATAL, "Run time error number: NNN"},
      {stop::EXIT_HANGUP, "SIGHUP"},
      {stop::EXIT_QUIT, "SIGQUIT"},
      {stop::EXIT_TERMINATED, "SIGTERM"},
      {stop::EXIT_USER_BREAK, "Ctrl-C"},
  };
  for (const auto& c : cases) {
    const std::string start = "\n  " + std::to_string(c.status) + " ";
    const size_t line = help.find(start);
    ASSERT_NE(line, std::string::npos) << c.status;
    const size_t end = help.find('\n', line + 1);
    EXPECT_NE(help.substr(line, end - line).find(c.meaning), std::string::npos)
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
       {"Usage: tirmo FILE\n", "proper case", "John Smith III", ".TIR",
        "DATA.TXT gives\nDATA.TIR", "one run converts one file", "man tirmo",
        "man -l doc/tirmo.1"}) {
    EXPECT_NE(help.find(words), std::string::npos) << words;
  }
}

TEST(VersionTextTest, NamesTheVersionTheCopyrightAndTheLicence) {
  const std::string version = version_text();
  const std::string first = version.substr(0, version.find('\n'));
  ASSERT_GT(first.size(), 6u) << first;
  EXPECT_EQ(first.substr(0, 6), "tirmo ");
  EXPECT_EQ(first.find_first_not_of("0123456789.", 6), std::string::npos)
      << first;
  for (const char* words : {"\nCopyright (c) 2026 the tirmo authors\n",
                            "\nLicense MIT", "NO WARRANTY"}) {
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
}

}  // namespace
}  // namespace tirmo::driver
