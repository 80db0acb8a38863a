// The words of the argument's causes, and the lines of every reason.
#include "driver/reasons.h"

#include <cstdio>

#include "format/record_format.h"

namespace tirmo::driver {
namespace {

using recfile::ErrorNumber;
using recfile::Refusal;

constexpr std::string_view PROGRAM = "tirmo: ";
constexpr std::string_view MISSING_NAME = "missing file name";
constexpr std::string_view CUT_SHORT =
    "longer than 20 characters, directories included";
static_assert(format::NAME_LENGTH == 20, "the words say how long");
constexpr std::string_view NOT_8_3 = "not an 8.3 name: ";
constexpr std::string_view FURTHER_WORDS =
    "further words ignored: tirmo converts one file a run";

// The word of `text` that begins at `from`: up to the next blank.
std::string_view word_at(std::string_view text, size_t from) {
  if (from >= text.size()) return {};
  const size_t end = text.find(' ', from);
  return text.substr(from, end == std::string_view::npos ? end : end - from);
}

// `text` without the blanks at its end.
std::string_view without_trailing_blanks(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{}
                                        : text.substr(0, last + 1);
}

}  // namespace

void Reasons::further_words(std::string_view argument) {
  const std::string_view name = word_at(argument, 0);
  if (name.empty()) return;
  const size_t next = argument.find_first_not_of(' ', name.size());
  if (next == std::string_view::npos) return;
  begin_line(word_at(argument, next));
  append(FURTHER_WORDS);
  end_line();
}

void Reasons::bad_argument(std::string_view argument, ErrorNumber number,
                           Refusal refusal) {
  const std::string_view shown = without_trailing_blanks(argument);
  if (shown.empty()) {
    begin_line({});
    append(MISSING_NAME);
    end_line();
    return;
  }
  const std::string_view name = word_at(argument, 0);
  if (name.empty()) {
    // A blank before the name: the whole argument is shown.
    begin_line(shown);
  } else {
    begin_line(name);
  }
  if (name.size() > static_cast<size_t>(format::NAME_LENGTH)) {
    append(CUT_SHORT);
  } else if (number == recfile::ERROR_ILLEGAL_NAME &&
             refusal.kind != Refusal::NAME_TOO_LONG_FOR_SYSTEM &&
             refusal.kind != Refusal::NONE) {
    append(NOT_8_3);
    append_refusal(refusal);
  } else if (refusal.kind != Refusal::NONE) {
    append_refusal(refusal);
  } else {
    append(recfile::error_meaning(number));
  }
  end_line();
}

void Reasons::fatal_error(std::string_view name, ErrorNumber number,
                          Refusal refusal) {
  begin_line(name);
  char digits[16];
  std::snprintf(digits, sizeof digits, "error %d: ", static_cast<int>(number));
  append(digits);
  append(recfile::error_meaning(number));
  if (refusal.kind != Refusal::NONE) {
    append(": ");
    append_refusal(refusal);
  }
  end_line();
}

void Reasons::begin_line(std::string_view name) {
  append(PROGRAM);
  if (name.empty()) return;
  append_shown(name);
  append(": ");
}

void Reasons::append_refusal(Refusal refusal) {
  append(recfile::refusal_words(refusal.kind));
  if (refusal.kind == Refusal::CHARACTER) {
    const char byte = static_cast<char>(refusal.byte);
    append(" ");
    append_shown(std::string_view(&byte, 1));
  }
}

void Reasons::append(std::string_view text) {
  // One byte is kept for the line feed that ends the line.
  if (length_ + 1 >= ROOM) return;
  const size_t room = ROOM - 1 - length_;
  const size_t n = text.size() < room ? text.size() : room;
  for (size_t i = 0; i < n; ++i) bytes_[length_ + i] = text[i];
  length_ += n;
}

void Reasons::append_shown(std::string_view text) {
  static constexpr char LETTERS[] = "abtnvfr";  // for bytes 07 to 0D hex
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      append(std::string_view(&c, 1));
    } else if (byte >= 0x07 && byte <= 0x0D) {
      const char escaped[] = {'\\', LETTERS[byte - 0x07]};
      append(std::string_view(escaped, 2));
    } else {
      const char escaped[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                              static_cast<char>('0' + ((byte >> 3) & 7)),
                              static_cast<char>('0' + (byte & 7))};
      append(std::string_view(escaped, 4));
    }
  }
}

void Reasons::end_line() {
  if (length_ < ROOM) bytes_[length_++] = '\n';
}

}  // namespace tirmo::driver
