// The SSE2 way, for every x86-64: the masks of a stride made 16 bytes at a
// time; two-capital runs, which may be kept codes, looked up one by one;
// the LFs of clean strides counted in byte lanes (POPCNT is not part of
// the baseline).
#define TIRMO_WAY sse2

#include "cpu/way.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu/generic/clean_lines.h"
#include "cpu/generic/convert_clean_lines.h"
#include "cpu/generic/convert_span.h"
#include "cpu/generic/data_runs.h"
#include "cpu/generic/plain_lines.h"
#include "cpu/generic/tab_lines.h"
#include "cpu/kept_codes.h"
#include "cpu/sse2/bytes.h"

namespace tirmo::cpu {
namespace sse2 {
namespace {

using S = Stride<Bytes>;

// KEEP_UPPER_CODES as a set of 16-bit values, a bit each: a code's two
// bytes as they lie in memory, read as one little-endian word, so that a
// lookup is one 16-bit load and one bit test.
struct KeepUpperPairs {
  uint64_t words[65536 / 64];
};

constexpr KeepUpperPairs make_keep_upper_pairs() {
  KeepUpperPairs pairs{};
  for (const char* code : KEEP_UPPER_CODES) {
    const unsigned value =
        static_cast<unsigned char>(code[0]) |
        static_cast<unsigned>(static_cast<unsigned char>(code[1])) << 8;
    pairs.words[value / 64] |= uint64_t{1} << (value % 64);
  }
  return pairs;
}

constexpr KeepUpperPairs KEEP_UPPER_PAIRS = make_keep_upper_pairs();

struct KeptCodes {
  // Of the positions of `stride` that `pairs` has bits for, those where a
  // kept code begins, looked up one by one. Reads stride[0] to stride[64].
  static uint64_t find(const char* stride, const S&, const S&, uint64_t pairs) {
    uint64_t codes = 0;
    while (pairs != 0) {
      const int s = __builtin_ctzll(pairs);
      pairs &= pairs - 1;
      uint16_t value;
      std::memcpy(&value, stride + s, sizeof value);
      // Without a branch: codes and other pairs alternate unpredictably.
      const uint64_t kept =
          (KEEP_UPPER_PAIRS.words[value / 64] >> (value % 64)) & 1;
      codes |= kept << s;
    }
    return codes;
  }
};

// The LFs of clean strides as negated counts in byte lanes, added up now
// and then, before a lane can overflow.
class LaneCounter {
 public:
  // The stride's mask of LFs is -1 a byte where there is one: its lanes
  // summed and taken away count them.
  void add(const S& stride, uint64_t) {
    lanes_ = _mm_sub_epi8(lanes_, (stride == LF_CHAR).lane_sums().v);
    if (++strides_in_lanes_ == STRIDES_PER_TALLY) tally();
  }
  size_t total() {
    tally();
    return counted_;
  }

 private:
  // The lanes count at most this many strides' LFs (S::PARTS a stride
  // each) before they are added up.
  static constexpr int STRIDES_PER_TALLY = 255 / S::PARTS;

  void tally() {
    const __m128i sums = _mm_sad_epu8(lanes_, _mm_setzero_si128());
    counted_ += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
                static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    lanes_ = _mm_setzero_si128();
    strides_in_lanes_ = 0;
  }

  size_t counted_ = 0;
  __m128i lanes_ = _mm_setzero_si128();
  int strides_in_lanes_ = 0;
};

}  // namespace

}  // namespace sse2

extern const Way SSE2_WAY = {
    "sse2",
    SSE2,
    sse2::convert_span<sse2::Bytes, sse2::KeptCodes>,
    sse2::scan_clean_lines<sse2::Bytes, sse2::LaneCounter, true>,
    sse2::scan_clean_lines<sse2::Bytes, sse2::LaneCounter, false>,
    sse2::convert_clean_lines<sse2::Bytes, sse2::KeptCodes, sse2::LaneCounter,
                              true>,
    sse2::convert_clean_lines<sse2::Bytes, sse2::KeptCodes, sse2::LaneCounter,
                              false>,
    sse2::convert_plain_lines<true,
                              sse2::convert_span<sse2::Bytes, sse2::KeptCodes>>,
    sse2::convert_plain_lines<false,
                              sse2::convert_span<sse2::Bytes, sse2::KeptCodes>>,
    sse2::convert_tab_lines<true,
                            sse2::convert_span<sse2::Bytes, sse2::KeptCodes>,
                            sse2::StrideControls<sse2::Bytes>>,
    sse2::convert_tab_lines<false,
                            sse2::convert_span<sse2::Bytes, sse2::KeptCodes>,
                            sse2::StrideControls<sse2::Bytes>>,
    sse2::copy_data_run<sse2::Bytes>,
    nullptr,
    nullptr,
};

}  // namespace tirmo::cpu
