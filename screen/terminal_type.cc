// The one place that reads the terminfo database: its macros (lines,
// columns and hundreds more) stay out of every other file.
#include <curses.h>
#include <langinfo.h>
#include <term.h>

#include <clocale>
#include <cstring>
#include <string>

#include "screen/glyph_set.h"

namespace tirmo::screen {
namespace {

// A string capability of the current terminal as its entry holds it,
// padding marks and all; null when it has none.
const char* capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
    return nullptr;
  }
  return value;
}

// Where tputs's bytes go while sent_capability spells one out: tputs hands
// them to a plain function, one at a time.
std::string* tputs_bytes = nullptr;

int append_tputs_byte(int byte) {
  tputs_bytes->push_back(static_cast<char>(byte));
  return byte;
}

// The bytes that send string capability `name` to the current terminal:
// what tputs makes of it, so that a padding mark ("$<2>") becomes the pad
// bytes the terminal's speed needs, or nothing on a terminal with XON/XOFF
// flow control, and never reaches the terminal as text. Empty when the
// terminal has none.
std::string sent_capability(const char* name) {
  const char* value = capability(name);
  std::string bytes;
  if (value == nullptr) return bytes;
  tputs_bytes = &bytes;
  tputs(value, 1, append_tputs_byte);
  tputs_bytes = nullptr;
  return bytes;
}

// True when the locale the user chose spells text in UTF-8. The process
// itself keeps the "C" locale, so that nothing else it does changes.
bool locale_is_utf8() {
  const char* chosen = std::setlocale(LC_CTYPE, "");
  const bool utf8 =
      chosen != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

}  // namespace

GlyphSet GlyphSet::for_terminal(const char* term, int fd) {
  if (locale_is_utf8()) return GlyphSet();
  int error = 0;
  if (setupterm(term, fd, &error) != OK) {
    return line_drawing("", "", "");
  }
  // Some terminals (screen's entry among them) switch to a set that only
  // enacs makes the line-drawing one; it does no harm to repeat it.
  // acsc is a table read here, never sent.
  const char* pairs = capability("acsc");
  GlyphSet set =
      line_drawing(sent_capability("enacs") + sent_capability("smacs"),
                   sent_capability("rmacs"), pairs ? pairs : "");
  del_curterm(cur_term);
  return set;
}

}  // namespace tirmo::screen
