// The one choice of a way for the run.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cpu/way.h"

namespace tirmo::cpu {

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
  *note = std::string("tirmo: TIRMO_CPU=") + forced +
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
