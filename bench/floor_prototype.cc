// The cheapest program that does tirmo's work on a file: the same output
// bytes, from big buffers in one loop, with no record files, no panel and
// no per-record calls for ordinary lines. It shows how fast the conversion
// can be on this machine, as a floor for tirmo itself.
//
// usage: tirmo_floor_prototype IN OUT
//
// The input is read in big pieces, each cut after its last CR LF. A piece
// whose lines are all ordinary (no control bytes but CR LF line ends, no
// blank before a line end, none longer than a record less its last two
// positions) is converted in place in one call and written as it is; any
// other piece goes byte by byte through the reading rules (TAB, NUL escape,
// SUB, lone CR and LF, records of 500 cut from longer lines, the last line
// without a line end), record by
// record through the conversion, and out through the writing rules.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/proper_case.h"

namespace {

using tirmo::convert::RECORD_LENGTH;

constexpr size_t READ_SIZE = 256 * 1024;
constexpr size_t OUTPUT_CAPACITY = 256 * 1024;
// The most one record can add to the output: every byte escaped, CR LF.
constexpr size_t LONGEST_OUTPUT_LINE = 2 * 500 + 2;
// A line of this many bytes or fewer has no run that could begin in its
// record's last two positions.
constexpr size_t LONGEST_ORDINARY_LINE = RECORD_LENGTH - 3;

constexpr char NUL = 0x00;
constexpr char TAB = 0x09;
constexpr char LF = 0x0A;
constexpr char CR = 0x0D;
constexpr char SUB = 0x1A;
constexpr unsigned char FIRST_DATA_BYTE = 0x1B;
constexpr int TAB_STOP = 8;

bool write_all(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// The output, gathered and written in big pieces.
class Output {
 public:
  explicit Output(int fd) : fd_(fd), bytes_(new char[OUTPUT_CAPACITY]) {}
  // Room for one more record, writing out what is gathered if need be.
  char* room_for_a_line() {
    if (used_ + LONGEST_OUTPUT_LINE > OUTPUT_CAPACITY) flush();
    return bytes_.get() + used_;
  }
  void advance(size_t length) { used_ += length; }
  // Writes what is gathered, then `length` more bytes from `bytes`.
  void write_through(const char* bytes, size_t length) {
    flush();
    ok_ = ok_ && write_all(fd_, bytes, length);
  }
  void flush() {
    ok_ = ok_ && write_all(fd_, bytes_.get(), used_);
    used_ = 0;
  }
  bool ok() const { return ok_; }

 private:
  int fd_;
  std::unique_ptr<char[]> bytes_;
  size_t used_ = 0;
  bool ok_ = true;
};

// Writes one record by the writing rules: trailing blanks dropped, a NUL
// before every byte below 1B hex, CR LF. A non-blank record is converted
// first.
void write_record(char* record, Output* out) {
  int n = RECORD_LENGTH;
  while (n > 0 && record[n - 1] == ' ') --n;
  if (n > 0) tirmo::convert::convert_record(record, n);
  char* const start = out->room_for_a_line();
  char* at = start;
  for (int i = 0; i < n; ++i) {
    if (static_cast<unsigned char>(record[i]) < FIRST_DATA_BYTE) *at++ = NUL;
    *at++ = record[i];
  }
  *at++ = CR;
  *at++ = LF;
  out->advance(static_cast<size_t>(at - start));
}

// The reading rules, one byte at a time, with their state kept between
// pieces of the input.
class ExactReader {
 public:
  // True when no record is begun and nothing is pending, so that the next
  // piece may take the fast path.
  bool at_record_start() const { return p_ == 0 && !escape_ && !ended_; }
  bool ended() const { return ended_; }
  // True when the input ended on a NUL escape with no byte after it: the
  // record so far has been written, and the run ends as a failed read.
  bool failed() const { return failed_; }

  void feed(const char* bytes, size_t length, Output* out) {
    for (size_t i = 0; i < length && !ended_; ++i) take(bytes[i], out);
  }

  // At the end of the input: a last line without its line end is still
  // a record, also one that ends on a NUL with nothing after it (which
  // then fails the run).
  void finish(Output* out) {
    if (!ended_) {
      failed_ = escape_;
      end_data(out);
    }
  }

 private:
  void begin_record_if_needed() {
    if (p_ == 0 && !began_) {
      std::memset(record_, ' ', RECORD_LENGTH);
      began_ = true;
    }
  }
  // SUB or the end of the input: a record begun is delivered.
  void end_data(Output* out) {
    if (p_ > 0 || escape_) deliver(out);
    ended_ = true;
  }
  void deliver(Output* out) {
    write_record(record_, out);
    p_ = 0;
    began_ = false;
  }
  void take(char b, Output* out) {
    if (full_) {
      // A full record waits for the next byte: a CR is taken with it.
      full_ = false;
      deliver(out);
      if (b == CR) return;
    }
    begin_record_if_needed();
    if (escape_) {
      escape_ = false;
      store(b, out);
      return;
    }
    switch (b) {
      case CR:
        deliver(out);
        return;
      case LF:
        return;
      case SUB:
        end_data(out);
        return;
      case NUL:
        escape_ = true;
        return;
      case TAB:
        do {
          record_[p_++] = ' ';
          if (p_ == RECORD_LENGTH) {
            deliver(out);
            return;
          }
        } while (p_ % TAB_STOP != 0);
        return;
      default:
        store(b, out);
    }
  }
  void store(char b, Output*) {
    record_[p_++] = b;
    if (p_ == RECORD_LENGTH) full_ = true;
  }

  char record_[RECORD_LENGTH];
  int p_ = 0;
  bool began_ = false;
  bool escape_ = false;
  bool full_ = false;
  bool ended_ = false;
  bool failed_ = false;
};

// True when every line of `text` (whole lines, each ended by CR LF) is
// ordinary. One vector pass: control bytes other than the CR LF pairs, a
// blank before a CR, and lines too long are found 64 bytes at a time.
bool all_lines_ordinary(const char* text, size_t length) {
  size_t last_lf = static_cast<size_t>(-1);  // before the text
  size_t at = 0;
#if defined(__SSE2__)
  const __m128i below_data = _mm_set1_epi8(FIRST_DATA_BYTE - 1);
  const __m128i cr = _mm_set1_epi8(CR);
  const __m128i lf = _mm_set1_epi8(LF);
  const __m128i blank = _mm_set1_epi8(' ');
  uint64_t carry_cr = 0;  // bit 0: the byte before the block is a CR
  for (; at + 64 + 1 <= length; at += 64) {
    uint64_t control = 0, crs = 0, lfs = 0, blanks = 0;
    for (int chunk = 0; chunk < 4; ++chunk) {
      const __m128i v = _mm_loadu_si128(
          reinterpret_cast<const __m128i*>(text + at + chunk * 16));
      const int shift = chunk * 16;
      control |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(
                     _mm_cmpeq_epi8(_mm_min_epu8(v, below_data), v))))
                 << shift;
      crs |= static_cast<uint64_t>(static_cast<uint16_t>(
                 _mm_movemask_epi8(_mm_cmpeq_epi8(v, cr))))
             << shift;
      lfs |= static_cast<uint64_t>(static_cast<uint16_t>(
                 _mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))))
             << shift;
      blanks |= static_cast<uint64_t>(static_cast<uint16_t>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(v, blank))))
                << shift;
    }
    const uint64_t lf_after =
        (lfs >> 1) | (uint64_t{text[at + 64] == LF} << 63);
    const uint64_t cr_before = (crs << 1) | carry_cr;
    carry_cr = crs >> 63;
    const uint64_t line_ends = (crs & lf_after) | (lfs & cr_before);
    const uint64_t blank_before_cr = blanks & (crs >> 1);
    if ((control & ~line_ends) != 0 || blank_before_cr != 0 ||
        (blanks >> 63 && text[at + 64] == CR)) {
      return false;
    }
    if (lfs != 0) {
      const size_t first = at + static_cast<size_t>(__builtin_ctzll(lfs));
      if (first - (last_lf + 1) > LONGEST_ORDINARY_LINE + 1) return false;
      last_lf = at + 63 - static_cast<size_t>(__builtin_clzll(lfs));
    } else if (at + 64 - (last_lf + 1) > LONGEST_ORDINARY_LINE + 1) {
      return false;
    }
  }
#endif
  for (; at < length; ++at) {
    const unsigned char b = static_cast<unsigned char>(text[at]);
    if (b == LF) {
      if (at == 0 || text[at - 1] != CR) return false;
      if (at - (last_lf + 1) > LONGEST_ORDINARY_LINE + 1) return false;
      last_lf = at;
    } else if (b == CR) {
      if (at + 1 >= length || text[at + 1] != LF) return false;
      if (at > 0 && text[at - 1] == ' ') return false;
    } else if (b < FIRST_DATA_BYTE) {
      return false;
    }
  }
  return true;
}

// The length of the leading part of `text` that ends with its last CR LF;
// 0 when it has none.
size_t whole_lines(const char* text, size_t length) {
  for (size_t i = length; i >= 2; --i) {
    if (text[i - 1] == LF && text[i - 2] == CR) return i;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IN OUT\n", argv[0]);
    return 2;
  }
  const int in = open(argv[1], O_RDONLY);
  const int out_fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out_fd < 0) {
    std::perror("open");
    return 1;
  }
  Output out(out_fd);
  ExactReader exact;
  std::unique_ptr<char[]> buffer(new char[2 * READ_SIZE]);
  size_t held = 0;  // bytes carried over from the last piece
  bool input_ended = false;
  while (!input_ended && !exact.ended()) {
    const ssize_t n = read(in, buffer.get() + held, READ_SIZE);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::perror("read");
      return 1;
    }
    if (n == 0) input_ended = true;
    const size_t have = held + static_cast<size_t>(n);
    char* text = buffer.get();
    if (input_ended) {
      // What follows the last CR LF: by the rules, byte by byte.
      exact.feed(text, have, &out);
      break;
    }
    const size_t lines = whole_lines(text, have);
    if (exact.at_record_start() && lines > 0 &&
        all_lines_ordinary(text, lines)) {
      tirmo::convert::convert_lines(text, lines);
      out.write_through(text, lines);
    } else {
      exact.feed(text, lines, &out);
    }
    held = have - lines;
    if (held >= READ_SIZE) {
      // A long stretch without a line end.
      exact.feed(text + lines, held, &out);
      held = 0;
    }
    std::memmove(buffer.get(), buffer.get() + lines, held);
  }
  exact.finish(&out);
  out.flush();
  if (!out.ok()) return 1;
  close(in);
  close(out_fd);
  return exact.failed() ? 32 : 0;
}
