// The Unicode data's classes and lowering, read from the generated tables.
#include "letters/unicode_letters.h"

#include "letters/letter_class.h"
#include "letters/unicode_tables.h"

namespace tirmo::letters {

namespace tables = unicode_tables;

static_assert(tables::CODE_POINTS == CODE_POINT_LIMIT);
static_assert(tables::LONGEST_LOWERED[1] <= longest_lowering(1) &&
                  tables::LONGEST_LOWERED[2] <= longest_lowering(2) &&
                  tables::LONGEST_LOWERED[3] <= longest_lowering(3) &&
                  tables::LONGEST_LOWERED[4] <= longest_lowering(4),
              "a lowering grows more than longest_lowering allows");
static_assert(tables::class_of(CAPITAL_SIGMA) == LetterClass::CAPITAL &&
              tables::class_of(FINAL_SMALL_SIGMA) == LetterClass::SMALL);

const char* const UNICODE_VERSION = tables::VERSION;

LetterClass unicode_letter_class(char32_t code_point) {
  return tables::class_of(code_point);
}

char32_t unicode_lowered(char32_t code_point) {
  return tables::lowered_of(code_point);
}

}  // namespace tirmo::letters
