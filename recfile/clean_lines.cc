// The clean-line scan. With SSE2 the bytes are taken 64 at a time as bit
// masks (one bit a byte): the unusual bytes (control bytes, and blanks
// right before the byte that begins a line end), the LFs and the CRs. A
// block whose unusual bytes are all parts of proper line ends, and whose
// first line end is close enough to the start of its line, is clean as a
// whole; its LFs are counted in vector lanes. Only the block where the
// clean lines stop is looked at bit by bit. Without SSE2 the bytes are
// taken one at a time.
#include "recfile/clean_lines.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recfile/data_run.h"

namespace tirmo::recfile {
namespace {

// The line-end bytes of the record format, as the chars the scan reads.
constexpr char LF_CHAR = static_cast<char>(LF);
constexpr char CR_CHAR = static_cast<char>(CR);
constexpr char BLANK = ' ';

// The length of the line end, and the last position, counted from the
// start of a line, where the LF that ends a clean line may stand.
constexpr size_t line_end_length(LineEnd kind) {
  return kind == LineEnd::CR_LF ? 2 : 1;
}
constexpr size_t last_lf_offset(LineEnd kind) {
  return LONGEST_CLEAN_LINE + line_end_length(kind) - 1;
}

#if !defined(__SSE2__)

template <LineEnd kind>
CleanLines scan(const char* bytes, size_t length) {
  CleanLines clean{0, 0};
  size_t line_start = 0;
  for (size_t at = 0; at < length; ++at) {
    const char b = bytes[at];
    if (static_cast<uint8_t>(b) >= FIRST_DATA_BYTE) {
      if (at - line_start >= LONGEST_CLEAN_LINE) break;
      continue;
    }
    if (kind == LineEnd::CR_LF) {
      // The data ends at a CR that an LF follows, after no blank.
      if (b != CR_CHAR || at + 1 >= length || bytes[at + 1] != LF_CHAR) break;
      if (at > line_start && bytes[at - 1] == BLANK) break;
      ++at;
    } else {
      if (b != LF_CHAR) break;
      if (at > line_start && bytes[at - 1] == BLANK) break;
    }
    line_start = at + 1;
    clean = {line_start, clean.lines + 1};
  }
  return clean;
}

#else  // __SSE2__

constexpr size_t BLOCK = 64;
constexpr size_t CHUNK = 16;
// The lanes count at most this many blocks' LFs (4 a block each) before
// they are added up, so that no byte lane overflows.
constexpr int BLOCKS_PER_TALLY = 63;

uint64_t bits_of(__m128i mask, size_t chunk) {
  return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(mask)))
         << (chunk * CHUNK);
}

// The number of bits set, without the POPCNT instruction, which is not
// part of the baseline.
int bit_count(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555u);
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((x * 0x0101010101010101u) >> 56);
}

// One block's bytes as bit masks, and its LFs as counts in byte lanes.
struct Block {
  uint64_t unusual;  // control bytes, and blanks that a line end follows
  uint64_t lf;
  uint64_t cr;
  __m128i lf_lanes;  // the negated count of LFs in each byte lane
};

// Reads block[0] to block[BLOCK].
template <LineEnd kind>
Block classify(const char* block) {
  const __m128i last_control = _mm_set1_epi8(FIRST_DATA_BYTE - 1);
  const __m128i lf = _mm_set1_epi8(LF_CHAR);
  const __m128i cr = _mm_set1_epi8(CR_CHAR);
  const __m128i blank = _mm_set1_epi8(BLANK);
  const __m128i end_start = kind == LineEnd::CR_LF ? cr : lf;
  Block bits{0, 0, 0, _mm_setzero_si128()};
  for (size_t chunk = 0; chunk < BLOCK / CHUNK; ++chunk) {
    const char* at = block + chunk * CHUNK;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i next =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, last_control), v);
    const __m128i blank_at_end = _mm_and_si128(_mm_cmpeq_epi8(v, blank),
                                               _mm_cmpeq_epi8(next, end_start));
    const __m128i is_lf = _mm_cmpeq_epi8(v, lf);
    bits.unusual |= bits_of(_mm_or_si128(control, blank_at_end), chunk);
    bits.lf |= bits_of(is_lf, chunk);
    if constexpr (kind == LineEnd::CR_LF)
      bits.cr |= bits_of(_mm_cmpeq_epi8(v, cr), chunk);
    bits.lf_lanes = _mm_add_epi8(bits.lf_lanes, is_lf);
  }
  return bits;
}

// Finds the clean lines 64 bytes at a time.
class Scanner {
 public:
  // Takes the block at position `at` of the bytes, reading block[0] to
  // block[BLOCK]: true when it is clean as a whole and the scan goes on, false
  // when the clean lines end in it or before it.
  template <LineEnd kind>
  bool take(const char* block, size_t at) {
    const Block bits = classify<kind>(block);
    uint64_t unusual = bits.unusual;
    if constexpr (kind == LineEnd::CR_LF) {
      // CR LF pairs are line ends, also across the block's edges.
      const uint64_t lf_after =
          (bits.lf >> 1) | (uint64_t{block[BLOCK] == LF_CHAR} << 63);
      const uint64_t cr_before = (bits.cr << 1) | cr_carry_;
      cr_carry_ = bits.cr >> 63;
      unusual &= ~((bits.cr & lf_after) | (bits.lf & cr_before));
    } else {
      unusual &= ~bits.lf;
    }
    const size_t last_lf = line_start_ + last_lf_offset(kind);
    if (bits.lf == 0) {
      // The line goes on past the block; once it is too long to be clean,
      // the scan need not wait for its end.
      return unusual == 0 && at + BLOCK - 1 < last_lf;
    }
    if (at + static_cast<size_t>(__builtin_ctzll(bits.lf)) > last_lf) {
      return false;
    }
    if (unusual == 0) {
      line_start_ = at + BLOCK - static_cast<size_t>(__builtin_clzll(bits.lf));
      lf_lanes_ = _mm_sub_epi8(lf_lanes_, bits.lf_lanes);
      if (++blocks_in_lanes_ == BLOCKS_PER_TALLY) tally();
      return true;
    }
    // The lines that end before the first unusual byte are clean.
    const uint64_t ends =
        bits.lf & ((uint64_t{1} << __builtin_ctzll(unusual)) - 1);
    if (ends != 0) {
      line_start_ = at + BLOCK - static_cast<size_t>(__builtin_clzll(ends));
      lines_ += static_cast<size_t>(bit_count(ends));
    }
    return false;
  }

  CleanLines result() {
    tally();
    return {line_start_, lines_};
  }

 private:
  void tally() {
    const __m128i sums = _mm_sad_epu8(lf_lanes_, _mm_setzero_si128());
    lines_ += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
              static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    lf_lanes_ = _mm_setzero_si128();
    blocks_in_lanes_ = 0;
  }

  size_t line_start_ = 0;  // where the line after the last clean one begins
  size_t lines_ = 0;       // the clean lines not counted in lf_lanes_
  uint64_t cr_carry_ = 0;  // bit 0: the last block ended with a CR
  __m128i lf_lanes_ = _mm_setzero_si128();
  int blocks_in_lanes_ = 0;
};

template <LineEnd kind>
CleanLines scan(const char* bytes, size_t length) {
  Scanner scanner;
  size_t at = 0;
  for (; at + BLOCK + 1 <= length; at += BLOCK) {
    if (!scanner.take<kind>(bytes + at, at)) return scanner.result();
  }
  // The last bytes in a copy, padded with NULs: control bytes, which no
  // clean line holds, so the clean lines end where the bytes do.
  char padded[BLOCK + CHUNK] = {};
  std::memcpy(padded, bytes + at, length - at);
  scanner.take<kind>(padded, at);
  return scanner.result();
}

#endif  // __SSE2__

}  // namespace

CleanLines clean_line_prefix(const char* bytes, size_t length, LineEnd kind) {
  return kind == LineEnd::CR_LF ? scan<LineEnd::CR_LF>(bytes, length)
                                : scan<LineEnd::LF>(bytes, length);
}

}  // namespace tirmo::recfile
