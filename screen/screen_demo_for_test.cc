// Test-only program: drives the screen operations on the controlling
// terminal so that tests can read the result back from a terminal emulator.
//
//   screen_demo_for_test glyphs    clear, every byte 0..255 from row 1, every
//                                  attribute 0..127 as an 'X' from row 10,
//                                  cursor at row 20, column 5
//   screen_demo_for_test unplaced  "HELLO" in white on blue at row 12,
//                                  column 0, with no clear and no set_cursor
//
// A terminal narrower than 80 columns is refused as the program would
// refuse it: the report with number 197 and exit status 1.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "screen/console.h"
#include "screen/scan_out.h"
#include "screen/screen.h"
#include "stop/stop.h"

namespace {

using tirmo::screen::ConsoleState;
using tirmo::screen::make_screen_parameters;
using tirmo::screen::Screen;
using tirmo::screen::WRITE_ATTRIBUTES;
using tirmo::screen::WRITE_CHARACTERS;

void draw_glyphs(Screen& screen) {
  screen.clear_screen();
  uint8_t bytes[256];
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i);
  screen.write_screen(WRITE_CHARACTERS, make_screen_parameters(256, 81, 1),
                      bytes);
  uint8_t letters[128], attributes[128];
  for (int i = 0; i < 128; ++i) {
    letters[i] = 'X';
    attributes[i] = static_cast<uint8_t>(i);
  }
  screen.write_screen(WRITE_CHARACTERS, make_screen_parameters(128, 801, 1),
                      letters);
  screen.write_screen(WRITE_ATTRIBUTES, make_screen_parameters(128, 801, 1),
                      attributes);
  const uint8_t place[2] = {20, 5};
  screen.set_cursor(place);
}

void draw_unplaced(Screen& screen) {
  const uint8_t hello[] = {'H', 'E', 'L', 'L', 'O'};
  const uint8_t blue[] = {0x1F, 0x1F, 0x1F, 0x1F, 0x1F};
  screen.write_screen(WRITE_CHARACTERS, make_screen_parameters(5, 961, 1),
                      hello);
  screen.write_screen(WRITE_ATTRIBUTES, make_screen_parameters(5, 961, 1),
                      blue);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  // Demos are ended by their own end or by the default signal actions.
  const tirmo::stop::Stop never_noted;
  tirmo::screen::Console console = tirmo::screen::open_console(never_noted);
  if (console.state == ConsoleState::TOO_NARROW) {
    std::fputs("\r\nRun time error number: 197", stdout);
    return 1;
  }
  // Nothing to draw on: nothing is drawn.
  if (console.state != ConsoleState::DRAWING) return 0;
  Screen& screen = console.scan_out->screen();
  if (std::strcmp(argv[1], "glyphs") == 0) {
    draw_glyphs(screen);
  } else if (std::strcmp(argv[1], "unplaced") == 0) {
    draw_unplaced(screen);
  } else {
    return 2;
  }
  console.scan_out->end_of_run();
  return 0;
}
