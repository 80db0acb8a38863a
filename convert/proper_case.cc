// The scan over one record: runs of capitals and the three exceptions, in
// the order the rules are tested.
#include "convert/proper_case.h"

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

bool is_capital(char c) { return static_cast<unsigned char>(c - 'A') < 26; }

// One run of capitals, record[start] to record[end - 1], with a non-capital
// (or the end of the record) after it. The rules, tested in this order at
// the run's first capital: III stays and a new run begins after it; MC
// becomes Mc and a new run begins after it; a run of exactly two capitals
// that is a kept code stays. Otherwise the first capital stays and the rest
// become small letters.
void convert_run(char* record, int start, int end) {
  int p = start;
  while (p < end) {
    if (p <= LAST_EXCEPTION_START) {
      char c = record[p];
      char next = record[p + 1];
      if (c == 'I' && next == 'I' && record[p + 2] == 'I') {  // Roman three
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
    for (int q = p + 1; q < end; ++q) record[q] += LOWERING_SHIFT;
    return;
  }
}

#if !defined(__SSE2__)
// Every run of capitals in the first `k` bytes, one at a time.
void convert_runs(char* record, int k) {
  int p = 0;
  while (p < k) {
    if (!is_capital(record[p])) {
      ++p;
      continue;
    }
    int end = p + 1;
    while (end < k && is_capital(record[end])) ++end;
    convert_run(record, p, end);
    p = end;
  }
}
#endif  // !__SSE2__

#if defined(__SSE2__)

// The record in bit masks, bit i of word i / 64 standing for position i,
// with a zero word after the last.
constexpr int MASK_WORDS = (RECORD_LENGTH + 63) / 64 + 1;
struct Masks {
  uint64_t capital[MASK_WORDS];
  uint64_t exception[MASK_WORDS];  // an I before II, an M before C
};

// The common case in 16 bytes at a time: every capital right after a
// capital becomes a small letter, which is the rule for all runs but those
// beginning with an exception. Those are then put right one by one.
void convert_vector(char* record, int k) {
  constexpr int CHUNK = 16;
  // Whole chunks that lie inside the record; its last few positions are
  // done one by one.
  constexpr int LAST_CHUNK_END = RECORD_LENGTH / CHUNK * CHUNK;
  // Only the words the record reaches, and the zero word after them.
  const int words = (k + 63) / 64;
  Masks m;
  for (int w = 0; w <= words; ++w) {
    m.capital[w] = 0;
    m.exception[w] = 0;
  }
  const __m128i a = _mm_set1_epi8('A');
  const __m128i span = _mm_set1_epi8(25);
  const __m128i shift = _mm_set1_epi8(LOWERING_SHIFT);
  const __m128i letter_i = _mm_set1_epi8('I');
  const __m128i letter_m = _mm_set1_epi8('M');
  const __m128i letter_c = _mm_set1_epi8('C');
  __m128i previous_capital = _mm_setzero_si128();
  int chunk_end =
      k < LAST_CHUNK_END ? (k + CHUNK - 1) / CHUNK * CHUNK : LAST_CHUNK_END;
  for (int at = 0; at < chunk_end; at += CHUNK) {
    __m128i* where = reinterpret_cast<__m128i*>(record + at);
    __m128i v = _mm_loadu_si128(where);
    __m128i t = _mm_sub_epi8(v, a);
    __m128i capital = _mm_cmpeq_epi8(_mm_min_epu8(t, span), t);
    __m128i after_capital = _mm_or_si128(_mm_slli_si128(capital, 1),
                                         _mm_srli_si128(previous_capital, 15));
    previous_capital = capital;
    __m128i lower = _mm_and_si128(capital, after_capital);
    _mm_storeu_si128(where, _mm_add_epi8(v, _mm_and_si128(lower, shift)));
    // An I followed by I I, or an M followed by C, as the original bytes.
    __m128i is_i = _mm_cmpeq_epi8(v, letter_i);
    __m128i ii = _mm_and_si128(_mm_and_si128(is_i, _mm_srli_si128(is_i, 1)),
                               _mm_srli_si128(is_i, 2));
    __m128i mc = _mm_and_si128(_mm_cmpeq_epi8(v, letter_m),
                               _mm_srli_si128(_mm_cmpeq_epi8(v, letter_c), 1));
    // The byte shifts lose the next chunk's first bytes: the last two
    // positions also count as exceptions when they could begin one, and
    // convert_run tests them properly.
    __m128i edge =
        _mm_set_epi8(-1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    __m128i exception = _mm_or_si128(
        _mm_or_si128(ii, mc),
        _mm_and_si128(edge, _mm_or_si128(is_i, _mm_cmpeq_epi8(v, letter_m))));
    uint64_t bit = static_cast<uint64_t>(at % 64);
    m.capital[at / 64] |=
        static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(capital)))
        << bit;
    m.exception[at / 64] |= static_cast<uint64_t>(static_cast<uint16_t>(
                                _mm_movemask_epi8(exception)))
                            << bit;
  }
  for (int p = chunk_end; p < k; ++p) {
    if (!is_capital(record[p])) continue;
    m.capital[p / 64] |= uint64_t{1} << (p % 64);
    if (record[p] == 'I' || record[p] == 'M') {
      m.exception[p / 64] |= uint64_t{1} << (p % 64);
    }
    if ((m.capital[(p - 1) / 64] >> ((p - 1) % 64)) & 1) {
      record[p] += LOWERING_SHIFT;  // a capital right after a capital
    }
  }
  // Runs that begin with an exception, and runs of exactly two capitals,
  // which may be kept codes.
  for (int w = 0; w < words; ++w) {
    uint64_t c = m.capital[w];
    if (c == 0) continue;
    uint64_t before = (c << 1) | (w > 0 ? m.capital[w - 1] >> 63 : 0);
    uint64_t next = m.capital[w + 1];
    uint64_t c1 = (c >> 1) | (next << 63);
    uint64_t c2 = (c >> 2) | (next << 62);
    uint64_t starts = c & ~before;
    uint64_t special = starts & (m.exception[w] | (c1 & ~c2));
    while (special != 0) {
      int start = w * 64 + __builtin_ctzll(special);
      special &= special - 1;
      if (start > LAST_EXCEPTION_START) break;
      if ((m.exception[w] >> (start % 64)) & 1) {
        // Put the run back as found, then take it rule by rule.
        int end = start + 1;
        while (end < k && ((m.capital[end / 64] >> (end % 64)) & 1)) {
          record[end] -= LOWERING_SHIFT;
          ++end;
        }
        convert_run(record, start, end);
      } else {
        // A run of two: a kept code gets its second capital back. Without
        // a branch, since codes and other pairs alternate unpredictably.
        char second = static_cast<char>(record[start + 1] - LOWERING_SHIFT);
        bool kept = is_keep_upper_code(record[start], second);
        record[start + 1] =
            static_cast<char>(second + (kept ? 0 : LOWERING_SHIFT));
      }
    }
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
  convert_vector(record, last_nonblank);
#else
  convert_runs(record, last_nonblank);
#endif
}

}  // namespace tirmo::convert
