// A line of data bytes and TABs as cells of its record: the record's
// positions in groups of format::TAB_WIDTH from its start, each filled by
// one piece of the line. A TAB's blanks reach the next multiple of
// TAB_WIDTH, so that every run of data after a TAB (or at the line's start)
// begins a cell, and fills one cell for each TAB_WIDTH of its bytes; the
// TAB after it ends its last cell, which holds one more piece, alone when
// the run filled its cells. A piece is so at most TAB_WIDTH bytes, the
// cell it fills holds them from its first position (its TAB as a blank)
// and blanks after them, and piece k lands at position k * TAB_WIDTH:
// where each piece begins says where every byte of the line goes. Plain integer
// code, compiled into each way that includes it, in the way's namespace
// TIRMO_WAY and with the way's target flags.
#ifndef TIRMO_CPU_GENERIC_TAB_CELLS_H_
#define TIRMO_CPU_GENERIC_TAB_CELLS_H_

#if !defined(TIRMO_WAY)
#error "a way defines TIRMO_WAY, its namespace, before including this"
#endif

#include <cstddef>
#include <cstdint>

#include "format/record_format.h"

namespace tirmo::cpu::TIRMO_WAY {

static_assert(format::TAB_WIDTH == 8, "the cells are bytes of a word's bits");

// The bytes of a line a word of bits covers.
constexpr size_t CELL_WINDOW = 64;

// Of the bytes bytes[0] to bytes[end - 1] (`end` at most CELL_WINDOW) of a
// line whose record begins at bytes[0] at a cell's start, with TABs where
// `tabs` has bits (those from `end` up ignored): bit i set where a piece
// begins at bytes[i]. Bit 0 is set unless `end` is 0.
inline uint64_t piece_starts(uint64_t tabs, size_t end) {
  const uint64_t before_end =
      end >= CELL_WINDOW ? ~uint64_t{0} : (uint64_t{1} << end) - 1;
  const uint64_t data = ~tabs & before_end;
  // Where 8, 16 and 32 data bytes begin, none a TAB.
  const uint64_t from_2 = data & (data >> 1);
  const uint64_t from_4 = from_2 & (from_2 >> 2);
  const uint64_t from_8 = from_4 & (from_4 >> 4);
  const uint64_t from_16 = from_8 & (from_8 >> 8);
  const uint64_t from_32 = from_16 & (from_16 >> 16);
  // Runs begin at the line's start and after each TAB; a piece begins
  // every 8 bytes of a run, the doubling steps adding those 8 to 56 on.
  uint64_t starts = 1 | (tabs << 1);
  starts |= (starts & from_8) << 8;
  starts |= (starts & from_16) << 16;
  starts |= (starts & from_32) << 32;
  return starts & before_end;
}

}  // namespace tirmo::cpu::TIRMO_WAY

#endif  // TIRMO_CPU_GENERIC_TAB_CELLS_H_
