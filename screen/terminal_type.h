// What a terminal's terminfo entry says of the few things the screen sends
// differently from one terminal to another.
#ifndef TIRMO_SCREEN_TERMINAL_TYPE_H_
#define TIRMO_SCREEN_TERMINAL_TYPE_H_

#include <string>

#include "screen/colour.h"
#include "stop/stop.h"

namespace tirmo::screen {

// A terminal's colours, line-drawing set and renditions. Every string but
// `line_drawing_pairs` is as tputs sends it: a padding mark ("$<2>")
// made the pad bytes the terminal's speed needs, or nothing.
struct TerminalType {
  // False when no entry was read: no terminal library could be loaded,
  // there is no entry for the terminal's name, or reading it failed. Then
  // everything else is empty, and the terminal is drawn on as the common
  // VT terminals are: in colour, the frame in ASCII outside UTF-8.
  bool known = false;
  // max_colors: how many colours it shows; 0 when it shows none.
  int colours = 0;
  // What switches its line-drawing set in (enacs, then smacs) and out
  // (rmacs), and acsc: what it draws with that set, as pairs of a VT100
  // line-drawing letter and its own byte.
  std::string enter_line_drawing;
  std::string exit_line_drawing;
  std::string line_drawing_pairs;
  // sgr0, bold, rev (or, without it, smso) and smul.
  Renditions renditions;
};

// Reads the terminfo entry of terminal type `term` (null: TERM) for the
// terminal on `fd`, in a process of its own that loads the terminal
// library: a library that fails there (ncurses's crashes or exits when
// memory runs out) ends that process and not the run, whose terminal is
// then of an unknown type. Waits for it at most a second, and not once
// `stop` is noted.
TerminalType read_terminal_type(const char* term, int fd,
                                const stop::Stop& stop);

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_TERMINAL_TYPE_H_
