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

// A string capability of the current terminal, empty when it has none.
std::string capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
  return value;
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
  GlyphSet set = line_drawing(capability("enacs") + capability("smacs"),
                              capability("rmacs"), capability("acsc"));
  del_curterm(cur_term);
  return set;
}

}  // namespace tirmo::screen
