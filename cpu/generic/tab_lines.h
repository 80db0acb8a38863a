// The TAB lines (cpu/way.h, TabLineConversion) in two passes, written once
// for the ways that have no byte permute of their own: each line's cells
// (tab_cells.h) stored a word at a time, the piece's bytes and blanks after
// them, then the lines converted where they were written by the way's span
// conversion, which the line ends keep apart. The way defines TIRMO_WAY
// and the masks of its 64 bytes, then includes this and instantiates
// convert_tab_lines with them and its span conversion.
#ifndef TIRMO_CPU_GENERIC_TAB_LINES_H_
#define TIRMO_CPU_GENERIC_TAB_LINES_H_

#if !defined(TIRMO_WAY)
#error "a way defines TIRMO_WAY, its namespace, before including this"
#endif

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu/generic/stride.h"
#include "cpu/generic/tab_cells.h"
#include "cpu/way.h"
#include "format/record_format.h"

namespace tirmo::cpu::TIRMO_WAY {

// The masks a vector way gives convert_tab_lines, from the CELL_WINDOW
// bytes at `at` as one stride of its vectors: the bytes below
// format::FIRST_DATA_BYTE, and the TABs among them in *tabs.
template <typename Bytes>
struct StrideControls {
  static uint64_t of(const char* at, uint64_t* tabs) {
    static_assert(Stride<Bytes>::SIZE == CELL_WINDOW);
    const Stride<Bytes> v = Stride<Bytes>::load(at);
    *tabs = (v == static_cast<char>(format::TAB)).bits();
    return at_most(v, static_cast<char>(format::FIRST_DATA_BYTE - 1)).bits();
  }
};

// Stores the cell of piece[0] to piece[data - 1] (`data` at most
// format::TAB_WIDTH) at `out`: those bytes, then blanks. Reads
// format::TAB_WIDTH bytes of `piece`. Returns the positions of the cell up
// to its last non-blank, 0 when it is all blank.
inline size_t store_cell(char* out, const char* piece, size_t data) {
  constexpr size_t CELL = format::TAB_WIDTH;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t BLANKS = 0x2020202020202020u;
    uint64_t bytes;
    std::memcpy(&bytes, piece, CELL);
    const uint64_t kept =
        data == CELL ? ~uint64_t{0} : (uint64_t{1} << (data * CELL)) - 1;
    bytes = (bytes & kept) | (BLANKS & ~kept);
    std::memcpy(out, &bytes, CELL);
    const uint64_t nonblank = bytes ^ BLANKS;
    return nonblank == 0
               ? 0
               : CELL - static_cast<size_t>(__builtin_clzll(nonblank)) / CELL;
  } else {
    size_t extent = 0;
    for (size_t i = 0; i < CELL; ++i) {
      out[i] = i < data ? piece[i] : format::BLANK;
      if (out[i] != format::BLANK) extent = i + 1;
    }
    return extent;
  }
}

// A TabLineConversion of cpu/way.h for lines ended as CR_LF says, whose
// conversion is CONVERT, taking the lines that end within CELL_WINDOW
// bytes of their start. `Controls::of(at, &tabs)` gives the bits of the
// bytes below format::FIRST_DATA_BYTE among the CELL_WINDOW bytes at `at`
// (at least those up to the first that is not a TAB), and those of its
// TABs among them in `tabs`.
template <bool CR_LF, SpanConversion CONVERT, typename Controls>
PlainLines convert_tab_lines(const char* from, size_t length, char* to,
                             size_t room, size_t most) {
  constexpr size_t END_LENGTH = CR_LF ? 2 : 1;
  constexpr size_t CELL = format::TAB_WIDTH;
  // A window, and the piece loaded past it from its last byte.
  constexpr size_t READS = CELL_WINDOW + CELL;
  // Kept apart from the result, which a store to `to` might alias.
  size_t taken = 0;
  size_t put = 0;
  size_t lines = 0;
  while (lines < most && length - taken >= READS) {
    const char* line = from + taken;
    uint64_t tabs;
    const uint64_t others = Controls::of(line, &tabs) & ~tabs;
    if (others == 0) break;  // longer than the window
    const auto end = static_cast<size_t>(__builtin_ctzll(others));
    if (CR_LF ? line[end] != CR_CHAR || line[end + 1] != LF_CHAR
              : line[end] != LF_CHAR) {
      break;
    }
    uint64_t starts = piece_starts(tabs, end);
    const auto cells = static_cast<size_t>(__builtin_popcountll(starts));
    if (room - put < cells * CELL + END_LENGTH) break;
    char* out = to + put;
    size_t positions = 0;  // of the record, to the end of the last piece
    size_t extent = 0;
    for (size_t cell = 0; starts != 0; ++cell) {
      const auto start = static_cast<size_t>(__builtin_ctzll(starts));
      starts &= starts - 1;
      const size_t next =
          starts == 0 ? end : static_cast<size_t>(__builtin_ctzll(starts));
      // A TAB that ends the piece fills its cell with blanks.
      const bool tab_after = ((tabs >> (next - 1)) & 1) != 0;
      const size_t in_cell =
          store_cell(out + cell * CELL, line + start, next - start - tab_after);
      extent = in_cell == 0 ? extent : cell * CELL + in_cell;
      positions = cell * CELL + (tab_after ? CELL : next - start);
    }
    if (positions > LONGEST_CLEAN_LINE) break;
    std::memcpy(out + extent, CR_LF ? "\r\n" : "\n", END_LENGTH);
    put += extent + END_LENGTH;
    taken += end + END_LENGTH;
    ++lines;
  }
  CONVERT(to, to, put, put, SIZE_MAX);
  return {taken, put, lines};
}

}  // namespace tirmo::cpu::TIRMO_WAY

#endif  // TIRMO_CPU_GENERIC_TAB_LINES_H_
