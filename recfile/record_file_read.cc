// Reading records from disk files and from the console: one table of byte
// actions and one loop serve both, so that TAB, NUL, SUB and the line ends
// mean the same wherever the bytes come from.
#include <algorithm>
#include <array>
#include <cstring>

#include "recfile/data_run.h"
#include "recfile/record_file.h"

namespace tirmo::recfile {
namespace {

// What a byte below FIRST_DATA_BYTE does to the record being read; bytes
// from FIRST_DATA_BYTE up are stored as they are.
enum class ByteAction : uint8_t {
  STORE,      // any other control byte: stored as data
  END_LINE,   // CR
  LINE_FEED,  // LF: skipped in DOS text, a line end otherwise (not after CR)
  END_DATA,   // SUB
  ESCAPE,     // NUL: the next byte is stored, whatever it is
  TAB_STOP,   // TAB: blanks up to the next multiple of 8
};

constexpr std::array<ByteAction, FIRST_DATA_BYTE> BYTE_ACTIONS = [] {
  std::array<ByteAction, FIRST_DATA_BYTE> actions{};
  actions.fill(ByteAction::STORE);
  actions[CR] = ByteAction::END_LINE;
  actions[LF] = ByteAction::LINE_FEED;
  actions[SUB] = ByteAction::END_DATA;
  actions[NUL] = ByteAction::ESCAPE;
  actions[TAB] = ByteAction::TAB_STOP;
  return actions;
}();

// How a read ends.
enum class Outcome : uint8_t {
  LINE,        // a line end, or a full record: "00"
  DATA_ENDS,   // the data ended (or SUB): "10", or "00" for a last line
  NUL_AT_END,  // a NUL escape with nothing after it
  FAILED,      // the file system failed
};

// Finds how the lines of a text end from its first bytes on, in order: the
// first LF before any SUB that is not the data of a NUL escape decides;
// right after a CR, or when there is none, the text is DOS text.
class LineEndFinder {
 public:
  // Looks at the next `length` bytes; true once the kind is decided, and
  // then the bytes after the deciding one are not looked at.
  bool scan(const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length && !decided_; ++i) {
      const uint8_t b = bytes[i];
      if (escaped_) {
        escaped_ = false;
        after_cr_ = false;
      } else if (b == NUL) {
        escaped_ = true;
        after_cr_ = false;
      } else if (b == SUB) {
        decided_ = true;
      } else if (b == LF) {
        if (!after_cr_) line_end_ = LineEnd::LF;
        decided_ = true;
      } else {
        after_cr_ = b == CR;
      }
    }
    return decided_;
  }
  // The kind found, DOS text while undecided.
  LineEnd line_end() const { return line_end_; }

 private:
  bool escaped_ = false;
  bool after_cr_ = false;
  bool decided_ = false;
  LineEnd line_end_ = LineEnd::CR_LF;
};

}  // namespace

bool RecordFile::refill(int* error) {
  size_t got = 0;
  if (device_ == Device::CONSOLE) {
    if (int result = file_system_.read_console(console_buffer_.get(),
                                               BLOCK_SIZE, &got)) {
      *error = error_number_for(FileCall::READ, result);
      return false;
    }
    // The slack after the typed bytes is read by the scans: keep it quiet.
    std::memset(console_buffer_.get() + got, ' ', SPAN_SLACK);
    slot_end_ = got;
    offset_ = 0;
    return got > 0;
  }
  uint64_t position = slot_position_ + slot_end_;
  if (position >= data_length_) return false;
  const uint8_t* bytes = nullptr;
  if (int result = file_system_.read_slot(handle_, position, &bytes, &got)) {
    *error = error_number_for(FileCall::READ, result);
    return false;
  }
  uint64_t rest = data_length_ - position;
  // The file shrank under us: the data measured at open is gone.
  if (got < std::min<uint64_t>(BLOCK_SIZE, rest)) {
    *error = ERROR_OTHER;
    return false;
  }
  slot_ = bytes;
  slot_position_ = position;
  slot_end_ = static_cast<size_t>(std::min<uint64_t>(got, rest));
  offset_ = 0;
  return true;
}

void RecordFile::find_line_end() {
  LineEndFinder finder;
  int error = 0;
  // The data ending with no LF, or a read that fails, leaves DOS text, read
  // as it always was; a failure is met again where the reading finds it.
  while (refill(&error) && !finder.scan(slot_, slot_end_)) {
  }
  line_end_ = finder.line_end();
  // Back to the start; the slot in hand serves again when it holds it.
  if (slot_ != nullptr && slot_position_ == 0) {
    offset_ = 0;
  } else {
    forget_slot();
  }
}

void RecordFile::decide_console_line_end(uint8_t line_end_byte) {
  if (!line_end_undecided_) return;
  line_end_undecided_ = false;
  line_end_ = line_end_byte == LF ? LineEnd::LF : LineEnd::CR_LF;
}

void RecordFile::forget_slot() {
  slot_ = nullptr;
  slot_position_ = 0;
  slot_end_ = 0;
  offset_ = 0;
}

void RecordFile::end_record(int stored, bool plain) {
  char* record = area_.text;
  if (area_.extent > stored) {
    std::memset(record + stored, ' ',
                static_cast<size_t>(area_.extent - stored));
  }
  while (stored > 0 && record[stored - 1] == ' ') --stored;
  area_.extent = stored;
  area_.plain = plain;
}

bool RecordFile::read_short_line() {
  const uint8_t* at = slot_ + offset_;
  const uint8_t* end = slot_ + slot_end_;
  // The LF of a CR LF that ended the last line is skipped, when it is at
  // hand, before the line after it is looked at.
  if (after_cr_ && at < end && *at == LF) {
    ++offset_;
    ++at;
    after_cr_ = false;
  }
  if (end - at < static_cast<ptrdiff_t>(SHORT_LINE)) return false;
  size_t k = first_control(at);
  if (k == SHORT_LINE) return false;
  uint8_t b = at[k];
  const bool lf_ends_lines =
      device_ == Device::CONSOLE || line_end_ == LineEnd::LF;
  if (b != CR && !(b == LF && lf_ends_lines && (k > 0 || !after_cr_))) {
    return false;
  }
  // The last non-blank, found in the slot rather than in the bytes just
  // stored, which the processor would have to wait for.
  int last = static_cast<int>(k);
  while (last > 0 && at[last - 1] == ' ') --last;
  char* record = area_.text;
  copy_short_line_blanked(record, at, k);
  constexpr int BLANKED = static_cast<int>(SHORT_LINE);
  if (area_.extent > BLANKED) {
    std::memset(record + BLANKED, ' ',
                static_cast<size_t>(area_.extent - BLANKED));
  }
  area_.extent = last;
  area_.plain = true;
  offset_ += k + 1;
  after_cr_ = b == CR;
  return true;
}

FileStatus RecordFile::read_next() {
  // Most lines: shorter than SHORT_LINE, with nothing to escape, expand or
  // skip, and in the slot at hand.
  if (state_ == FileState::INPUT && ready_ && !line_end_pending_ &&
      !line_end_undecided_ && device_ != Device::EMPTY_INPUT &&
      read_short_line()) {
    return leave(STATUS_OK);
  }
  return read_record();
}

FileStatus RecordFile::read_record() {
  if (state_ == FileState::CLOSED) return fail(ERROR_NOT_OPEN);
  if (state_ == FileState::OUTPUT) return fail(ERROR_READ_OUTPUT);
  if (device_ == Device::EMPTY_INPUT) {
    area_.blank();
    return leave(STATUS_END);
  }
  if (!ready_) return leave(STATUS_END);
  ready_ = false;

  const bool console = device_ == Device::CONSOLE;
  const bool lf_ends_lines = console || line_end_ == LineEnd::LF;
  char* record = area_.text;
  int p = 0;  // 0-based positions here
  bool plain = true;
  int error = 0;
  Outcome outcome = Outcome::DATA_ENDS;

  if (line_end_pending_) {
    // The last record filled the area: the line end right after it is its.
    line_end_pending_ = false;
    if (offset_ < slot_end_ || refill(&error)) {
      uint8_t b = slot_[offset_];
      if (b == CR || b == LF) {
        ++offset_;
        after_cr_ = b == CR;
        decide_console_line_end(b);
      }
    } else if (error) {
      outcome = Outcome::FAILED;
      goto done;
    } else {
      goto done;
    }
  }

  {
    // The slot in locals: stores into the record may alias any member.
    const uint8_t* at = slot_ + offset_;
    const uint8_t* end = slot_ + slot_end_;
    auto more = [&]() {
      offset_ = static_cast<size_t>(at - slot_);
      if (!refill(&error)) return false;
      at = slot_ + offset_;
      end = slot_ + slot_end_;
      return true;
    };
    while (true) {
      if (p == RECORD_LENGTH) {
        // The record is full. A CR right after it belongs to it, and so
        // does an LF where LF ends lines. The console does not wait for that
        // byte to be typed: the next read takes it.
        if (console) {
          line_end_pending_ = true;
          outcome = Outcome::LINE;
          break;
        }
        if (at == end && !more()) {
          // The data ends right after a full record.
          if (error) outcome = Outcome::FAILED;
          break;
        }
        if (*at == CR || (*at == LF && lf_ends_lines)) {
          after_cr_ = *at == CR;
          ++at;
        }
        outcome = Outcome::LINE;
        break;
      }
      if (at == end && !more()) {
        if (error) outcome = Outcome::FAILED;
        break;
      }
      size_t limit = std::min(static_cast<size_t>(end - at),
                              static_cast<size_t>(RECORD_LENGTH - p));
      size_t run = copy_data_run(record + p, at, limit);
      p += static_cast<int>(run);
      at += run;
      if (run == limit) {
        if (run > 0) after_cr_ = false;
        continue;
      }
      uint8_t b = *at++;
      bool follows_cr = after_cr_ && run == 0;
      after_cr_ = false;
      ByteAction action = BYTE_ACTIONS[b];
      if (action == ByteAction::END_LINE) [[likely]] {
        after_cr_ = true;
        decide_console_line_end(CR);
        outcome = Outcome::LINE;
        break;
      }
      if (action == ByteAction::LINE_FEED) {
        if (lf_ends_lines && !follows_cr) {
          decide_console_line_end(LF);
          outcome = Outcome::LINE;
          break;
        }
        continue;  // skipped
      }
      if (action == ByteAction::END_DATA) break;
      if (action == ByteAction::ESCAPE) {
        if (at == end && !more()) {
          outcome = error ? Outcome::FAILED : Outcome::NUL_AT_END;
          break;
        }
        b = *at++;
        if (b < FIRST_DATA_BYTE) plain = false;
        record[p++] = static_cast<char>(b);
      } else if (action == ByteAction::TAB_STOP) {
        do {
          record[p++] = ' ';
        } while (p % TAB_WIDTH != 0 && p < RECORD_LENGTH);
        if (p == RECORD_LENGTH) {
          // Full: the byte after the TAB is not looked at.
          outcome = Outcome::LINE;
          break;
        }
      } else {  // STORE
        plain = false;
        record[p++] = static_cast<char>(b);
      }
    }
    offset_ = static_cast<size_t>(at - slot_);
  }

done:
  switch (outcome) {
    case Outcome::FAILED:
      // What was stored stays, and nothing else is blanked: the area still
      // holds blanks only past the larger of the two extents.
      area_.extent = std::max(area_.extent, p);
      end_record(area_.extent, false);
      return fail(static_cast<uint8_t>(error));
    case Outcome::NUL_AT_END:
      end_record(p, plain);
      return leave(failure_status(ERROR_NUL_AT_END));
    case Outcome::LINE:
      end_record(p, plain);
      ready_ = true;
      return leave(STATUS_OK);
    case Outcome::DATA_ENDS:
      break;
  }
  end_record(p, plain);
  // A last line without a line end, ended by the end of the data or by SUB,
  // is still a line: deliver it. The data has ended, so the ready flag stays
  // clear and the next read reports the end.
  return leave(p > 0 ? STATUS_OK : STATUS_END);
}

const char* RecordFile::bytes_at_hand(size_t* length) {
  *length = 0;
  if (state_ != FileState::INPUT || !ready_ || line_end_pending_ ||
      device_ != Device::NONE || offset_ >= slot_end_) {
    return nullptr;
  }
  if (after_cr_) {
    // The LF of the last line's CR LF is that line's, not an empty line.
    if (slot_[offset_] == LF) {
      ++offset_;
      if (offset_ == slot_end_) {
        after_cr_ = false;
        return nullptr;
      }
    }
    after_cr_ = false;
  }
  *length = slot_end_ - offset_;
  return reinterpret_cast<const char*>(slot_ + offset_);
}

void RecordFile::take_lines(size_t length) { offset_ += length; }

}  // namespace tirmo::recfile
