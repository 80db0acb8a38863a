// The ways of running the program's vector kernels: one for each
// instruction set this build has, each with its name, the features it
// needs and its kernels. One of them is chosen once a run for the machine
// (or forced by TIRMO_CPU), and every caller of a kernel goes through it;
// the tests and benchmarks hold all of them against each other.
#ifndef TIRMO_CPU_WAY_H_
#define TIRMO_CPU_WAY_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "cpu/features.h"
#include "format/record_format.h"

namespace tirmo::cpu {

// The last 0-based position of a record at which a run of capitals can
// begin with an exception: the rules look at the two bytes after it only
// up to position 498.
constexpr size_t LAST_EXCEPTION_START = format::RECORD_LENGTH - 3;

// The most data bytes a clean line has: a record less its last three
// positions, so that the line is one record, it is not cut, and no run of
// capitals can begin in the two positions where the conversion's
// exceptions are not tested.
constexpr size_t LONGEST_CLEAN_LINE = format::RECORD_LENGTH - 3;

// The bytes a way takes at a time as bit masks, one bit a byte.
constexpr size_t STRIDE = 64;

// The line-end bytes of the record format, as the chars the scans read.
constexpr char LF_CHAR = static_cast<char>(format::LF);
constexpr char CR_CHAR = static_cast<char>(format::CR);

// Most lines are shorter than this: the record files read and write them
// as one piece of this many bytes, so that their length costs no branch.
constexpr size_t SHORT_LINE = 64;

// Converts from[0] to from[length - 1] into to[0] to to[length - 1], each
// run of capitals by the rules of convert::convert_record, except that
// exceptions may only begin at positions up to `last_start` (0-based). The
// bytes from `length` up to `readable` (no less than `length`) may be read
// and must not be capitals; they may be written to `to` as they are. `to`
// is `from` or does not overlap it.
using SpanConversion = void (*)(const char* from, char* to, size_t length,
                                size_t readable, size_t last_start);

// The clean lines at the start of the `length` bytes at `bytes`, each
// ended by the scan's own line end: lines with no byte below
// format::FIRST_DATA_BYTE but their line end (no TAB, NUL, SUB, lone CR,
// lone LF with CR LF ends, CR at all with LF ends), at most
// LONGEST_CLEAN_LINE data bytes, and no blank right before the line end.
// Returns their length, line ends included, and stores how many
// there are in *lines. Reads bytes[0] to bytes[length - 1] only.
using CleanLineScan = size_t (*)(const char* bytes, size_t length,
                                 size_t* lines);

// The clean lines at the start of from[0] to from[length - 1], as a
// CleanLineScan finds them, converted into to[0] onwards in the same pass
// as a SpanConversion with exceptions anywhere converts them. Returns their
// length, line ends included, and stores how many there are in *lines.
// Reads from[0] to from[length - 1] only, and writes to[0] to
// to[length - 1] only: the clean lines converted, and past them each byte
// left as it was or given the byte of `from` at its place. `to` is `from`
// or does not overlap it.
using CleanLineConversion = size_t (*)(const char* from, size_t length,
                                       char* to, size_t* lines);

// What a PlainLineConversion took and gave.
struct PlainLines {
  size_t taken;  // bytes of the input, line ends included
  size_t put;    // bytes of the output, line ends included
  size_t lines;  // how many lines
};

// The plain lines at the start of from[0] to from[length - 1], converted
// and written without their trailing blanks into to[0] onwards: lines with
// no byte below format::FIRST_DATA_BYTE but their line end, the scan's own
// (CR LF, or LF alone), and at most LONGEST_CLEAN_LINE bytes before it,
// blanks included. Each comes out as the record of its bytes, converted as
// convert::convert_record leaves it, is written: its bytes up to its last
// non-blank, then its line end. Takes at most `most` lines and only whole
// lines whose written form fits in to[0] to to[room - 1]; it may stop
// early at any line. Reads from[0] to from[length - 1] only and writes
// to[0] to to[room - 1] only; past what it put, `to` holds any bytes. `to`
// does not overlap `from`.
using PlainLineConversion = PlainLines (*)(const char* from, size_t length,
                                           char* to, size_t room, size_t most);

// The TAB lines at the start of from[0] to from[length - 1], converted
// and written into to[0] onwards as their records are written: lines with
// no byte below format::FIRST_DATA_BYTE but TABs and their line end, the
// scan's own (CR LF, or LF alone), whose record holds at most
// LONGEST_CLEAN_LINE positions, each TAB read as blanks up to the next
// multiple of format::TAB_WIDTH (at least one). Each comes out as its
// record, converted as convert::convert_record leaves it, is written: its
// positions up to its last non-blank, then its line end. A line without a
// TAB is one too. Otherwise as a PlainLineConversion: at most `most` lines,
// only whole lines whose written form fits in to[0] to to[room - 1], and it
// may stop early at any line. Reads from[0] to from[length - 1] only and
// writes to[0] to to[room - 1] only; past what it put, `to` holds any
// bytes. `to` does not overlap `from`.
using TabLineConversion = PlainLines (*)(const char* from, size_t length,
                                         char* to, size_t room, size_t most);

// The control lines at the start of from[0] to from[length - 1],
// converted and written into to[0] onwards as their records are written:
// lines of data bytes, control bytes stored as data (those below
// format::FIRST_DATA_BYTE but NUL, TAB, LF, CR and SUB) and NUL escapes (a
// NUL and the byte after it, whatever that is, one position holding that
// byte), ended by the scan's own line end (CR LF, or LF alone), whose
// record holds at most LONGEST_CLEAN_LINE positions. Each comes out as its
// record, converted as convert::convert_record leaves it, is written: its
// positions up to its last non-blank, each byte below
// format::FIRST_DATA_BYTE behind a NUL, then its line end. A line of data
// alone is one too. Otherwise as a PlainLineConversion: at most `most`
// lines, only whole lines whose written form fits in to[0] to to[room -
// 1], and it may stop early at any line. Reads from[0] to from[length - 1]
// only and writes to[0] to to[room - 1] only; past what it put, `to` holds
// any bytes. `to` does not overlap `from`.
using ControlLineConversion = PlainLines (*)(const char* from, size_t length,
                                             char* to, size_t room,
                                             size_t most);

// Copies the data bytes (format::FIRST_DATA_BYTE up) at the start of
// from[0] to from[limit - 1] to `to`, and returns how many there are.
// Reads from[0] to from[limit + STRIDE - 2] and writes to[0] to
// to[limit + STRIDE - 2] at most: past the run, `to` holds any bytes.
using DataRunCopy = size_t (*)(const char* from, char* to, size_t limit);

// One way: its kernels run only on a machine with all of `needs`.
struct Way {
  const char* name;  // as TIRMO_CPU names it
  Features needs;
  SpanConversion convert_span;
  CleanLineScan clean_lines_cr_lf;  // lines ended by CR LF
  CleanLineScan clean_lines_lf;     // lines ended by LF alone
  CleanLineConversion convert_clean_lines_cr_lf;
  CleanLineConversion convert_clean_lines_lf;
  PlainLineConversion convert_plain_lines_cr_lf;
  PlainLineConversion convert_plain_lines_lf;
  TabLineConversion convert_tab_lines_cr_lf;
  TabLineConversion convert_tab_lines_lf;
  DataRunCopy copy_data_run;
  // Null in a way that leaves these lines to the record rules.
  ControlLineConversion convert_control_lines_cr_lf;
  ControlLineConversion convert_control_lines_lf;
};

// Every way this build has, the plainest first and each better than those
// before it; the first needs nothing.
std::span<const Way* const> ways();

// True when a machine with `features` runs `way`.
inline bool runs_on(const Way& way, Features features) {
  return (way.needs & ~features) == 0;
}

// The way for a machine with `features` when `forced` (a name or null)
// asks for one: that way when it is one of ways() and the machine runs it,
// else the last of ways() the machine runs. When `forced` is given and not
// the way chosen, *note gets one line (without its line end) naming both,
// `forced` in printable ASCII and cut short when it is long; otherwise it
// is left empty.
const Way& choose_way(const char* forced, Features features, std::string* note);

// The way of this run: choose_way for this machine and the environment
// variable TIRMO_CPU, decided once, during the start-up of the program;
// the note, if any, goes to standard error then.
const Way& chosen_way();

}  // namespace tirmo::cpu

#endif  // TIRMO_CPU_WAY_H_
