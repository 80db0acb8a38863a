// The command line as the one text the program reads its name from.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "driver/driver.h"

namespace tirmo::driver {

std::string build_command_tail(int argc, const char* const* argv) {
  std::string tail(1, ' ');
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail.push_back(' ');
    tail.append(argv[i]);
  }
  if (tail.size() > COMMAND_TAIL_LIMIT) tail.resize(COMMAND_TAIL_LIMIT);
  return tail;
}

std::string_view argument_text(const std::string& command_tail) {
  std::string_view text = command_tail;
  if (!text.empty() && text[0] == ' ') text.remove_prefix(1);
  return text.substr(0, text.find('\0'));
}

void take_in_name(const std::string& command_tail, char* in_name) {
  std::memset(in_name, ' ', format::NAME_LENGTH);
  const std::string_view text = argument_text(command_tail);
  std::memcpy(in_name, text.data(),
              std::min(text.size(), static_cast<size_t>(format::NAME_LENGTH)));
}

}  // namespace tirmo::driver
