// Records of every shape in bulk: runs of plain lines through the way's
// one pass, every other record by the record rules a byte action at a
// time, written straight into the output in its written form and
// converted there, many at once. The written form converts as the record
// does: a line end, a NUL and a byte behind it are never capitals, so that
// the runs of capitals and the bytes after them that the rules look at are
// the record's; only a run that may begin in a record's last two
// positions needs the record's own limit on exceptions.
#include "convert/records.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "cpu/baseline.h"
#include "cpu/kept_codes.h"
#include "cpu/way.h"
#include "format/record_format.h"

namespace tirmo::convert {
namespace {

using format::BLANK;
using format::RECORD_LENGTH;

constexpr size_t RECORD = static_cast<size_t>(RECORD_LENGTH);

// Records written but not yet converted are converted at once when they
// reach this many bytes, while they are still in the cache.
constexpr size_t BATCH = 32 * 1024;

// The most a baseline helper reads past the bytes it is given.
constexpr size_t HELPER_READS_PAST = 15;

// One record read and written by the record rules.
struct Written {
  bool taken;     // false: the record is not taken, nothing below holds
  size_t next;    // the input's position after it
  size_t end;     // the output's position after its line end
  size_t extent;  // its last non-blank position, 1-based; 0 when blank
  bool plain;     // no byte of it was written behind a NUL
  bool after_cr;  // ended by a CR that is the input's last byte
  bool ordinary;  // a line of data and blanks with the kind's own line end
  bool filled;    // it filled up, so that its line goes on after it
};

// Copies the data bytes (FIRST_DATA_BYTE up) at the start of from[0] to
// from[limit - 1] to `to`; `readable` bytes of `from` may be read and
// `writable` of `to` written. Returns how many there are. A stride at a
// time by `way` where it may read and write a stride past them (a long
// run is most of a long line's record), else 16 bytes at a time where it
// may read 16 past them.
size_t copy_data(const cpu::Way& way, char* to, const char* from, size_t limit,
                 size_t readable, size_t writable) {
  if (readable >= limit + cpu::STRIDE && writable >= limit + cpu::STRIDE) {
    return way.copy_data_run(from, to, limit);
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(from);
  if (readable >= limit + HELPER_READS_PAST) {
    return cpu::baseline::copy_data_run(to, bytes, limit);
  }
  size_t n = 0;
  while (n < limit && bytes[n] >= format::FIRST_DATA_BYTE) {
    to[n] = from[n];
    ++n;
  }
  return n;
}

// The output's position after the last non-blank of to[start] to to[end -
// 1], or `start`. A byte written behind a NUL is never a blank, so that
// trailing blanks of the written form are those of the record.
// A byte at a time: the bytes were just stored, in pieces that a wider
// load would straddle, which no store can hand on to it.
size_t drop_trailing_blanks(const char* to, size_t start, size_t end) {
  while (end > start && to[end - 1] == BLANK) --end;
  return end;
}

// Bytes copied at a time where at least as many may be read and written.
constexpr size_t PIECE = 16;
// A TAB's blanks reach the next multiple of this, stored whole.
constexpr size_t TAB = format::TAB_WIDTH;
constexpr char TAB_BLANKS[TAB + 1] = "        ";

// The input's bytes whose control bytes are found at once.
constexpr size_t WINDOW = 64;
// What a window may need of the input and of the room: its bytes and a
// piece past them; each byte as a TAB's blanks, and a piece and a TAB's
// store past them.
constexpr size_t WINDOW_READS = WINDOW + PIECE;
constexpr size_t WINDOW_ROOM = WINDOW * TAB + PIECE + TAB;

// How a window of a record ended.
enum class Window : uint8_t {
  WHOLE,    // every byte taken; the record goes on after it
  CONTROL,  // at a control byte that is not a TAB, or a run that fills the
            // record: the byte actions take it
  FILLED,   // a TAB filled the record
};

// The WINDOW bytes at bytes[*i] on, data and TABs, taken into the record
// at position *p, written at to[*o] on; stops before the first other
// control byte and before a run of data that fills the record. The
// control bytes are found at once, so that no run waits for the one before
// it to be found; each run is copied a piece at a time, past its end.
// Clears *data_alone when it takes a TAB. Needs WINDOW_READS bytes to read
// and WINDOW_ROOM to write.
Window take_window(const uint8_t* bytes, size_t* i, char* to, size_t* o,
                   size_t* p, bool* data_alone) {
  uint64_t tabs;
  uint64_t controls = cpu::baseline::control_mask(bytes + *i, &tabs);
  const size_t end = *i + WINDOW;
  size_t start = *i;
  while (true) {
    const size_t next =
        controls == 0 ? end
                      : *i + static_cast<size_t>(__builtin_ctzll(controls));
    const size_t run = next - start;
    if (run >= RECORD - *p) {
      *i = start;
      return Window::CONTROL;
    }
    for (size_t k = 0; k < run; k += PIECE) {
      std::memcpy(to + *o + k, bytes + start + k, PIECE);
    }
    *o += run;
    *p += run;
    if (controls == 0) {
      *i = end;
      return Window::WHOLE;
    }
    const uint64_t control = controls & (~controls + 1);
    if ((tabs & control) == 0) {
      *i = next;
      return Window::CONTROL;
    }
    // Blanks up to the next multiple of TAB, at least one, within the
    // record.
    *data_alone = false;
    const size_t blanks = std::min(TAB - *p % TAB, RECORD - *p);
    std::memcpy(to + *o, TAB_BLANKS, TAB);
    *o += blanks;
    *p += blanks;
    start = next + 1;
    controls &= controls - 1;
    if (*p == RECORD) {
      *i = start;
      return Window::FILLED;  // the byte after the TAB is not looked at
    }
  }
}

// Reads the record at from[in] on by the record rules and writes its
// written form, not yet converted, at to[out] on. Away from the ends of
// the input and of the room, data bytes are copied PIECE at a time and a
// TAB's blanks at once, past what they need; the bytes past them are
// written over next. Where *tabs_likely (the record before had a TAB, or
// this one has had one), a WINDOW at a time; *tabs_likely is left saying
// whether this record had a TAB.
Written write_record(const cpu::Way& way, const char* from, size_t in,
                     size_t length, char* to, size_t out, size_t room,
                     format::LineEnd kind, bool* tabs_likely) {
  const bool lf_ends_lines = kind == format::LineEnd::LF;
  const auto* bytes = reinterpret_cast<const uint8_t*>(from);
  Written w{false, 0, 0, 0, true, false, true, false};
  size_t p = 0;  // record positions stored
  size_t i = in;
  size_t o = out;
  bool ended_by_cr = false;
  bool tabbed = false;
  while (true) {
    if (p == RECORD) {
      // Full: a CR right after it belongs to it, and so does an LF where
      // LF ends lines.
      if (i == length) return w;
      const uint8_t b = bytes[i];
      if (b == format::CR || (b == format::LF && lf_ends_lines)) {
        ended_by_cr = b == format::CR;
        ++i;
      }
      w.filled = true;
      break;
    }
    if (i == length) return w;
    if ((tabbed || *tabs_likely) && length - i >= WINDOW_READS &&
        room - o >= WINDOW_ROOM) {
      bool data_alone = true;
      const Window window = take_window(bytes, &i, to, &o, &p, &data_alone);
      tabbed = tabbed || !data_alone;
      w.ordinary = w.ordinary && data_alone;
      if (window == Window::FILLED) {
        w.filled = true;
        break;
      }
      if (window == Window::WHOLE) continue;
    }
    // A short run of data bytes is copied as one piece, past its end; a
    // longer one exactly.
    size_t run = 0;
    if (length - i >= PIECE && room - o >= PIECE) {
      run = cpu::baseline::copy_16(to + o, bytes + i);
      if (run < PIECE && run < RECORD - p) {
        p += run;
        i += run;
        o += run;
        run = SIZE_MAX;  // at a control byte
      } else {
        run = 0;
      }
    }
    if (run != SIZE_MAX) {
      const size_t limit = std::min(RECORD - p, length - i);
      const size_t fits = std::min(limit, room - o);
      run = copy_data(way, to + o, from + i, fits, length - i, room - o);
      p += run;
      i += run;
      o += run;
      if (run == limit) continue;
      if (run == fits) return w;  // no room for the next data byte
    }
    const uint8_t b = bytes[i++];
    if (b == format::CR) {
      ended_by_cr = true;
      w.ordinary = w.ordinary && !lf_ends_lines;
      break;
    }
    if (b == format::LF) {
      if (lf_ends_lines) break;
      w.ordinary = false;  // skipped
      continue;
    }
    if (b == format::SUB) return w;
    w.ordinary = false;
    if (b == format::TAB) {
      tabbed = true;
      // Blanks up to the next multiple of TAB_WIDTH, at least one, within
      // the record.
      const size_t blanks = std::min(TAB - p % TAB, RECORD - p);
      if (room - o < blanks) return w;
      if (room - o >= TAB) {
        std::memcpy(to + o, TAB_BLANKS, TAB);
      } else {
        std::memset(to + o, BLANK, blanks);
      }
      o += blanks;
      p += blanks;
      if (p == RECORD) {
        w.filled = true;  // the byte after the TAB is not looked at
        break;
      }
      continue;
    }
    uint8_t stored = b;
    if (b == format::NUL) {
      if (i == length) return w;
      stored = bytes[i++];
    }
    if (stored < format::FIRST_DATA_BYTE) {
      if (room - o < 2) return w;
      to[o++] = static_cast<char>(format::NUL);
      w.plain = false;
    } else if (o == room) {
      return w;
    }
    to[o++] = static_cast<char>(stored);
    ++p;
  }
  if (ended_by_cr) {
    if (i < length && bytes[i] == format::LF) {
      ++i;
    } else if (i == length) {
      w.after_cr = true;
    } else {
      w.ordinary = false;  // a CR alone
    }
  }
  const size_t data_end = drop_trailing_blanks(to, out, o);
  w.extent = p - (o - data_end);
  const size_t end_length = lf_ends_lines ? 1 : 2;
  if (room - data_end < end_length) return w;
  o = data_end;
  if (!lf_ends_lines) to[o++] = static_cast<char>(format::CR);
  to[o++] = static_cast<char>(format::LF);
  *tabs_likely = tabbed;
  w.taken = true;
  w.next = i;
  w.end = o;
  w.ordinary = w.ordinary && !w.filled && p <= cpu::LONGEST_CLEAN_LINE;
  return w;
}

}  // namespace

Moved convert_records(const cpu::Way& way, const char* from, size_t length,
                      char* to, size_t room, format::LineEnd kind,
                      size_t most_records) {
  const bool cr_lf = kind == format::LineEnd::CR_LF;
  const cpu::CleanLineConversion clean_lines =
      cr_lf ? way.convert_clean_lines_cr_lf : way.convert_clean_lines_lf;
  const cpu::PlainLineConversion plain_lines =
      cr_lf ? way.convert_plain_lines_cr_lf : way.convert_plain_lines_lf;
  const cpu::TabLineConversion tab_lines =
      cr_lf ? way.convert_tab_lines_cr_lf : way.convert_tab_lines_lf;
  const cpu::ControlLineConversion control_lines =
      cr_lf ? way.convert_control_lines_cr_lf : way.convert_control_lines_lf;
  Moved moved{0, 0, 0, false};
  // to[pending] to to[moved.put - 1] are records written and not converted,
  // none of which may begin a run in its last two positions.
  size_t pending = 0;
  const auto convert_pending = [&] {
    const size_t n = moved.put - pending;
    if (n > 0) way.convert_span(to + pending, to + pending, n, n, SIZE_MAX);
    pending = moved.put;
  };
  // Takes the lines a way's pass converted and wrote at to[moved.put] on;
  // true when no record is left to take.
  const auto take = [&](const cpu::PlainLines& lines) {
    if (lines.lines == 0) return false;
    convert_pending();
    moved.taken += lines.taken;
    moved.put += lines.put;
    moved.records += lines.lines;
    moved.after_cr = false;
    pending = moved.put;
    return moved.records == most_records || moved.taken == length;
  };
  bool plain_next = true;        // the next record is worth the one pass
  bool line_goes_on = false;     // the last record filled up
  bool tabs_likely = false;      // the last record had a TAB
  bool controls_likely = false;  // it had a byte written behind a NUL
  while (moved.records < most_records && moved.taken < length) {
    if (plain_next) {
      // Clean lines first: they need no compaction, and their pass is the
      // quickest.
      cpu::PlainLines lines{0, 0, 0};
      const size_t clean_length =
          std::min(length - moved.taken, room - moved.put);
      lines.taken = lines.put = clean_lines(from + moved.taken, clean_length,
                                            to + moved.put, &lines.lines);
      if (lines.lines > most_records - moved.records) {
        // More than it may take: the plain lines' pass takes them counted.
        lines = cpu::PlainLines{0, 0, 0};
      }
      if (lines.lines == 0) {
        lines = plain_lines(from + moved.taken, length - moved.taken,
                            to + moved.put, room - moved.put,
                            most_records - moved.records);
      }
      if (take(lines)) break;
    }
    if (tabs_likely &&
        take(tab_lines(from + moved.taken, length - moved.taken, to + moved.put,
                       room - moved.put, most_records - moved.records))) {
      break;
    }
    if (controls_likely && control_lines != nullptr &&
        take(control_lines(from + moved.taken, length - moved.taken,
                           to + moved.put, room - moved.put,
                           most_records - moved.records))) {
      break;
    }
    const Written w = write_record(way, from, moved.taken, length, to,
                                   moved.put, room, kind, &tabs_likely);
    if (!w.taken) break;
    if (w.extent > RECORD - 2 && !w.plain) break;
    if (w.extent == RECORD &&
        cpu::is_keep_upper_code(to[moved.put + RECORD - 2],
                                to[moved.put + RECORD - 1])) {
      // A run of two capitals may begin in the record's last two positions,
      // where it gets no exception, and the only exception two capitals
      // with a line end after them may be (Mc converts alike) is a kept
      // code: the record is converted alone, with its own limit, which
      // only a record whose written form is its positions can have. Any
      // other record converts among the others as it would alone.
      convert_pending();
      way.convert_span(to + moved.put, to + moved.put, w.extent,
                       w.end - moved.put, cpu::LAST_EXCEPTION_START);
      pending = w.end;
    }
    moved.taken = w.next;
    moved.put = w.end;
    ++moved.records;
    moved.after_cr = w.after_cr;
    if (moved.put - pending >= BATCH) convert_pending();
    plain_next = w.ordinary && !line_goes_on;
    controls_likely = !w.plain;
    line_goes_on = w.filled;
  }
  convert_pending();
  return moved;
}

Moved convert_records(const char* from, size_t length, char* to, size_t room,
                      format::LineEnd kind, size_t most_records) {
  static const cpu::Way& way = cpu::chosen_way();
  return convert_records(way, from, length, to, room, kind, most_records);
}

}  // namespace tirmo::convert
