// The letter sets a run may take its letters from, by the names the
// command line gives them.
#ifndef TIRMO_LETTERS_LETTER_SET_H_
#define TIRMO_LETTERS_LETTER_SET_H_

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace tirmo::letters {

// Which bytes or characters are letters, and how a capital is lowered.
enum class LetterSet : uint8_t {
  ASCII,   // A to Z and a to z only: every other byte is neither
  CP437,   // the PC code page: ASCII and its accented letters
  CP1252,  // Windows' Western code page, which serves ISO 8859-1 too
  UTF_8,   // Unicode in UTF-8: its capitals, small letters and marks
};

// The sets' names, as --letters spells them, in the order of LetterSet.
inline constexpr const char* LETTER_SET_NAMES[] = {"ascii", "cp437", "cp1252",
                                                   "utf-8"};
constexpr int LETTER_SET_COUNT = static_cast<int>(std::size(LETTER_SET_NAMES));

// The set a run takes when none is asked for.
constexpr LetterSet DEFAULT_LETTER_SET = LetterSet::ASCII;

// The name of `set`, one of LETTER_SET_NAMES.
const char* letter_set_name(LetterSet set);

// The set whose name is exactly `name` (the case of its letters counts), or
// nothing when `name` is none of LETTER_SET_NAMES.
std::optional<LetterSet> parse_letter_set(std::string_view name);

// The line, ended by a line feed, that tells the user `name` is not a
// letter set: "tirmo: NAME: not a letter set; --letters takes ascii,
// cp437, cp1252 or utf-8", with NAME in printable ASCII (every other byte
// shown as "?") and cut short after 40 bytes.
std::string unknown_letter_set_message(std::string_view name);

}  // namespace tirmo::letters

#endif  // TIRMO_LETTERS_LETTER_SET_H_
