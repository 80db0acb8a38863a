// The control lines (cpu/way.h, ControlLineConversion) written a line at a
// time, then converted where they were written by the span conversion:
// the written form converts as the record does, since a NUL and a control
// byte are no capitals, and a NUL dropped before an escaped data byte
// joins nothing the record does not join. A line's NUL escapes are found
// from its NULs' bits, as runs of NULs that carry an addition to the byte
// after them; each byte of the line then takes two places, a NUL and the
// byte, and one compress in a register keeps the NUL of each control byte
// stored as data and every byte but the NUL of an escaped data byte, up to
// the last non-blank position. Included only by the AVX-512 way's way.cc,
// which is built for AVX-512 BW, VBMI and VBMI2 and for BMI2.
#ifndef TIRMO_CPU_AVX512_CONVERT_CONTROL_LINES_H_
#define TIRMO_CPU_AVX512_CONVERT_CONTROL_LINES_H_

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu/way.h"
#include "format/record_format.h"

namespace tirmo::cpu::avx512 {
namespace control_lines {

// The bytes of a line taken at once.
constexpr size_t WINDOW = 64;

// Byte j of each: j / 2 and 32 + j / 2, the byte of a line whose two
// places place j is one of.
struct alignas(64) Places {
  uint8_t first_half[64];
  uint8_t second_half[64];
};

constexpr Places make_places() {
  Places places{};
  for (int j = 0; j < 64; ++j) {
    places.first_half[j] = static_cast<uint8_t>(j / 2);
    places.second_half[j] = static_cast<uint8_t>(32 + j / 2);
  }
  return places;
}

inline constexpr Places PLACES = make_places();

// Bits at the even and the odd positions.
constexpr uint64_t EVEN = 0x5555555555555555u;
constexpr uint64_t ODD = ~EVEN;

// Of a line's bytes whose NULs are `nul`, the line beginning with no
// escape pending: *escaped gets the bytes after an odd run of NULs (each
// NUL at an even place in its run escapes the byte after it), *escapes
// the NULs that escape a byte.
inline void escapes_of(uint64_t nul, uint64_t* escaped, uint64_t* escapes) {
  const uint64_t starts = nul & ~(nul << 1);
  // A start's bit added to its run carries to the byte after it.
  const uint64_t from_even = nul + (starts & EVEN);
  const uint64_t from_odd = nul + (starts & ODD);
  *escaped = (from_even & ~nul & ODD) | (from_odd & ~nul & EVEN);
  // The runs begun at an even place were carried through; in each run the
  // NULs at its odd places are escaped, the others escape.
  const uint64_t even_runs = (from_even ^ nul) & nul;
  const uint64_t escaped_nuls = (even_runs & ODD) | (nul & ~even_runs & EVEN);
  *escapes = nul & ~escaped_nuls;
}

}  // namespace control_lines

// A ControlLineConversion of cpu/way.h for lines ended as CR_LF says,
// whose conversion is CONVERT, taking the lines that end within 64 bytes
// of their start.
template <bool CR_LF, SpanConversion CONVERT>
__attribute__((flatten)) PlainLines convert_control_lines(const char* from,
                                                          size_t length,
                                                          char* to, size_t room,
                                                          size_t most) {
  using namespace control_lines;
  constexpr size_t END_LENGTH = CR_LF ? 2 : 1;
  // A window, and the LF after a CR that ends it.
  constexpr size_t READS = WINDOW + 1;
  // Two places for each byte, and a line end.
  constexpr size_t WRITES = 2 * WINDOW + END_LENGTH;
  const __m512i first_half = _mm512_load_si512(PLACES.first_half);
  const __m512i second_half = _mm512_load_si512(PLACES.second_half);
  const __m512i blank = _mm512_set1_epi8(format::BLANK);
  const __m512i last_control =
      _mm512_set1_epi8(static_cast<char>(format::FIRST_DATA_BYTE - 1));
  const __m512i cr = _mm512_set1_epi8(CR_CHAR);
  const __m512i lf = _mm512_set1_epi8(LF_CHAR);
  const __m512i tab = _mm512_set1_epi8(static_cast<char>(format::TAB));
  const __m512i sub = _mm512_set1_epi8(static_cast<char>(format::SUB));
  // Kept apart from the result, which a store to `to` might alias.
  size_t taken = 0;
  size_t put = 0;
  size_t lines = 0;
  while (lines < most && length - taken >= READS && room - put >= WRITES) {
    const char* line = from + taken;
    const __m512i v = _mm512_loadu_si512(line);
    const uint64_t nul = _mm512_testn_epi8_mask(v, v);
    uint64_t escaped;
    uint64_t escapes;
    escapes_of(nul, &escaped, &escapes);
    const uint64_t below_data = _mm512_cmple_epu8_mask(v, last_control);
    // The first control byte that is neither escaped nor stored as data
    // ends the line: its own line end, or the record rules take it.
    const uint64_t controls = below_data & ~nul & ~escaped;
    const uint64_t ends =
        controls &
        (_mm512_cmpeq_epi8_mask(v, cr) | _mm512_cmpeq_epi8_mask(v, lf) |
         _mm512_cmpeq_epi8_mask(v, tab) | _mm512_cmpeq_epi8_mask(v, sub));
    if (ends == 0) break;
    const auto end = static_cast<unsigned>(_tzcnt_u64(ends));
    if (CR_LF ? line[end] != CR_CHAR || line[end + 1] != LF_CHAR
              : line[end] != LF_CHAR) {
      break;
    }
    // The bytes up to the last non-blank position (every byte but a NUL
    // that escapes is one).
    const uint64_t shown =
        _bzhi_u64(~_mm512_cmpeq_epi8_mask(v, blank) & ~escapes, end);
    const unsigned kept =
        shown == 0 ? 0 : 64 - static_cast<unsigned>(__builtin_clzll(shown));
    // A control byte stored as data gets a NUL before it; an escaped data
    // byte loses its NUL.
    const uint64_t nul_before = _bzhi_u64(controls, kept);
    const uint64_t bytes = _bzhi_u64(~((escaped & ~below_data) >> 1), kept);
    // Place 2i is the NUL before byte i, place 2i + 1 the byte.
    const uint64_t keep_first =
        _pdep_u64(nul_before, EVEN) | _pdep_u64(bytes, ODD);
    const uint64_t keep_second =
        _pdep_u64(nul_before >> 32, EVEN) | _pdep_u64(bytes >> 32, ODD);
    const __m512i first = _mm512_maskz_compress_epi8(
        keep_first, _mm512_maskz_permutexvar_epi8(ODD, first_half, v));
    const __m512i second = _mm512_maskz_compress_epi8(
        keep_second, _mm512_maskz_permutexvar_epi8(ODD, second_half, v));
    const auto in_first = static_cast<size_t>(_mm_popcnt_u64(keep_first));
    const auto in_second = static_cast<size_t>(_mm_popcnt_u64(keep_second));
    _mm512_storeu_si512(to + put, first);
    _mm512_storeu_si512(to + put + in_first, second);
    std::memcpy(to + put + in_first + in_second, CR_LF ? "\r\n" : "\n",
                END_LENGTH);
    put += in_first + in_second + END_LENGTH;
    taken += end + END_LENGTH;
    ++lines;
  }
  CONVERT(to, to, put, put, SIZE_MAX);
  return {taken, put, lines};
}

}  // namespace tirmo::cpu::avx512

#endif  // TIRMO_CPU_AVX512_CONVERT_CONTROL_LINES_H_
