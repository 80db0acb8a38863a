// The command line as the one text the program reads its name from.
#include <cstring>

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

void take_in_name(const std::string& command_tail, char* in_name) {
  std::memset(in_name, ' ', format::NAME_LENGTH);
  size_t from = !command_tail.empty() && command_tail[0] == ' ' ? 1 : 0;
  for (int i = 0; i < format::NAME_LENGTH && from + i < command_tail.size();
       ++i) {
    char c = command_tail[from + i];
    if (c == '\0') break;
    in_name[i] = c;
  }
}

}  // namespace tirmo::driver
