// The code pages' stand-in passes 64 bytes at a time: built with
// -mavx512f -mavx512bw -mavx512vbmi -mavx512vbmi2.
#include "convert/stand_in_passes_avx512.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/high_table_avx512.h"
#include "convert/stand_in_text.h"
#include "cpu/kept_codes.h"
#include "letters/byte_letters.h"

namespace tirmo::convert {
namespace {

constexpr size_t BLOCK = HIGH_TABLE_BLOCK;
// The queue of original bytes between the input's Q and q and the
// output's is filled this many blocks of the input at a time, once it
// holds fewer than an output block wants: its stores are done long
// before the loads that take them.
constexpr size_t FILL_BLOCKS = 32;
// Its room: what is left in it (fewer than a block's worth) and a fill.
constexpr size_t QUEUE = (FILL_BLOCKS + 1) * BLOCK;

// A bit for each of the first `length` (at most 64) bytes of a block.
__mmask64 first_bytes(size_t length) {
  return length >= BLOCK ? ~__mmask64{0} : (__mmask64{1} << length) - 1;
}

// The Q and q among the 64 bytes `v`.
__mmask64 stand_in_letters(__m512i v) {
  return _mm512_cmpeq_epi8_mask(
      _mm512_or_si512(v, _mm512_set1_epi8(cpu::LOWERING_SHIFT)),
      _mm512_set1_epi8(LOWERED_STAND_IN));
}

// The original bytes at the input's Q and q, in order: the next of them
// at bytes[head], `count` of them.
class Queue {
 public:
  Queue(const char* original, const char* stand_ins, size_t taken)
      : original_(original), stand_ins_(stand_ins), taken_(taken) {}

  // Fills the queue from the input, FILL_BLOCKS blocks of it at a time,
  // until it holds `wanted` (at most 64) or the input ends; returns how
  // many it holds.
  int fill(int wanted) {
    // In locals: the queue's stores may be taken to change the members.
    const char* const original = original_;
    const char* const stand_ins = stand_ins_;
    const size_t taken = taken_;
    size_t at = at_;
    while (count_ < wanted && at < taken) {
      std::memmove(bytes_, bytes_ + head_, static_cast<size_t>(count_));
      head_ = 0;
      char* end = bytes_ + count_;
      const auto add = [&](__mmask64 inside) {
        const __mmask64 found =
            stand_in_letters(_mm512_maskz_loadu_epi8(inside, stand_ins + at));
        const __m512i v = _mm512_maskz_loadu_epi8(inside, original + at);
        _mm512_storeu_si512(end, _mm512_maskz_compress_epi8(found, v));
        end += std::popcount(found);
      };
      const size_t stop = std::min(taken, at + FILL_BLOCKS * BLOCK);
      for (; at + BLOCK <= stop; at += BLOCK) add(~__mmask64{0});
      if (at < stop) {
        add(first_bytes(stop - at));
        at = stop;
      }
      count_ = static_cast<int>(end - bytes_);
    }
    at_ = at;
    return count_;
  }

  // The next 64 bytes of the queue, zeros past those it holds, of which
  // the first `taken` are dropped from it.
  __m512i next(int taken) {
    const __m512i v = _mm512_maskz_loadu_epi8(
        first_bytes(static_cast<size_t>(count_)), bytes_ + head_);
    const int dropped = std::min(taken, count_);
    head_ += static_cast<size_t>(dropped);
    count_ -= dropped;
    return v;
  }

 private:
  const char* original_;
  const char* stand_ins_;
  size_t taken_;
  size_t at_ = 0;
  size_t head_ = 0;
  int count_ = 0;
  alignas(64) char bytes_[QUEUE];
};

}  // namespace

bool copy_with_stand_ins_avx512(const letters::ByteLetters& letters,
                                const char* from, size_t length, char* to) {
  const HighTable classes = high_table(letters.letter_class);
  const __m512i stand_in = _mm512_set1_epi8(STAND_IN_CAPITAL);
  __mmask64 any = 0;
  size_t at = 0;
  for (; at + BLOCK <= length; at += BLOCK) {
    const __m512i v = _mm512_loadu_si512(from + at);
    const __mmask64 capitals = high_capitals(classes, v);
    any |= capitals;
    _mm512_storeu_si512(to + at, _mm512_mask_mov_epi8(v, capitals, stand_in));
  }
  if (at < length) {
    const __mmask64 inside = first_bytes(length - at);
    const __m512i v = _mm512_maskz_loadu_epi8(inside, from + at);
    const __mmask64 capitals = high_capitals(classes, v);
    any |= capitals;
    _mm512_mask_storeu_epi8(to + at, inside,
                            _mm512_mask_mov_epi8(v, capitals, stand_in));
  }
  return any != 0;
}

void give_back_capitals_avx512(const letters::ByteLetters& letters,
                               const char* original, const char* stand_ins,
                               size_t taken, char* out, size_t put) {
  const HighTable lowered = high_table(letters.lowered);
  const __m512i lowered_stand_in = _mm512_set1_epi8(LOWERED_STAND_IN);
  Queue queue(original, stand_ins, taken);
  for (size_t at = 0; at < put; at += BLOCK) {
    const __mmask64 inside = first_bytes(put - at);
    const __m512i converted = _mm512_maskz_loadu_epi8(inside, out + at);
    const __mmask64 letters_out = stand_in_letters(converted);
    if (letters_out == 0) continue;
    const int wanted = std::popcount(letters_out);
    const bool short_of_them = queue.fill(wanted) < wanted;
    // Each Q and q of the output gets the original byte of its own in the
    // input: a capital beyond ASCII where that was a stand-in, else a Q
    // or q, or a zero past the input's, which leave the output's as they
    // are.
    const __m512i originals =
        _mm512_maskz_expand_epi8(letters_out, queue.next(wanted));
    const __mmask64 capitals = letters_out & _mm512_movepi8_mask(originals);
    const __mmask64 lower =
        capitals & _mm512_cmpeq_epi8_mask(converted, lowered_stand_in);
    _mm512_mask_storeu_epi8(
        out + at, capitals,
        _mm512_mask_mov_epi8(originals, lower, look_up(lowered, originals)));
    if (short_of_them) return;
  }
}

}  // namespace tirmo::convert
