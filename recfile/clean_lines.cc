// The clean-line scan. The vector scans take the bytes 64 at a time as bit
// masks (one bit a byte): the unusual bytes (control bytes, and blanks
// right before the byte that begins a line end), the LFs and the CRs. A
// block whose unusual bytes are all parts of proper line ends, and whose
// first line end is close enough to the start of its line, is clean as a
// whole, and its LFs are counted at once. Only the block where the clean
// lines stop is looked at bit by bit. SSE2, which every x86-64 has, makes
// the masks 16 bytes at a time; AVX2, where the machine has it, 32 bytes at
// a time. Elsewhere the bytes are taken one at a time.
#include "recfile/clean_lines.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__)
#define TIRMO_CLEAN_LINES_HAS_AVX2_SCAN 1
#include <immintrin.h>
#endif

#include "recfile/clean_line_scans.h"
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

template <LineEnd kind>
CleanLines scan_byte_by_byte(const char* bytes, size_t length) {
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

CleanLines byte_by_byte_prefix(const char* bytes, size_t length, LineEnd kind) {
  return kind == LineEnd::CR_LF
             ? scan_byte_by_byte<LineEnd::CR_LF>(bytes, length)
             : scan_byte_by_byte<LineEnd::LF>(bytes, length);
}

#if defined(__SSE2__)

constexpr size_t BLOCK = 64;

// The number of bits set, without the POPCNT instruction, which is not
// part of the baseline.
int bit_count(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555u);
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((x * 0x0101010101010101u) >> 56);
}

// One block's bytes as bit masks.
struct BlockMasks {
  uint64_t unusual;  // control bytes, and blanks that a line end follows
  uint64_t lf;
  uint64_t cr;
};

// Follows the clean lines block by block, from their masks, whatever the
// width of the vectors that made them. The LFs of the blocks that are clean
// as a whole are left to the caller to count.
class LineTracker {
 public:
  // Takes the masks of the block at position `at` of the bytes;
  // `lf_after` tells whether the byte after the block is an LF. True when
  // the block is clean as a whole and the scan goes on: its LFs are lines
  // the caller counts. False when the clean lines end in it or before it.
  template <LineEnd kind>
  bool take(const BlockMasks& bits, bool lf_after, size_t at) {
    uint64_t unusual = bits.unusual;
    if constexpr (kind == LineEnd::CR_LF) {
      // CR LF pairs are line ends, also across the block's edges.
      const uint64_t lf_next = (bits.lf >> 1) | (uint64_t{lf_after} << 63);
      const uint64_t cr_before = (bits.cr << 1) | cr_carry_;
      cr_carry_ = bits.cr >> 63;
      unusual &= ~((bits.cr & lf_next) | (bits.lf & cr_before));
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

  // The clean lines so far, with `counted` lines the caller counted.
  CleanLines result(size_t counted) const {
    return {line_start_, lines_ + counted};
  }

 private:
  size_t line_start_ = 0;  // where the line after the last clean one begins
  size_t lines_ = 0;       // the clean lines of the block they end in
  uint64_t cr_carry_ = 0;  // bit 0: the last block ended with a CR
};

// The bytes from `at` on, fewer than a block and the byte after it, in a
// copy padded with NULs: control bytes, which no clean line holds, so that
// the clean lines end where the bytes do.
struct PaddedTail {
  PaddedTail(const char* from, size_t at, size_t length) {
    std::memcpy(bytes, from + at, length - at);
  }
  char bytes[2 * BLOCK] = {};
};

constexpr size_t SSE2_CHUNK = 16;
// The lanes count at most this many blocks' LFs (4 a block each) before
// they are added up, so that no byte lane overflows.
constexpr int BLOCKS_PER_TALLY = 63;

uint64_t bits_of(__m128i mask, size_t chunk) {
  return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(mask)))
         << (chunk * SSE2_CHUNK);
}

// One block's bytes as bit masks, and its LFs as counts in byte lanes.
struct Sse2Block {
  BlockMasks masks;
  __m128i lf_lanes;  // the negated count of LFs in each byte lane
};

// Reads block[0] to block[BLOCK].
template <LineEnd kind>
Sse2Block classify_sse2(const char* block) {
  const __m128i last_control = _mm_set1_epi8(FIRST_DATA_BYTE - 1);
  const __m128i lf = _mm_set1_epi8(LF_CHAR);
  const __m128i cr = _mm_set1_epi8(CR_CHAR);
  const __m128i blank = _mm_set1_epi8(BLANK);
  const __m128i end_start = kind == LineEnd::CR_LF ? cr : lf;
  Sse2Block bits{{0, 0, 0}, _mm_setzero_si128()};
  for (size_t chunk = 0; chunk < BLOCK / SSE2_CHUNK; ++chunk) {
    const char* at = block + chunk * SSE2_CHUNK;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i next =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, last_control), v);
    const __m128i blank_at_end = _mm_and_si128(_mm_cmpeq_epi8(v, blank),
                                               _mm_cmpeq_epi8(next, end_start));
    const __m128i is_lf = _mm_cmpeq_epi8(v, lf);
    bits.masks.unusual |= bits_of(_mm_or_si128(control, blank_at_end), chunk);
    bits.masks.lf |= bits_of(is_lf, chunk);
    if constexpr (kind == LineEnd::CR_LF)
      bits.masks.cr |= bits_of(_mm_cmpeq_epi8(v, cr), chunk);
    bits.lf_lanes = _mm_add_epi8(bits.lf_lanes, is_lf);
  }
  return bits;
}

// Finds the clean lines 64 bytes at a time with SSE2, counting the LFs of
// the clean blocks in vector lanes.
class Sse2Scanner {
 public:
  // Takes the block at position `at` of the bytes, reading block[0] to
  // block[BLOCK]: true when it is clean as a whole and the scan goes on, false
  // when the clean lines end in it or before it.
  template <LineEnd kind>
  bool take(const char* block, size_t at) {
    const Sse2Block bits = classify_sse2<kind>(block);
    if (!tracker_.take<kind>(bits.masks, block[BLOCK] == LF_CHAR, at)) {
      return false;
    }
    lf_lanes_ = _mm_sub_epi8(lf_lanes_, bits.lf_lanes);
    if (++blocks_in_lanes_ == BLOCKS_PER_TALLY) tally();
    return true;
  }

  CleanLines result() {
    tally();
    return tracker_.result(counted_);
  }

 private:
  void tally() {
    const __m128i sums = _mm_sad_epu8(lf_lanes_, _mm_setzero_si128());
    counted_ += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
                static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    lf_lanes_ = _mm_setzero_si128();
    blocks_in_lanes_ = 0;
  }

  LineTracker tracker_;
  size_t counted_ = 0;  // the LFs of the clean blocks added up so far
  __m128i lf_lanes_ = _mm_setzero_si128();
  int blocks_in_lanes_ = 0;
};

template <LineEnd kind>
CleanLines scan_sse2(const char* bytes, size_t length) {
  Sse2Scanner scanner;
  size_t at = 0;
  for (; at + BLOCK + 1 <= length; at += BLOCK) {
    if (!scanner.take<kind>(bytes + at, at)) return scanner.result();
  }
  const PaddedTail tail(bytes, at, length);
  scanner.take<kind>(tail.bytes, at);
  return scanner.result();
}

CleanLines sse2_prefix(const char* bytes, size_t length, LineEnd kind) {
  return kind == LineEnd::CR_LF ? scan_sse2<LineEnd::CR_LF>(bytes, length)
                                : scan_sse2<LineEnd::LF>(bytes, length);
}

#endif  // __SSE2__

#if defined(TIRMO_CLEAN_LINES_HAS_AVX2_SCAN)

// The instructions the functions below may use beyond the baseline; they
// run only where cpu_runs_avx2_scan() is true.
#define AVX2_FUNCTION __attribute__((target("avx2,bmi,popcnt")))

constexpr size_t AVX2_HALF = 32;

bool cpu_runs_avx2_scan() {
  // The detection may not have run yet when this is asked during the
  // start-up of the program.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("popcnt");
}

AVX2_FUNCTION uint64_t bits_of(__m256i mask, size_t half) {
  return static_cast<uint64_t>(
             static_cast<uint32_t>(_mm256_movemask_epi8(mask)))
         << (half * AVX2_HALF);
}

// Reads block[0] to block[BLOCK].
template <LineEnd kind>
AVX2_FUNCTION BlockMasks classify_avx2(const char* block) {
  const __m256i last_control = _mm256_set1_epi8(FIRST_DATA_BYTE - 1);
  const __m256i lf = _mm256_set1_epi8(LF_CHAR);
  const __m256i cr = _mm256_set1_epi8(CR_CHAR);
  const __m256i blank = _mm256_set1_epi8(BLANK);
  const __m256i end_start = kind == LineEnd::CR_LF ? cr : lf;
  BlockMasks bits{0, 0, 0};
  for (size_t half = 0; half < BLOCK / AVX2_HALF; ++half) {
    const char* at = block + half * AVX2_HALF;
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i next =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    const __m256i control =
        _mm256_cmpeq_epi8(_mm256_min_epu8(v, last_control), v);
    const __m256i blank_at_end = _mm256_and_si256(
        _mm256_cmpeq_epi8(v, blank), _mm256_cmpeq_epi8(next, end_start));
    bits.unusual |= bits_of(_mm256_or_si256(control, blank_at_end), half);
    bits.lf |= bits_of(_mm256_cmpeq_epi8(v, lf), half);
    if constexpr (kind == LineEnd::CR_LF)
      bits.cr |= bits_of(_mm256_cmpeq_epi8(v, cr), half);
  }
  return bits;
}

// Finds the clean lines 64 bytes at a time with AVX2, counting the LFs of
// the clean blocks with POPCNT.
template <LineEnd kind>
AVX2_FUNCTION CleanLines scan_avx2(const char* bytes, size_t length) {
  LineTracker tracker;
  size_t counted = 0;
  size_t at = 0;
  for (; at + BLOCK + 1 <= length; at += BLOCK) {
    const BlockMasks bits = classify_avx2<kind>(bytes + at);
    if (!tracker.take<kind>(bits, bytes[at + BLOCK] == LF_CHAR, at)) {
      return tracker.result(counted);
    }
    counted += static_cast<size_t>(__builtin_popcountll(bits.lf));
  }
  const PaddedTail tail(bytes, at, length);
  const BlockMasks bits = classify_avx2<kind>(tail.bytes);
  if (tracker.take<kind>(bits, tail.bytes[BLOCK] == LF_CHAR, at)) {
    counted += static_cast<size_t>(__builtin_popcountll(bits.lf));
  }
  return tracker.result(counted);
}

// Flattened, so that the blocks' vector constants are made once for the
// scan rather than once a block.
__attribute__((flatten)) AVX2_FUNCTION CleanLines avx2_prefix(const char* bytes,
                                                              size_t length,
                                                              LineEnd kind) {
  return kind == LineEnd::CR_LF ? scan_avx2<LineEnd::CR_LF>(bytes, length)
                                : scan_avx2<LineEnd::LF>(bytes, length);
}

#endif  // TIRMO_CLEAN_LINES_HAS_AVX2_SCAN

}  // namespace

std::vector<CleanLineScan> clean_line_scans() {
  std::vector<CleanLineScan> all = {{"ByteByByte", byte_by_byte_prefix}};
#if defined(__SSE2__)
  all.push_back({"Sse2", sse2_prefix});
#endif
#if defined(TIRMO_CLEAN_LINES_HAS_AVX2_SCAN)
  if (cpu_runs_avx2_scan()) all.push_back({"Avx2", avx2_prefix});
#endif
  return all;
}

CleanLines clean_line_prefix(const char* bytes, size_t length, LineEnd kind) {
  static const auto chosen = clean_line_scans().back().scan;
  return chosen(bytes, length, kind);
}

}  // namespace tirmo::recfile
