#include "driver/command_option.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tirmo::driver
