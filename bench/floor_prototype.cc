// The cheapest program that does tirmo's work on a file: the same output
// bytes, from big buffers in one loop, with no record files, no panel and
// no per-record calls for ordinary lines. It shows how fast the conversion
// can be on this machine, as a floor for tirmo itself.
//
// usage: tirmo_floor_prototype [--output-window=KIB] IN OUT
//
// The input is read 1 MiB at a time, to a page-aligned place (the kernel
// copies to an aligned place markedly faster), with the part of a line
// left over from the last read moved in front of it. The clean lines at the
// start of what is held (recfile/clean_lines.h) are converted in place in
// one call and written from there; the next line, if it is not clean, goes
// byte by byte through the reading rules (TAB, NUL escape, SUB, lone CR and
// LF, records of 500 cut from longer lines, the last line without a line
// end), record by record through the conversion, and out through the
// writing rules; then the clean lines after it, and so on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "convert/proper_case.h"
#include "format/record_format.h"

namespace {

using tirmo::format::RECORD_LENGTH;

constexpr size_t READ_SIZE = 1024 * 1024;
constexpr size_t PAGE_SIZE = 4096;
// The output window when clean lines are written from the input buffer.
constexpr size_t OUTPUT_CAPACITY = 256 * 1024;
// The most one record can add to the output: every byte escaped, CR LF.
constexpr size_t LONGEST_OUTPUT_LINE = 2 * RECORD_LENGTH + 2;

// The record format's control bytes, as the chars the loop reads.
constexpr char NUL = static_cast<char>(tirmo::format::NUL);
constexpr char TAB = static_cast<char>(tirmo::format::TAB);
constexpr char LF = static_cast<char>(tirmo::format::LF);
constexpr char CR = static_cast<char>(tirmo::format::CR);
constexpr char SUB = static_cast<char>(tirmo::format::SUB);
using tirmo::format::FIRST_DATA_BYTE;
using tirmo::format::TAB_WIDTH;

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

// The output, gathered in a page-aligned window of `capacity` bytes and
// written in big pieces.
class Output {
 public:
  Output(int fd, size_t capacity)
      : fd_(fd),
        capacity_(capacity),
        bytes_(static_cast<char*>(std::aligned_alloc(PAGE_SIZE, capacity))) {}
  // Room for one more record, writing out what is gathered if need be.
  char* room_for_a_line() {
    if (used_ + LONGEST_OUTPUT_LINE > capacity_) flush();
    return bytes_.get() + used_;
  }
  // Where the next bytes go, and how many fit there, at least a line's
  // worth.
  char* next() { return room_for_a_line(); }
  size_t room() const { return capacity_ - used_; }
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
  struct Free {
    void operator()(char* bytes) const { std::free(bytes); }
  };
  int fd_;
  size_t capacity_;
  std::unique_ptr<char, Free> bytes_;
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
        } while (p_ % TAB_WIDTH != 0);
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

}  // namespace

int main(int argc, char** argv) {
  // With --output-window=KIB, clean lines are converted on their way into
  // an output window of that many KiB, as a record file writes them;
  // without it, in place in the input buffer and written from there.
  size_t output_window = 0;
  if (argc == 4 &&
      std::sscanf(argv[1], "--output-window=%zu", &output_window) == 1 &&
      output_window > 0) {
    output_window *= 1024;
    ++argv;
    --argc;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s [--output-window=KIB] IN OUT\n", argv[0]);
    return 2;
  }
  const int in = open(argv[1], O_RDONLY);
  const int out_fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out_fd < 0) {
    std::perror("open");
    return 1;
  }
  // The output's blocks reserved at once from the input's length, as tirmo
  // reserves them, so that the writes skip ext4's delayed allocation; what
  // lies beyond the output's end is given back at the end.
  struct stat input_stat;
  const off_t reserved =
      fstat(in, &input_stat) == 0 ? input_stat.st_size : off_t{0};
  if (reserved > 0) fallocate(out_fd, FALLOC_FL_KEEP_SIZE, 0, reserved);
  Output out(out_fd, output_window > 0 ? output_window : OUTPUT_CAPACITY);
  ExactReader exact;
  // The read goes to a page-aligned place, `read_at`, with room before it
  // for the part of a line that the last read left over.
  std::unique_ptr<char[]> buffer(new char[2 * READ_SIZE + PAGE_SIZE]);
  char* const read_at = reinterpret_cast<char*>(
      (reinterpret_cast<uintptr_t>(buffer.get()) + READ_SIZE + PAGE_SIZE - 1) &
      ~uintptr_t{PAGE_SIZE - 1});
  size_t held = 0;  // bytes carried over from the last read
  while (!exact.ended()) {
    const ssize_t n = read(in, read_at, READ_SIZE);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::perror("read");
      return 1;
    }
    char* const text = read_at - held;
    const size_t have = held + static_cast<size_t>(n);
    if (n == 0) {
      // What follows the last line end: by the rules, byte by byte.
      exact.feed(text, have, &out);
      break;
    }
    size_t at = 0;
    while (!exact.ended()) {
      if (exact.at_record_start() && output_window > 0) {
        // As many clean lines as the output window has room for.
        char* const to = out.next();
        const bool window_full = out.room() < have - at;
        const size_t window = std::min(have - at, out.room());
        const tirmo::convert::CleanLines clean =
            tirmo::convert::convert_clean_lines(text + at, window, to,
                                                tirmo::format::LineEnd::CR_LF);
        out.advance(clean.length);
        at += clean.length;
        // Clean lines up to the end of the window: write, then go on.
        if (clean.length > 0 && window_full) continue;
      } else if (exact.at_record_start()) {
        const tirmo::convert::CleanLines clean =
            tirmo::convert::convert_clean_lines(text + at, have - at, text + at,
                                                tirmo::format::LineEnd::CR_LF);
        out.write_through(text + at, clean.length);
        at += clean.length;
      }
      // The next line, if it is all here, by the rules.
      const void* lf = std::memchr(text + at, LF, have - at);
      if (lf == nullptr) break;
      const size_t end =
          static_cast<size_t>(static_cast<const char*>(lf) - text) + 1;
      exact.feed(text + at, end - at, &out);
      at = end;
    }
    held = have - at;
    if (held >= READ_SIZE) {
      // A long stretch without a line end.
      exact.feed(text + at, held, &out);
      held = 0;
    }
    std::memmove(read_at - held, text + at, held);
  }
  exact.finish(&out);
  out.flush();
  if (!out.ok()) return 1;
  struct stat output_stat;
  if (reserved > 0 && fstat(out_fd, &output_stat) == 0 &&
      output_stat.st_size < reserved) {
    if (ftruncate(out_fd, output_stat.st_size) != 0) return 1;
  }
  close(in);
  close(out_fd);
  return exact.failed() ? 32 : 0;
}
