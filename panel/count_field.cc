// Editing the record count into the panel's 7-character count field.
#include <array>

#include "panel/panel.h"

namespace tirmo::panel {
namespace {

// A number from 0 to 999 as three digits, once with its leading zeros and
// once with them as blanks (0 is three blanks).
struct ThreeDigits {
  char padded[3];
  char blanked[3];
};

constexpr std::array<ThreeDigits, 1000> make_three_digits() {
  std::array<ThreeDigits, 1000> table{};
  for (int number = 0; number < 1000; ++number) {
    const char digits[3] = {static_cast<char>('0' + number / 100),
                            static_cast<char>('0' + number / 10 % 10),
                            static_cast<char>('0' + number % 10)};
    bool significant = false;
    for (int i = 0; i < 3; ++i) {
      significant = significant || digits[i] != '0';
      table[number].padded[i] = digits[i];
      table[number].blanked[i] = significant ? digits[i] : ' ';
    }
  }
  return table;
}

// Looked up rather than divided out digit by digit: the field is edited
// for every record.
constexpr std::array<ThreeDigits, 1000> THREE_DIGITS = make_three_digits();

}  // namespace

void edit_count(uint32_t count, char field[COUNT_LENGTH]) {
  // The count is held as five decimal digits; a carry out of them is lost.
  count %= RECORD_COUNT_MODULUS;
  const uint32_t thousands = count / 1000;  // the top two digits
  const ThreeDigits& units = THREE_DIGITS[count % 1000];
  field[0] = ' ';
  if (thousands > 0) {
    const ThreeDigits& top = THREE_DIGITS[thousands];
    field[1] = top.blanked[1];
    field[2] = top.blanked[2];
    field[3] = ',';
    for (int i = 0; i < 3; ++i) field[4 + i] = units.padded[i];
  } else {
    field[1] = field[2] = field[3] = ' ';
    for (int i = 0; i < 3; ++i) field[4 + i] = units.blanked[i];
  }
}

}  // namespace tirmo::panel
