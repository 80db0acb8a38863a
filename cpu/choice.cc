// The one choice of a way for the run.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cpu/way.h"

namespace tirmo::cpu {
namespace {

// At most this many bytes of a TIRMO_CPU value are shown in its note: the
// names of the ways are far shorter.
constexpr size_t SHOWN_BYTES = 32;

// `value` as printable ASCII on one line, as `ls -b` shows a file name: a
// backslash doubled, the usual control bytes as a backslash and a letter,
// and other bytes outside 20 to 7E hex as a backslash and three octal
// digits; of a value longer than SHOWN_BYTES bytes, its first SHOWN_BYTES
// bytes so and then "...".
std::string printable(const char* value) {
  static const char LETTERS[] = "abtnvfr";  // for bytes 07 to 0D hex
  std::string shown;
  size_t n = 0;
  for (; value[n] != '\0' && n < SHOWN_BYTES; ++n) {
    const auto byte = static_cast<unsigned char>(value[n]);
    if (byte == '\\') {
      shown += "\\\\";
    } else if (byte >= 0x20 && byte <= 0x7E) {
      shown += static_cast<char>(byte);
    } else if (byte >= 0x07 && byte <= 0x0D) {
      shown += '\\';
      shown += LETTERS[byte - 0x07];
    } else {
      const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                            static_cast<char>('0' + ((byte >> 3) & 7)),
                            static_cast<char>('0' + (byte & 7)), '\0'};
      shown += octal;
    }
  }
  if (value[n] != '\0') shown += "...";
  return shown;
}

}  // namespace

const Way& choose_way(const char* forced, Features features,
                      std::string* note) {
  note->clear();
  const Way* best = ways().front();
  const Way* named = nullptr;
  for (const Way* way : ways()) {
    if (runs_on(*way, features)) best = way;
    if (forced != nullptr && std::strcmp(way->name, forced) == 0) named = way;
  }
  if (forced == nullptr) return *best;
  if (named != nullptr && runs_on(*named, features)) return *named;
  *note = "tirmo: TIRMO_CPU=" + printable(forced) +
          (named == nullptr ? " is not a way of this build"
                            : " needs instructions this machine lacks") +
          "; running " + best->name + " instead";
  return *best;
}

namespace {

const Way& choose_for_this_run() {
  const char* forced = std::getenv("TIRMO_CPU");
  std::string note;
  const Way& way =
      choose_way(forced != nullptr && *forced != '\0' ? forced : nullptr,
                 machine_features(), &note);
  if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
  return way;
}

// Chosen during the start-up of the program, before anything is drawn, so
// that the note is the first thing standard error shows.
[[maybe_unused]] const Way& CHOSEN_AT_START_UP = chosen_way();

}  // namespace

const Way& chosen_way() {
  static const Way& chosen = choose_for_this_run();
  return chosen;
}

}  // namespace tirmo::cpu
