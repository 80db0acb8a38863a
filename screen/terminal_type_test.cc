// Terminal types as their terminfo entries give them.
#include "screen/terminal_type.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace tirmo::screen {
namespace {

// Colours where the entry says the terminal has them, the renditions that
// stand in for them where it has none, as tputs sends them.
TEST(TerminalTypeTest, ColoursAndRenditionsComeFromTheEntry) {
  const stop::Stop stop;
  const struct {
    const char* term;
    int colours;
    Renditions renditions;
  } cases[] = {
      {"vt220", 0, {"\x1b[m\x1b(B", "\x1b[1m", "\x1b[7m", "\x1b[4m"}},
      // vt100 has XON/XOFF flow control: its padding marks send nothing.
      {"vt100", 0, {"\x1b[m\x0f", "\x1b[1m", "\x1b[7m", "\x1b[4m"}},
      {"xterm-256color",
       256,
       {"\x1b(B\x1b[m", "\x1b[1m", "\x1b[7m", "\x1b[4m"}},
      {"screen", 8, {"\x1b[m\x0f", "\x1b[1m", "\x1b[7m", "\x1b[4m"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    const TerminalType type = read_terminal_type(c.term, STDERR_FILENO, stop);
    ASSERT_TRUE(type.known);
    EXPECT_EQ(type.colours, c.colours);
    EXPECT_EQ(type.renditions.off, c.renditions.off);
    EXPECT_EQ(type.renditions.bold, c.renditions.bold);
    EXPECT_EQ(type.renditions.reverse, c.renditions.reverse);
    EXPECT_EQ(type.renditions.underline, c.renditions.underline);
  }
}

// A name with no entry, or a noted stop, leaves the type unknown, with
// nothing in it.
TEST(TerminalTypeTest, UnknownWithoutAnEntryOrOnceStopped) {
  const stop::Stop stop;
  const TerminalType none =
      read_terminal_type("no-such-terminal-here", STDERR_FILENO, stop);
  EXPECT_FALSE(none.known);
  EXPECT_EQ(none.colours, 0);
  EXPECT_EQ(none.renditions.off, "");
  EXPECT_EQ(none.line_drawing_pairs, "");
  stop::Stop stopped;
  stopped.note(stop::EXIT_USER_BREAK);
  EXPECT_FALSE(read_terminal_type("vt220", STDERR_FILENO, stopped).known);
}

}  // namespace
}  // namespace tirmo::screen
