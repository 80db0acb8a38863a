// The one place that reads the terminfo database: its macros (lines,
// columns and hundreds more) stay out of every other file.
#include <curses.h>
#include <dlfcn.h>
#include <langinfo.h>
#include <term.h>

#include <clocale>
#include <cstring>
#include <string>

#include "screen/glyph_set.h"

namespace tirmo::screen {
namespace {

// The terminal library's calls, looked up when a terminal's entry is first
// read. Only a run that draws in a locale other than UTF-8 reads one, and
// loading the library with the program cost every run, headless ones too,
// 70 to 95 us of a start-up of about 900.
struct Terminfo {
  int (*setupterm)(const char*, int, int*);
  char* (*tigetstr)(const char*);
  int (*tputs)(const char*, int, int (*)(int));
  TERMINAL* (*set_curterm)(TERMINAL*);
  int (*del_curterm)(TERMINAL*);
};

// The library's names where it may be found: its own, or the curses library
// it is part of in some builds of ncurses.
constexpr const char* TERMINFO_LIBRARIES[] = {
    "libtinfo.so.6",   "libtinfow.so.6", "libncursesw.so.6",
    "libncurses.so.6", "libtinfo.so",
};

template <typename Call>
bool look_up(void* library, const char* name, Call* call) {
  *call = reinterpret_cast<Call>(dlsym(library, name));
  return *call != nullptr;
}

// The terminal library, loaded once; null when it cannot be, and then no
// terminal has an entry.
const Terminfo* terminfo() {
  static const Terminfo* const loaded = []() -> const Terminfo* {
    static Terminfo calls;
    for (const char* name : TERMINFO_LIBRARIES) {
      void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (library == nullptr) continue;
      if (look_up(library, "setupterm", &calls.setupterm) &&
          look_up(library, "tigetstr", &calls.tigetstr) &&
          look_up(library, "tputs", &calls.tputs) &&
          look_up(library, "set_curterm", &calls.set_curterm) &&
          look_up(library, "del_curterm", &calls.del_curterm)) {
        return &calls;
      }
      dlclose(library);
    }
    return nullptr;
  }();
  return loaded;
}

// A string capability of the current terminal as its entry holds it,
// padding marks and all; null when it has none.
const char* capability(const char* name) {
  const char* value = terminfo()->tigetstr(name);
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
  terminfo()->tputs(value, 1, append_tputs_byte);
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
  if (terminfo() == nullptr || terminfo()->setupterm(term, fd, &error) != OK) {
    return line_drawing("", "", "");
  }
  // Some terminals (screen's entry among them) switch to a set that only
  // enacs makes the line-drawing one; it does no harm to repeat it.
  // acsc is a table read here, never sent.
  const char* pairs = capability("acsc");
  GlyphSet set =
      line_drawing(sent_capability("enacs") + sent_capability("smacs"),
                   sent_capability("rmacs"), pairs ? pairs : "");
  terminfo()->del_curterm(terminfo()->set_curterm(nullptr));
  return set;
}

}  // namespace tirmo::screen
