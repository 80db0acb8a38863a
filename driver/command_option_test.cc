#include "driver/command_option.h"

#include <gtest/gtest.h>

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

// The text fits an 80-column terminal and ends with a line end, so the
// prompt after it starts a line of its own.
TEST(HelpTextTest, FitsEightyColumns) {
  const std::string help = help_text();
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help.back(), '\n');
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 79u) << line;
    EXPECT_EQ(line.find('\t'), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace tirmo::driver
