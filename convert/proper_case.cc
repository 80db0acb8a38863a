// The scan over one record: runs of capitals and the three exceptions, in
// the order the rules are tested.
//
// With SSE2 the record is taken 64 bytes at a time as bit masks (one bit a
// byte): which bytes are capitals, where III and MC begin. The run starts,
// the starts the exceptions add after themselves and the capitals they keep
// then follow from a few word operations, so that the common record goes
// through without a branch that depends on its letters; only two-capital
// runs, which may be kept codes, are looked up one by one. Without SSE2 the
// runs are taken one at a time.
#include "convert/proper_case.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tirmo::convert {
namespace {

constexpr char LOWERING_SHIFT = 32;
// The last 0-based position at which a run can begin with an exception:
// the rules look at the two bytes after it only up to position 498.
constexpr int LAST_EXCEPTION_START = RECORD_LENGTH - 3;

#if !defined(__SSE2__)

bool is_capital(char c) { return static_cast<unsigned char>(c - 'A') < 26; }

// One run of capitals, record[start] to record[end - 1], with a non-capital
// (or the end of the record) after it. The rules, tested in this order at
// the run's first capital: III stays and a new run begins after it; MC
// becomes Mc and a new run begins after it; a run of exactly two capitals
// that is a kept code stays. Otherwise the first capital stays and the rest
// become small letters. `last_start` is the last position where a run may
// begin with an exception.
void convert_run(char* record, size_t start, size_t end, size_t last_start) {
  size_t p = start;
  while (p < end) {
    if (p <= last_start) {
      char c = record[p];
      char next = p + 1 < end ? record[p + 1] : ' ';
      char after = p + 2 < end ? record[p + 2] : ' ';
      if (c == 'I' && next == 'I' && after == 'I') {  // Roman three
        p += 3;
        continue;
      }
      if (c == 'M' && next == 'C') {  // Mc prefix
        record[p + 1] = 'c';
        p += 2;
        continue;
      }
      if (end - p == 2 && is_keep_upper_code(c, next)) return;
    }
    for (size_t q = p + 1; q < end; ++q) record[q] += LOWERING_SHIFT;
    return;
  }
}

// Every run of capitals in the first `length` bytes, one at a time.
void convert_span(char* text, size_t length, size_t last_start) {
  size_t p = 0;
  while (p < length) {
    if (!is_capital(text[p])) {
      ++p;
      continue;
    }
    size_t end = p + 1;
    while (end < length && is_capital(text[end])) ++end;
    convert_run(text, p, end, last_start);
    p = end;
  }
}

#else  // __SSE2__

// Bytes are taken in blocks of 64, one bit a byte; deciding a block looks
// at the two bytes after it.
constexpr size_t BLOCK = 64;
constexpr size_t LOOKAHEAD = 2;
constexpr size_t CHUNK = 16;

// One block as bit masks.
struct BlockBits {
  uint64_t capital;
  uint64_t roman_three;  // an I followed by two more
  uint64_t mc;           // an M followed by a C
  // Bits 0 and 1: whether the two bytes after the block are capitals.
  uint64_t capital_after;
};

// What one block hands on to the next: bits for positions 64 and on,
// shifted down to 0.
struct Carry {
  uint64_t capital_before = 0;  // bit 0: the block's last byte is a capital
  uint64_t starts = 0;          // runs that an exception begins there
  uint64_t kept = 0;            // capitals that an exception keeps there
};

__m128i capitals(__m128i v) {
  const __m128i t = _mm_sub_epi8(v, _mm_set1_epi8('A'));
  return _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(25)), t);
}

uint64_t bits_of(__m128i mask, size_t chunk) {
  return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(mask)))
         << (chunk * CHUNK);
}

// Reads block[0] to block[BLOCK + LOOKAHEAD - 1]. III and MC are found
// with the bytes one and two further on loaded beside each chunk.
BlockBits classify(const char* block) {
  const __m128i letter_i = _mm_set1_epi8('I');
  const __m128i letter_m = _mm_set1_epi8('M');
  const __m128i letter_c = _mm_set1_epi8('C');
  BlockBits bits{0, 0, 0, 0};
  for (size_t chunk = 0; chunk < BLOCK / CHUNK; ++chunk) {
    const char* at = block + chunk * CHUNK;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i v1 =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    const __m128i v2 =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2));
    bits.capital |= bits_of(capitals(v), chunk);
    bits.roman_three |=
        bits_of(_mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(v, letter_i),
                                            _mm_cmpeq_epi8(v1, letter_i)),
                              _mm_cmpeq_epi8(v2, letter_i)),
                chunk);
    bits.mc |= bits_of(_mm_and_si128(_mm_cmpeq_epi8(v, letter_m),
                                     _mm_cmpeq_epi8(v1, letter_c)),
                       chunk);
  }
  const char a0 = block[BLOCK];
  const char a1 = block[BLOCK + 1];
  bits.capital_after = uint64_t{static_cast<unsigned char>(a0 - 'A') < 26} |
                       uint64_t{static_cast<unsigned char>(a1 - 'A') < 26} << 1;
  return bits;
}

// KEEP_UPPER_CODES as a set of 16-bit values, a bit each: a code's two
// bytes as they lie in memory, read as one little-endian word, so that a
// lookup is one 16-bit load and one bit test.
struct KeepUpperPairs {
  uint64_t words[65536 / 64];
};

KeepUpperPairs make_keep_upper_pairs() {
  KeepUpperPairs pairs{};
  for (const char* code : KEEP_UPPER_CODES) {
    const unsigned value =
        static_cast<unsigned char>(code[0]) |
        static_cast<unsigned>(static_cast<unsigned char>(code[1])) << 8;
    pairs.words[value / 64] |= uint64_t{1} << (value % 64);
  }
  return pairs;
}

const KeepUpperPairs KEEP_UPPER_PAIRS = make_keep_upper_pairs();

bool is_keep_upper_pair(const char* at) {
  uint16_t value;
  std::memcpy(&value, at, sizeof value);
  return (KEEP_UPPER_PAIRS.words[value / 64] >> (value % 64)) & 1;
}

// The capitals of the block that become small letters. Exceptions may only
// begin where `allowed` has a bit.
uint64_t lowered(const char* block, const BlockBits& bits, uint64_t allowed,
                 Carry* carry) {
  const uint64_t c = bits.capital;
  const uint64_t mc = bits.mc & allowed;
  const uint64_t roman_three = bits.roman_three & allowed;
  // Run starts: capitals after a non-capital, and the capitals right after
  // an exception at a run start; the latter may begin exceptions in turn.
  uint64_t starts =
      (c & ~((c << 1) | carry->capital_before)) | (carry->starts & c);
  while (true) {
    const uint64_t added =
        (((starts & mc) << 2) | ((starts & roman_three) << 3)) & c;
    if ((added & ~starts) == 0) break;
    starts |= added;
  }
  const uint64_t three = starts & roman_three;
  uint64_t lower = c & ~(starts | (three << 1) | (three << 2) | carry->kept);
  carry->capital_before = c >> 63;
  carry->starts = ((starts & mc) >> 62) | ((starts & roman_three) >> 61);
  carry->kept = (three >> 63) | (three >> 62);
  // Runs of exactly two capitals keep their second when they are a code.
  const uint64_t c1 = (c >> 1) | (bits.capital_after << 63);
  const uint64_t c2 = (c >> 2) | (bits.capital_after << 62);
  uint64_t pairs = starts & c1 & ~c2 & allowed;
  uint64_t codes = 0;  // the first capitals of the pairs that are codes
  while (pairs != 0) {
    const int s = __builtin_ctzll(pairs);
    pairs &= pairs - 1;
    // Without a branch: codes and other pairs alternate unpredictably.
    const uint64_t kept = is_keep_upper_pair(block + s);
    codes |= kept << s;
  }
  carry->kept |= codes >> 63;
  return lower & ~(codes << 1);
}

// Writes the block to `to`, adding the lowering shift to every byte whose
// bit is set. `to` is `from` or does not overlap it.
void lower_bytes(const char* from, char* to, uint64_t lower) {
  const __m128i bit =
      _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const __m128i shift = _mm_set1_epi8(LOWERING_SHIFT);
  for (size_t chunk = 0; chunk < BLOCK / CHUNK; ++chunk) {
    // The chunk's 16 bits, one per byte: byte i gets bit i % 8 of the
    // chunk's byte i / 8.
    __m128i x = _mm_cvtsi32_si128(static_cast<int>(lower >> (chunk * CHUNK)));
    x = _mm_unpacklo_epi8(x, x);
    x = _mm_unpacklo_epi16(x, x);
    x = _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 1, 0, 0));
    const __m128i selected = _mm_cmpeq_epi8(_mm_and_si128(x, bit), bit);
    const __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + chunk * CHUNK));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + chunk * CHUNK),
                     _mm_add_epi8(v, _mm_and_si128(selected, shift)));
  }
}

void convert_block(const char* from, char* to, size_t offset, size_t last_start,
                   Carry* carry) {
  const uint64_t allowed =
      offset + BLOCK - 1 <= last_start
          ? ~uint64_t{0}
          : (offset > last_start
                 ? 0
                 : (uint64_t{1} << (last_start - offset + 1)) - 1);
  const BlockBits bits = classify(from);
  lower_bytes(from, to, lowered(from, bits, allowed, carry));
}

// Converts from[0] to from[length - 1] into `to`: the bytes up to
// `readable` may be read, and those from `length` to `readable` must not be
// capitals; they may be written to `to` as they are. Exceptions may only
// begin at positions up to `last_start`. `to` is `from` or does not overlap
// it.
void convert_span(const char* from, char* to, size_t length, size_t readable,
                  size_t last_start) {
  Carry carry;
  size_t at = 0;
  for (; at < length && at + BLOCK + LOOKAHEAD <= readable; at += BLOCK) {
    convert_block(from + at, to + at, at, last_start, &carry);
  }
  // The last blocks, each in a copy with blanks after the readable bytes.
  for (; at < length; at += BLOCK) {
    char padded[BLOCK + CHUNK];
    std::memset(padded, ' ', sizeof padded);
    const size_t left = readable - at;
    std::memcpy(padded, from + at,
                left < BLOCK + LOOKAHEAD ? left : BLOCK + LOOKAHEAD);
    convert_block(padded, padded, at, last_start, &carry);
    std::memcpy(to + at, padded, left < BLOCK ? left : BLOCK);
  }
}

#endif  // __SSE2__

}  // namespace

void convert_record(char* record) {
  int k = RECORD_LENGTH;
  while (k > 1 && record[k - 1] == ' ') --k;
  convert_record(record, k);
}

void convert_record(char* record, int last_nonblank) {
#if defined(__SSE2__)
  convert_span(record, record, static_cast<size_t>(last_nonblank),
               RECORD_LENGTH, LAST_EXCEPTION_START);
#else
  convert_span(record, static_cast<size_t>(last_nonblank),
               LAST_EXCEPTION_START);
#endif
}

void convert_lines(char* text, size_t length) {
  convert_lines_into(text, length, text);
}

void convert_lines_into(const char* text, size_t length, char* output) {
#if defined(__SSE2__)
  convert_span(text, output, length, length, SIZE_MAX);
#else
  if (output != text) std::memcpy(output, text, length);
  convert_span(output, length, SIZE_MAX);
#endif
}

}  // namespace tirmo::convert
