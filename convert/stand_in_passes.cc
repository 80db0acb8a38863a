// The stand-in passes of the code pages: the portable form, and the
// choice of the run's way's.
#include "convert/stand_in_passes.h"

#include <cstddef>
#include <cstring>

#include "convert/stand_in_text.h"
#include "cpu/features.h"
#include "cpu/way.h"
#include "letters/byte_letters.h"
#include "letters/letter_class.h"

#if defined(__x86_64__)
#include "convert/stand_in_passes_avx512.h"
#endif

namespace tirmo::convert {
namespace {

// A StandInCopy: the capitals found a high byte at a time, the copy made
// whole once there is one.
bool copy_portably(const letters::ByteLetters& letters, const char* from,
                   size_t length, char* to, char* originals, size_t* count) {
  const auto capital_at = [&](size_t at) {
    return class_of(letters, from[at]) == letters::LetterClass::CAPITAL;
  };
  size_t at = next_high_byte(from, 0, length);
  while (at < length && !capital_at(at)) {
    at = next_high_byte(from, at + 1, length);
  }
  if (at == length) return false;
  std::memcpy(to, from, length);
  for (; at < length; at = next_high_byte(from, at + 1, length)) {
    if (capital_at(at)) to[at] = STAND_IN_CAPITAL;
  }
  size_t n = 0;
  for (size_t i = next_stand_in_letter(to, 0, length); i < length;
       i = next_stand_in_letter(to, i + 1, length)) {
    originals[n++] = from[i];
  }
  *count = n;
  return true;
}

// A CapitalsGiveBack, a Q or q of the output at a time; the next piece
// is left to the hardware's prefetch.
void give_back_portably(const letters::ByteLetters& letters,
                        const char* originals, size_t count, char* out,
                        size_t put, const char* /*next*/,
                        size_t /*next_length*/) {
  size_t o = 0;
  for (size_t k = 0; k < count; ++k, ++o) {
    o = next_stand_in_letter(out, o, put);
    if (o == put) return;
    const auto original = static_cast<unsigned char>(originals[k]);
    if (original >= letters::FIRST_HIGH_BYTE) {
      out[o] = static_cast<char>(
          out[o] == LOWERED_STAND_IN ? letters.lowered[original] : original);
    }
  }
}

}  // namespace

const StandInPasses PORTABLE_STAND_IN_PASSES = {copy_portably,
                                                give_back_portably};

const StandInPasses& stand_in_passes() {
#if defined(__x86_64__)
  static const bool wide = (cpu::chosen_way().needs & STAND_IN_PASSES_AVX512) ==
                           STAND_IN_PASSES_AVX512;
  if (wide) return AVX512_STAND_IN_PASSES;
#endif
  return PORTABLE_STAND_IN_PASSES;
}

}  // namespace tirmo::convert
