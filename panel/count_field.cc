// Editing the record count into the panel's 7-character count field.
#include "panel/panel.h"

namespace tirmo::panel {

void edit_count(uint32_t count, char field[COUNT_LENGTH]) {
  // The field's five digits, the last five of `count`.
  char digits[5];
  for (int i = 4; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + count % 10);
    count /= 10;
  }
  bool significant = false;
  int out = 0;
  field[out++] = ' ';
  for (int i = 0; i < 5; ++i) {
    if (i == 2) field[out++] = significant ? ',' : ' ';
    significant = significant || digits[i] != '0';
    field[out++] = significant ? digits[i] : ' ';
  }
}

}  // namespace tirmo::panel
