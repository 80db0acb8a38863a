// The TAB lines (cpu/way.h, TabLineConversion) converted, then placed 64
// bytes of their records at a time by one byte permute. The pieces
// (generic/tab_cells.h) and line starts of a block are found stride by
// stride from its TABs and LFs by a few word operations, and its bytes
// converted on the way; then a line's pieces' starts, packed by one
// compress in a register, say for each position of eight cells which byte
// of the line it takes, and the positions past a piece's bytes, and its
// TAB, take a blank. Included only
// by the AVX-512 way's way.cc, which is built for AVX-512 BW, VBMI and
// VBMI2 and for BMI2.
#ifndef TIRMO_CPU_AVX512_CONVERT_TAB_LINES_H_
#define TIRMO_CPU_AVX512_CONVERT_TAB_LINES_H_

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu/avx512/bytes.h"
#include "cpu/generic/convert_span.h"
#include "cpu/generic/stride.h"
#include "cpu/generic/stride_rules.h"
#include "cpu/generic/tab_cells.h"
#include "cpu/way.h"
#include "format/record_format.h"

namespace tirmo::cpu::avx512 {
namespace tab_lines {

// The record's positions placed at once: eight cells.
constexpr size_t PLACED = 64;
constexpr size_t CELL = format::TAB_WIDTH;
constexpr size_t CELLS = PLACED / CELL;

// Byte i of each: i, i / CELL and i % CELL.
struct alignas(64) Lanes {
  uint8_t index[64];
  uint8_t cell[64];
  uint8_t in_cell[64];
};

constexpr Lanes make_lanes() {
  Lanes lanes{};
  for (int i = 0; i < 64; ++i) {
    lanes.index[i] = static_cast<uint8_t>(i);
    lanes.cell[i] = static_cast<uint8_t>(i / CELL);
    lanes.in_cell[i] = static_cast<uint8_t>(i % CELL);
  }
  return lanes;
}

inline constexpr Lanes LANES = make_lanes();

// Byte i of the result is byte idx[i] % 64 of `a`: the byte permute,
// written with a mask of all lanes, which GCC 12 builds without warning
// of the unmasked form's undefined source.
inline __m512i permute(__m512i idx, __m512i a) {
  return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, idx, a);
}

// The strides of a block whose pieces and lines are found before its
// lines are placed: 4 KiB and the stride after them, so that a line that
// begins in the block ends within it.
constexpr size_t BLOCK_STRIDES = 65;

// The pieces (generic/tab_cells.h) and the line starts of a block of
// strides from a line start, found stride by stride, each stride's from
// its own bytes and what the stride before hands on: at every line start
// and after every TAB a piece begins, and one every 8 bytes of a run of
// data. Found ahead, so that no line waits for the one before it to be
// looked at; the strides converted on the way. A TAB line converts as its
// record does: a TAB is no capital, as its blanks are not, and the record
// has too few positions to reach those where exceptions are not tested.
class TabBlock {
 public:
  // The strides from `at` on: `strides` of them, at least 2 and at most
  // BLOCK_STRIDES, beginning at a line start, all but the last converted
  // with the `KeptCodes` of convert_span; reads at[0] to at[STRIDE *
  // strides - 1].
  template <typename KeptCodes>
  void find(const char* at, size_t strides) {
    using S = Stride<Bytes>;
    const __m512i tab = _mm512_set1_epi8(static_cast<char>(format::TAB));
    const __m512i lf = _mm512_set1_epi8(LF_CHAR);
    const __m512i last_control =
        _mm512_set1_epi8(static_cast<char>(format::FIRST_DATA_BYTE - 1));
    const __m512i index = _mm512_load_si512(LANES.index);
    const auto masks = [&](const S& v, uint64_t* tabs, uint64_t* lfs) {
      *tabs = _mm512_cmpeq_epi8_mask(v.part[0].v, tab);
      *lfs = _mm512_cmpeq_epi8_mask(v.part[0].v, lf);
      return ~uint64_t{_mm512_cmple_epu8_mask(v.part[0].v, last_control)};
    };
    Carry carry;
    uint64_t tabs;
    uint64_t lfs;
    S v = S::load(at);
    uint64_t data = masks(v, &tabs, &lfs);
    uint64_t carried = 1;  // pieces the stride before hands on
    size_t lines = 1;
    line_starts_[0] = 0;
    for (size_t s = 0; s < strides; ++s) {
      const char* stride = at + s * STRIDE;
      uint64_t next_tabs = 0;
      uint64_t next_lfs = 0;
      uint64_t next_data = 0;
      S next{};
      if (s + 1 < strides) {
        next = S::load(stride + STRIDE);
        next_data = masks(next, &next_tabs, &next_lfs);
        // The stride and the two bytes after it, which the stride after
        // holds.
        const uint64_t lower = lowered_capitals<KeptCodes>(
            v, S::load(stride + 1), S::load(stride + 2), stride, ~uint64_t{0},
            &carry);
        lower_capitals(v, lower).store(converted_ + s * STRIDE);
      }
      // Where 8 data bytes begin, the stride after looked at for those
      // from 57 on; 16 and 32 only within the stride.
      const uint64_t from_2 = data & ((data >> 1) | (next_data << 63));
      const uint64_t next_2 = next_data & (next_data >> 1);
      const uint64_t from_4 = from_2 & ((from_2 >> 2) | (next_2 << 62));
      const uint64_t next_4 = next_2 & (next_2 >> 2);
      const uint64_t from_8 = from_4 & ((from_4 >> 4) | (next_4 << 60));
      const uint64_t from_16 = from_8 & (from_8 >> 8);
      const uint64_t from_32 = from_16 & (from_16 >> 16);
      const uint64_t after = tabs | lfs;  // a run begins after each
      uint64_t starts = carried | (after << 1);
      starts |= (starts & from_8) << 8;
      starts |= (starts & from_16) << 16;
      starts |= (starts & from_32) << 32;
      starts_[s] = starts;
      carried = ((starts & from_8) >> 56) | (after >> 63);
      // The lines after the stride's LFs begin one byte on: their offsets
      // packed and widened, 32 at a time.
      const __m512i ends = _mm512_maskz_compress_epi8(lfs, index);
      const __m512i base =
          _mm512_set1_epi16(static_cast<int16_t>(s * STRIDE + 1));
      _mm512_storeu_si512(
          line_starts_ + lines,
          _mm512_add_epi16(_mm512_cvtepu8_epi16(
                               _mm512_maskz_extracti64x4_epi64(0xFF, ends, 0)),
                           base));
      const auto count = static_cast<size_t>(_mm_popcnt_u64(lfs));
      if (count > 32) [[unlikely]] {
        _mm512_storeu_si512(
            line_starts_ + lines + 32,
            _mm512_add_epi16(
                _mm512_cvtepu8_epi16(
                    _mm512_maskz_extracti64x4_epi64(0xFF, ends, 1)),
                base));
      }
      lines += count;
      v = next;
      data = next_data;
      tabs = next_tabs;
      lfs = next_lfs;
    }
    lines_ = lines;
  }

  // The pieces of the 64 bytes from byte `at` of the strides found (at
  // most STRIDE * (strides - 1)): bit i where one begins at byte at + i.
  uint64_t pieces(size_t at) const {
    const size_t s = at / STRIDE;
    const unsigned __int128 two =
        (static_cast<unsigned __int128>(starts_[s + 1]) << 64) | starts_[s];
    return static_cast<uint64_t>(two >> (at % STRIDE));
  }

  // How many lines begin in the strides found: at byte 0 and after each
  // LF.
  size_t lines() const { return lines_; }
  // Where line k (below lines()) begins.
  size_t line_start(size_t k) const { return line_starts_[k]; }
  // The bytes of the strides converted, at most STRIDE * (strides - 1).
  const char* converted() const { return converted_; }

 private:
  uint64_t starts_[BLOCK_STRIDES];
  char converted_[STRIDE * (BLOCK_STRIDES - 1)];
  size_t lines_;
  // Room for a line start at every byte, and 32 stored past the last.
  uint16_t line_starts_[1 + BLOCK_STRIDES * STRIDE + 32];
};

}  // namespace tab_lines

// How a line's placing ended.
enum class Placed : uint8_t {
  LINE,       // the line was taken
  NOT_TAKEN,  // it is no TAB line, or there is no room for it
  BLOCK_END,  // it reaches past the block's strides
};

// A TabLineConversion of cpu/way.h for lines ended as CR_LF says, with
// the `KeptCodes` of convert_span. The pieces and line starts of a block
// of strides are found and its bytes converted first; then each line is
// placed: one that ends within 64 bytes of its start and has at most 16
// cells at once, from where its line start and the next say it ends,
// which its control bytes are checked against; any other in windows of 64
// bytes from where a piece begins, each placing the record's next eight
// cells. Each window's positions are stored whole, and the line end after
// the last non-blank.
template <typename KeptCodes, bool CR_LF>
__attribute__((flatten)) PlainLines convert_tab_lines(const char* from,
                                                      size_t length, char* to,
                                                      size_t room,
                                                      size_t most) {
  using namespace tab_lines;
  constexpr size_t END_LENGTH = CR_LF ? 2 : 1;
  // A window, and the LF after a CR that ends it.
  constexpr size_t READS = CELL_WINDOW + 1;
  // The positions placed, and a line end.
  constexpr size_t WRITES = PLACED + END_LENGTH;
  const __m512i index = _mm512_load_si512(LANES.index);
  const __m512i cell = _mm512_load_si512(LANES.cell);
  const __m512i one = _mm512_set1_epi8(1);
  const __m512i next_cell = _mm512_add_epi8(cell, one);
  const __m512i later_cell =
      _mm512_add_epi8(cell, _mm512_set1_epi8(static_cast<char>(CELLS)));
  const __m512i after_later_cell = _mm512_add_epi8(later_cell, one);
  const __m512i in_cell = _mm512_load_si512(LANES.in_cell);
  const __m512i blanks = _mm512_set1_epi8(format::BLANK);
  const __m512i tab = _mm512_set1_epi8(static_cast<char>(format::TAB));
  const __m512i last_control =
      _mm512_set1_epi8(static_cast<char>(format::FIRST_DATA_BYTE - 1));
  TabBlock block;
  // Kept apart from the result, which a store to `to` might alias.
  size_t taken = 0;
  size_t put = 0;
  size_t lines = 0;
  // The positions of the cells of `bounds` from its lane `first` on whose
  // bytes lie in `v`, blank past each piece's bytes and at its TAB.
  const auto cells = [&](__m512i v, __m512i bounds, __m512i first,
                         __m512i after_first) {
    const __m512i source = _mm512_add_epi8(permute(first, bounds), in_cell);
    const __m512i bound = permute(after_first, bounds);
    const __m512i bytes = permute(source, v);
    const __mmask64 data = _mm512_mask_cmpneq_epi8_mask(
        _mm512_cmplt_epu8_mask(source, bound), bytes, tab);
    return _mm512_mask_blend_epi8(data, blanks, bytes);
  };
  // Takes the line at byte `in` of the block at `first`, whose windows
  // may begin up to `last_window`, a window at a time, its end found from
  // its control bytes.
  const auto place = [&](size_t first, size_t in, size_t last_window) {
    size_t placed = 0;  // the record's positions stored
    size_t extent = 0;
    size_t end;
    size_t positions = 0;
    while (true) {
      if (in > last_window || length - first - in < READS) {
        return Placed::BLOCK_END;
      }
      if (room - put - placed < WRITES) return Placed::NOT_TAKEN;
      const __m512i v = _mm512_loadu_si512(block.converted() + in);
      const uint64_t tabs = _mm512_cmpeq_epi8_mask(v, tab);
      const uint64_t others = _mm512_cmple_epu8_mask(v, last_control) & ~tabs;
      end = static_cast<size_t>(_tzcnt_u64(others));
      const uint64_t starts =
          _bzhi_u64(block.pieces(in), static_cast<unsigned>(end));
      // The pieces' starts, then the window's end or the line's: piece k
      // of the window begins at byte k and ends where byte k + 1 says, and
      // the cells after the last piece get none.
      const __m512i record =
          cells(v,
                _mm512_mask_compress_epi8(
                    _mm512_set1_epi8(static_cast<char>(end)), starts, index),
                cell, next_cell);
      _mm512_storeu_si512(to + put + placed, record);
      const uint64_t nonblank = _mm512_cmpneq_epi8_mask(record, blanks);
      extent = nonblank == 0
                   ? extent
                   : placed + PLACED -
                         static_cast<size_t>(__builtin_clzll(nonblank));
      const auto count = static_cast<size_t>(_mm_popcnt_u64(starts));
      if (end < CELL_WINDOW && count <= CELLS) {
        // The record's positions up to the end of its last piece, whose
        // TAB's blanks fill its cell; a window that begins at the line end
        // (the last one's pieces filled it) adds none.
        positions = placed;
        if (count > 0) {
          const bool tab_last = ((tabs >> (end - 1)) & 1) != 0;
          positions +=
              (count - 1) * CELL +
              (tab_last
                   ? CELL
                   : end - (63 - static_cast<size_t>(__builtin_clzll(starts))));
        }
        break;
      }
      // Eight cells placed: the next window begins at the ninth piece, or
      // right after the window when eight pieces fill it.
      in += static_cast<size_t>(_tzcnt_u64(_pdep_u64(1u << CELLS, starts)));
      placed += PLACED;
      if (placed > LONGEST_CLEAN_LINE) return Placed::NOT_TAKEN;
    }
    const char* line_end = from + first + in + end;
    if (positions > LONGEST_CLEAN_LINE ||
        (CR_LF ? line_end[0] != CR_CHAR || line_end[1] != LF_CHAR
               : line_end[0] != LF_CHAR)) {
      return Placed::NOT_TAKEN;
    }
    std::memcpy(to + put + extent, CR_LF ? "\r\n" : "\n", END_LENGTH);
    put += extent + END_LENGTH;
    taken = first + in + end + END_LENGTH;
    ++lines;
    return Placed::LINE;
  };
  bool more = true;  // the last block ended where its strides did
  while (more && lines < most) {
    const size_t first = taken;
    const size_t strides = std::min(BLOCK_STRIDES, (length - first) / STRIDE);
    if (strides < 2) break;
    block.find<KeptCodes>(from + first, strides);
    // A window's pieces are known up to the block's last stride.
    const size_t last_window = (strides - 1) * STRIDE - CELL_WINDOW;
    // The lines whose end the next line's start says.
    const size_t known = std::min(block.lines() - 1, most - lines);
    more = false;
    size_t k = 0;
    for (; k < known; ++k) {
      const size_t in = block.line_start(k);
      const size_t end = block.line_start(k + 1) - in - END_LENGTH;
      if (end >= CELL_WINDOW || in > last_window ||
          room - put < 2 * PLACED + END_LENGTH) {
        const Placed placed = place(first, in, last_window);
        if (placed == Placed::LINE) continue;
        more = placed == Placed::BLOCK_END;
        break;
      }
      const uint64_t starts =
          _bzhi_u64(block.pieces(in), static_cast<unsigned>(end));
      if (static_cast<size_t>(_mm_popcnt_u64(starts)) > 2 * CELLS) {
        const Placed placed = place(first, in, last_window);
        if (placed == Placed::LINE) continue;
        more = placed == Placed::BLOCK_END;
        break;
      }
      const __m512i v = _mm512_loadu_si512(block.converted() + in);
      // The line's first control byte but its TABs is its line end, the
      // kind's own.
      const uint64_t tabs = _mm512_cmpeq_epi8_mask(v, tab);
      const uint64_t others = _mm512_cmple_epu8_mask(v, last_control) & ~tabs;
      if (_tzcnt_u64(others) != end ||
          (CR_LF && from[first + in + end] != CR_CHAR)) {
        break;
      }
      // The pieces' starts, then the line's end: piece k begins at byte k
      // and ends where byte k + 1 says, and the cells after the last piece
      // get none.
      const __m512i bounds =
          _mm512_maskz_compress_epi8(starts | uint64_t{1} << end, index);
      const __m512i low = cells(v, bounds, cell, next_cell);
      _mm512_storeu_si512(to + put, low);
      if (static_cast<size_t>(_mm_popcnt_u64(starts)) > CELLS) {
        _mm512_storeu_si512(to + put + PLACED,
                            cells(v, bounds, later_cell, after_later_cell));
      }
      // The record's positions up to its last non-blank, from the line's
      // bytes rather than the record's, so that the next line's place does
      // not wait for this one's to be made: the last byte that is neither a
      // blank nor a TAB lands in the cell of the piece it is in, as far
      // into it as it is into the piece.
      const uint64_t shown =
          _bzhi_u64(~(_mm512_cmpeq_epi8_mask(v, blanks) | tabs),
                    static_cast<unsigned>(end));
      size_t extent = 0;
      if (shown != 0) {
        const auto last = 63 - static_cast<unsigned>(__builtin_clzll(shown));
        const uint64_t before = _bzhi_u64(starts, last + 1);
        extent = CELL * static_cast<size_t>(_mm_popcnt_u64(before) - 1) + last -
                 (63 - static_cast<size_t>(__builtin_clzll(before))) + 1;
      }
      std::memcpy(to + put + extent, CR_LF ? "\r\n" : "\n", END_LENGTH);
      put += extent + END_LENGTH;
      taken = first + in + end + END_LENGTH;
      ++lines;
    }
    if (k == known && known == block.lines() - 1 && lines < most) {
      // The block's last line, whose end no line start after it says.
      const Placed placed = place(first, block.line_start(k), last_window);
      more = placed != Placed::NOT_TAKEN;
    }
    // A block that took no line ended for want of input.
    more = more && taken != first;
  }
  return {taken, put, lines};
}

}  // namespace tirmo::cpu::avx512

#endif  // TIRMO_CPU_AVX512_CONVERT_TAB_LINES_H_
