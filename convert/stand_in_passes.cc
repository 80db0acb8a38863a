// The stand-in passes of the code pages: the portable forms, and the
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

// Whether the run's way has what the AVX-512 forms need.
bool wide() {
#if defined(__x86_64__)
  static const bool wide = (cpu::chosen_way().needs & STAND_IN_PASSES_AVX512) ==
                           STAND_IN_PASSES_AVX512;
  return wide;
#else
  return false;
#endif
}

}  // namespace

bool copy_with_stand_ins_portable(const letters::ByteLetters& letters,
                                  const char* from, size_t length, char* to) {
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
  return true;
}

void give_back_capitals_portable(const letters::ByteLetters& letters,
                                 const char* original, const char* stand_ins,
                                 size_t taken, char* out, size_t put) {
  size_t o = 0;
  for (size_t i = next_stand_in_letter(stand_ins, 0, taken); i < taken;
       i = next_stand_in_letter(stand_ins, i + 1, taken)) {
    o = next_stand_in_letter(out, o, put);
    if (o == put) return;
    if (original[i] != stand_ins[i]) {
      const auto capital = static_cast<unsigned char>(original[i]);
      out[o] = static_cast<char>(
          out[o] == LOWERED_STAND_IN ? letters.lowered[capital] : capital);
    }
    ++o;
  }
}

bool copy_with_stand_ins(const letters::ByteLetters& letters, const char* from,
                         size_t length, char* to) {
#if defined(__x86_64__)
  if (wide()) return copy_with_stand_ins_avx512(letters, from, length, to);
#endif
  return copy_with_stand_ins_portable(letters, from, length, to);
}

void give_back_capitals(const letters::ByteLetters& letters,
                        const char* original, const char* stand_ins,
                        size_t taken, char* out, size_t put) {
#if defined(__x86_64__)
  if (wide()) {
    give_back_capitals_avx512(letters, original, stand_ins, taken, out, put);
    return;
  }
#endif
  give_back_capitals_portable(letters, original, stand_ins, taken, out, put);
}

}  // namespace tirmo::convert
