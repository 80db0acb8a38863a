// The letter sets' names: parsed, and the message for a name that is none.
#include "letters/letter_set.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tirmo::letters {
namespace {

// The most bytes of an unknown name the message shows.
constexpr size_t SHOWN_NAME_LENGTH = 40;

}  // namespace

const char* letter_set_name(LetterSet set) {
  return LETTER_SET_NAMES[static_cast<int>(set)];
}

std::optional<LetterSet> parse_letter_set(std::string_view name) {
  for (int i = 0; i < LETTER_SET_COUNT; ++i) {
    if (name == LETTER_SET_NAMES[i]) return static_cast<LetterSet>(i);
  }
  return std::nullopt;
}

std::string unknown_letter_set_message(std::string_view name) {
  std::string message = "tirmo: ";
  for (size_t i = 0; i < name.size() && i < SHOWN_NAME_LENGTH; ++i) {
    const char c = name[i];
    message += c >= ' ' && c <= '~' ? c : '?';
  }
  if (name.size() > SHOWN_NAME_LENGTH) message += "...";
  message += ": not a letter set; --letters takes ";
  for (int i = 0; i < LETTER_SET_COUNT; ++i) {
    message += LETTER_SET_NAMES[i];
    message += i + 2 < LETTER_SET_COUNT   ? ", "
               : i + 1 < LETTER_SET_COUNT ? " or "
                                          : "\n";
  }
  return message;
}

}  // namespace tirmo::letters
