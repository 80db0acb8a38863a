// The pieces of UTF-8 lines whose bytes beyond ASCII are all two-byte
// letters, converted through stand-ins put and given back a block at a
// time by the vector rules of a `Blocks` (convert/utf8_pair_blocks.h for
// SSE2, convert/utf8_pair_blocks_avx512.cc for AVX-512), the two-byte
// capitals those rules do not know one at a time from the table of
// two-byte letters. Written once over the width of a block; for the
// library's own sources.
//
// A Blocks has WIDTH (bytes a block), a type Block made by
// `Block make(const char* from)` (reads from[0] to from[WIDTH]) with the
// fields `uint64_t high` (bit i: byte i is 80 hex or more), `bool
// capital_past` (the byte after the block is a capital's second), `uint64_t
// known` (bit i: byte i is part of a pair the rules know) and `bool
// known_past` (the byte after the block is the second of one), and
// `void put(const Block&, bool second, char* to)` (stores the block at
// to[0] to to[WIDTH - 1] with stand-ins for its capitals' bytes, and for
// to[0] too when `second`) and `void give_back(const Block&, char* to,
// PairCarry*)`
// (gives the capitals back to the converted block at `to`, lowered where
// their stand-ins were, with what the block before left for to[0]).
#ifndef TIRMO_CONVERT_UTF8_PAIR_PIECES_H_
#define TIRMO_CONVERT_UTF8_PAIR_PIECES_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/proper_case.h"
#include "convert/stand_in_text.h"
#include "letters/letter_class.h"
#include "letters/utf8_letters.h"

namespace tirmo::convert {

// A two-byte capital beyond the vector rules' letters, kept aside.
struct PairStandIn {
  uint32_t at;
  char original[2];
  char lowered[2];
};

// What giving a block back hands on to the next: the second byte of a
// capital that ends the block, and what is to be added to it.
struct PairCarry {
  bool second = false;
  char added = 0;
};

// Runs `visit(block_from, at, block_to)` for each block of from[0] to
// from[end - 1] and of `to`, the last one through copies with blanks
// after `end` (holding `to`'s bytes too when READS_TO), so that no byte
// beyond it is read or written; stops when `visit` returns false, and
// returns whether it never did.
template <size_t WIDTH, bool READS_TO, typename Visit>
bool each_pair_block(const char* from, size_t end, char* to, Visit visit) {
  size_t at = 0;
  for (; at + WIDTH + 1 <= end; at += WIDTH) {
    if (!visit(from + at, at, to + at)) return false;
  }
  if (at < end) {
    char padded_from[WIDTH + 1];
    char padded_to[WIDTH + 1];
    std::memset(padded_from, ' ', sizeof padded_from);
    std::memset(padded_to, ' ', sizeof padded_to);
    const size_t left = end - at;  // at most WIDTH
    std::memcpy(padded_from, from + at, left);
    if (READS_TO) std::memcpy(padded_to, to + at, left);
    if (!visit(static_cast<const char*>(padded_from), at, padded_to)) {
      return false;
    }
    std::memcpy(to + at, padded_to, left);
  }
  return true;
}

// Converts the lines of from[0] to from[end - 1] into `to`, the other
// two-byte capitals kept in `others` (room for end / 2 of them); returns
// false, having written `to` in part, when a byte beyond ASCII is none of
// these (a mark, a longer character, a capital whose lowering is not two
// bytes long, a byte of its own).
template <typename Blocks>
bool convert_by_pair_blocks(const char* from, size_t end, char* to,
                            PairStandIn* others) {
  using letters::LetterClass;
  constexpr size_t WIDTH = Blocks::WIDTH;
  size_t count = 0;
  bool carried = false;          // to[0] is the second of a pair
  bool carried_capital = false;  // ... of a capital
  const bool put = each_pair_block<WIDTH, false>(
      from, end, to, [&](const char* block_from, size_t at, char* block_to) {
        typename Blocks::Block b = Blocks::make(block_from);
        Blocks::put(b, carried_capital, block_to);
        carried_capital = b.capital_past;
        uint64_t unknown = b.high & ~b.known & ~uint64_t{carried ? 1u : 0u};
        while (unknown != 0) {
          const int j = std::countr_zero(unknown);
          const size_t i = at + static_cast<size_t>(j);
          const auto lead = static_cast<unsigned char>(from[i]);
          if (lead < 0xC2 || lead >= 0xE0 || i + 1 >= end ||
              (static_cast<unsigned char>(from[i + 1]) & 0xC0) != 0x80) {
            return false;
          }
          const letters::PairLetter& pair =
              letters::PAIR_LETTERS.at[letters::pair_index(
                  lead, static_cast<unsigned char>(from[i + 1]))];
          if (pair.letter_class == LetterClass::MARK ||
              (pair.letter_class == LetterClass::CAPITAL &&
               pair.lowers_in_place == 0)) {
            return false;
          }
          if (pair.letter_class == LetterClass::CAPITAL) {
            others[count++] = {static_cast<uint32_t>(i),
                               {from[i], from[i + 1]},
                               {pair.lowered[0], pair.lowered[1]}};
            block_to[j] = STAND_IN_CAPITAL;
            if (static_cast<size_t>(j) + 1 < WIDTH) {
              block_to[j + 1] = STAND_IN_CAPITAL;
            } else {
              carried_capital = true;
            }
          }
          if (static_cast<size_t>(j) + 1 == WIDTH) b.known_past = true;
          unknown &= ~(uint64_t{3} << j);
        }
        carried = b.known_past;
        return true;
      });
  if (!put) return false;
  convert_lines(to, end);
  PairCarry carry;
  each_pair_block<WIDTH, true>(
      from, end, to, [&](const char* block_from, size_t, char* block_to) {
        Blocks::give_back(Blocks::make(block_from), block_to, &carry);
        return true;
      });
  for (size_t i = 0; i < count; ++i) {
    const PairStandIn& s = others[i];
    std::memcpy(to + s.at,
                to[s.at] == LOWERED_STAND_IN ? s.lowered : s.original, 2);
  }
  return true;
}

}  // namespace tirmo::convert

#endif  // TIRMO_CONVERT_UTF8_PAIR_PIECES_H_
