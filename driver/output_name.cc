// The output name: the input name with ".TIR" written over its extension.
#include <cstring>

#include "driver/driver.h"

namespace tirmo::driver {

namespace {
constexpr char OUTPUT_EXTENSION[4] = {'.', 'T', 'I', 'R'};
constexpr int LAST_EXTENSION_PLACE = 17;
}  // namespace

void derive_out_name(const char* in_name, char* out_name) {
  std::memcpy(out_name, in_name, format::NAME_LENGTH);
  int n = format::NAME_LENGTH;  // 1-based
  for (int i = 1; i <= format::NAME_LENGTH; ++i) {
    if (out_name[i - 1] == '.' || out_name[i - 1] == ' ') {
      n = i;
      break;
    }
  }
  if (n > LAST_EXTENSION_PLACE - 1) n = LAST_EXTENSION_PLACE;
  std::memcpy(out_name + n - 1, OUTPUT_EXTENSION, sizeof OUTPUT_EXTENSION);
}

}  // namespace tirmo::driver
