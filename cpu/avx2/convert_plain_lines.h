// The plain lines (cpu/way.h, PlainLineConversion) found and written
// without their trailing blanks 64 bytes at a time, then converted where
// they were written by the span conversion, which the line ends keep
// apart. The trailing blanks of a stride come from its bytes in reverse
// order, where an addition carries each line end's bit through the blanks
// before it; what is kept is packed 8 bytes at a time by a byte shuffle
// from a table of 256, indexed by the reversed bits of the 8 bytes as they
// come. Included only by the AVX2 way's way.cc, which is built for AVX2,
// BMI1 and POPCNT.
#ifndef TIRMO_CPU_AVX2_CONVERT_PLAIN_LINES_H_
#define TIRMO_CPU_AVX2_CONVERT_PLAIN_LINES_H_

#include <immintrin.h>
#include <string.h>  // memrchr

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu/avx2/bytes.h"
#include "cpu/generic/clean_lines.h"
#include "cpu/generic/stride.h"
#include "cpu/way.h"
#include "format/record_format.h"

namespace tirmo::cpu::avx2 {
namespace plain_lines {

// The bytes packed by one shuffle: a group whose mask is a byte.
constexpr size_t GROUP = 8;

// For each byte m, the shuffle that packs the bytes of a group of GROUP
// that the bits of m name, bit 7 for the group's first byte (the reversed
// order in which the masks come), at the start of the group; the rest of
// it takes any byte.
struct alignas(64) PackShuffles {
  uint64_t of[256];
};

constexpr PackShuffles make_pack_shuffles() {
  PackShuffles shuffles{};
  for (unsigned m = 0; m < 256; ++m) {
    uint64_t shuffle = 0;
    unsigned packed = 0;
    for (unsigned i = 0; i < GROUP; ++i) {
      if ((m >> (GROUP - 1 - i)) & 1) shuffle |= uint64_t{i} << (8 * packed++);
    }
    shuffles.of[m] = shuffle;
  }
  return shuffles;
}

inline constexpr PackShuffles PACK_SHUFFLES = make_pack_shuffles();

// The 32 bytes of `v` in reverse order.
inline __m256i reversed(__m256i v) {
  const __m256i in_lanes = _mm256_shuffle_epi8(
      v,
      _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15,
                       14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
  return _mm256_permute4x64_epi64(in_lanes, 0x4E);
}

// What a stride keeps of its blanks.
struct Blanks {
  // The bytes kept (all but the trailing blanks, those that only blanks
  // separate from a line end after them in the stride), bit 63 - i for
  // byte i.
  uint64_t kept_reversed;
  int at_end;  // the blanks the stride ends with, 64 when all are
  // The stride's first non-blank is a line end, so that the blanks before
  // it go on before the stride, if any do.
  bool reach_back;
};

// The Blanks of the stride `v` for lines ended by `end`, whose blanks'
// and line ends' bits are `blanks` and `ends`. In reverse order a line
// end's bit, moved on by one and added to the blanks, carries through
// those right after it, the blanks before it in the stride.
inline Blanks blanks_of(const Stride<Bytes>& v, uint64_t blanks, uint64_t ends,
                        char end) {
  // The stride's bytes from its last to its first.
  Stride<Bytes> backwards;
  backwards.part[0] = {reversed(v.part[1].v)};
  backwards.part[1] = {reversed(v.part[0].v)};
  const uint64_t blanks_reversed = (backwards == format::BLANK).bits();
  const uint64_t ends_reversed = (backwards == end).bits();
  const uint64_t trailing =
      ((blanks_reversed + (ends_reversed << 1)) ^ blanks_reversed) &
      blanks_reversed;
  const uint64_t nonblank = ~blanks;
  Blanks b;
  b.kept_reversed = ~trailing;
  b.at_end = nonblank == 0 ? 64 : __builtin_clzll(nonblank);
  b.reach_back = (ends & nonblank & (~nonblank + 1)) != 0;
  return b;
}

// Stores the high 8 bytes of `v` at `to`, at any alignment.
inline void store_high(char* to, __m128i v) {
  const auto high = static_cast<uint64_t>(_mm_extract_epi64(v, 1));
  std::memcpy(to, &high, sizeof high);
}

// Stores the bytes of the stride `v` that `kept_reversed` (as Blanks has
// it) keeps at to[0] on, packed, and returns how many there are. Writes
// to[0] to to[63] at most.
inline size_t store_packed(char* to, const Stride<Bytes>& v,
                           uint64_t kept_reversed) {
  // Byte k of `groups` is the mask of group k, reversed.
  const uint64_t groups = __builtin_bswap64(kept_reversed);
  const auto shuffle_of = [&](int k) {
    return PACK_SHUFFLES.of[(groups >> (GROUP * k)) & 0xFF];
  };
  const auto kept_of = [&](int k) {
    return static_cast<size_t>(
        __builtin_popcountll((groups >> (GROUP * k)) & 0xFF));
  };
  // The second group of each 16 bytes takes its bytes from 8 on.
  constexpr uint64_t SECOND = 0x0808080808080808u;
  size_t out = 0;
  for (size_t part = 0; part < 2; ++part) {
    const int k = 4 * static_cast<int>(part);
    const __m256i shuffle =
        _mm256_setr_epi64x(static_cast<int64_t>(shuffle_of(k)),
                           static_cast<int64_t>(shuffle_of(k + 1) + SECOND),
                           static_cast<int64_t>(shuffle_of(k + 2)),
                           static_cast<int64_t>(shuffle_of(k + 3) + SECOND));
    const __m256i packed = _mm256_shuffle_epi8(v.part[part].v, shuffle);
    // Each 16 bytes' two groups, each stored 8 bytes whole after the bytes
    // kept of the group before.
    const __m128i halves[] = {_mm256_castsi256_si128(packed),
                              _mm256_extracti128_si256(packed, 1)};
    for (int h = 0; h < 2; ++h) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(to + out), halves[h]);
      out += kept_of(k + 2 * h);
      store_high(to + out, halves[h]);
      out += kept_of(k + 2 * h + 1);
    }
  }
  return out;
}

}  // namespace plain_lines

// A PlainLineConversion of cpu/way.h for lines ended as CR_LF says, whose
// conversion is CONVERT. Each stride is stored packed at the end of what
// is written so far, or, when a run of trailing blanks reaches back into
// what was written, after its last non-blank; the lines it holds past the
// plain ones are left there, beyond what is put.
template <bool CR_LF, SpanConversion CONVERT>
__attribute__((flatten)) PlainLines convert_plain_lines(const char* from,
                                                        size_t length, char* to,
                                                        size_t room,
                                                        size_t most) {
  using namespace clean_lines;
  using S = Stride<Bytes>;
  LineTracker tracker;
  PopcountCounter counter;
  size_t out = 0;            // to[0] to to[out - 1] are written
  size_t after_written = 0;  // after the last non-blank written
  // Where the output of the line after the plain ones begins, when they end
  // in the stride taken last: SIZE_MAX when they do not.
  size_t put = SIZE_MAX;
  // Bounds fixed for the loop: a stride and the byte after it that it
  // looks at, a whole stride of room for its stores, and lines enough for
  // as many as a stride may hold.
  const size_t last_stride = length >= STRIDE + 1 ? length - (STRIDE + 1) : 0;
  const size_t last_out = room >= STRIDE ? room - STRIDE : 0;
  const size_t last_count = most >= STRIDE ? most - STRIDE : 0;
  const bool any = length >= STRIDE + 1 && room >= STRIDE && most >= STRIDE;
  constexpr char END = CR_LF ? CR_CHAR : LF_CHAR;
  for (size_t at = 0; any && at <= last_stride && out <= last_out &&
                      counter.total() <= last_count;
       at += STRIDE) {
    const S v = S::load(from + at);
    const uint64_t lf = (v == LF_CHAR).bits();
    StrideMasks masks{
        (at_most(v, static_cast<char>(format::FIRST_DATA_BYTE - 1))).bits(), lf,
        0, 0};
    if constexpr (CR_LF) {
      masks.cr = (v == CR_CHAR).bits();
      masks.lf_next = (S::load(from + at + 1) == LF_CHAR).bits();
    }
    const plain_lines::Blanks blanks = plain_lines::blanks_of(
        v, (v == format::BLANK).bits(), CR_LF ? masks.cr : lf, END);
    const size_t base = blanks.reach_back ? after_written : out;
    out = base + plain_lines::store_packed(to + base, v, blanks.kept_reversed);
    // The blanks at the stride's end are kept: none has its line end yet.
    after_written = blanks.at_end < 64
                        ? out - static_cast<size_t>(blanks.at_end)
                        : after_written;
    if (!tracker.take<CR_LF>(masks, at)) {
      const size_t clean = tracker.length();
      if (clean > at) {
        const size_t in_stride = clean - at;
        // The kept bytes before the clean lines' end, in reverse order.
        const uint64_t before =
            in_stride == STRIDE ? ~uint64_t{0} : ~(~uint64_t{0} >> in_stride);
        put = base + static_cast<size_t>(
                         __builtin_popcountll(blanks.kept_reversed & before));
      } else {
        out = base;
      }
      break;
    }
    counter.add(v, lf);
  }
  PlainLines plain;
  plain.taken = tracker.result(counter.total(), &plain.lines);
  if (put == SIZE_MAX) {
    // The plain lines end before the bytes written last: after the last LF
    // written, which ends the last of them.
    const void* last_lf = plain.lines == 0 ? nullptr : memrchr(to, '\n', out);
    put = last_lf == nullptr
              ? 0
              : static_cast<size_t>(static_cast<const char*>(last_lf) - to + 1);
  }
  plain.put = put;
  CONVERT(to, to, plain.put, plain.put, SIZE_MAX);
  return plain;
}

}  // namespace tirmo::cpu::avx2

#endif  // TIRMO_CPU_AVX2_CONVERT_PLAIN_LINES_H_
