// Reading a record from disk files and from the console: one table of
// byte actions and one loop serve both, so that TAB, NUL, SUB and the line
// ends mean the same wherever the bytes come from. The bytes themselves
// come from next_bytes (record_reader.cc); nothing here knows slots from
// typed lines.
#include <algorithm>
#include <array>
#include <cstring>

#include "cpu/baseline.h"
#include "cpu/way.h"
#include "letters/utf8_record_end.h"
#include "letters/utf8_sequence.h"
#include "recfile/record_reader.h"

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

constexpr std::array<ByteAction, format::FIRST_DATA_BYTE> BYTE_ACTIONS = [] {
  std::array<ByteAction, format::FIRST_DATA_BYTE> actions{};
  actions.fill(ByteAction::STORE);
  actions[format::CR] = ByteAction::END_LINE;
  actions[format::LF] = ByteAction::LINE_FEED;
  actions[format::SUB] = ByteAction::END_DATA;
  actions[format::NUL] = ByteAction::ESCAPE;
  actions[format::TAB] = ByteAction::TAB_STOP;
  return actions;
}();

}  // namespace

// How a read ends.
enum class RecordReader::Outcome : uint8_t {
  LINE,        // a line end, or a full record: "00"
  DATA_ENDS,   // the data ended (or SUB): "10", or "00" for a last line
  NUL_AT_END,  // a NUL escape with nothing after it
  FAILED,      // the file system failed
};

void RecordReader::end_record(int stored, bool plain) {
  char* record = area_.text;
  if (area_.extent > stored) {
    std::memset(record + stored, ' ',
                static_cast<size_t>(area_.extent - stored));
  }
  while (stored > 0 && record[stored - 1] == ' ') --stored;
  area_.extent = stored;
  area_.plain = plain;
}

bool RecordReader::read_short_line() {
  const uint8_t* at = slot_ + offset_;
  const uint8_t* end = slot_ + slot_end_;
  // The LF of a CR LF that ended the last line is skipped, when it is at
  // hand, before the line after it is looked at.
  if (after_cr_ && at < end && *at == format::LF) {
    ++offset_;
    ++at;
    after_cr_ = false;
  }
  if (end - at < static_cast<ptrdiff_t>(cpu::SHORT_LINE)) return false;
  size_t k = cpu::baseline::first_control(at);
  if (k == cpu::SHORT_LINE) return false;
  uint8_t b = at[k];
  const bool lf_ends_lines =
      file_.device() == Device::CONSOLE || line_end_ == format::LineEnd::LF;
  if (b != format::CR &&
      !(b == format::LF && lf_ends_lines && (k > 0 || !after_cr_))) {
    return false;
  }
  // The last non-blank, found in the slot rather than in the bytes just
  // stored, which the processor would have to wait for.
  int last = static_cast<int>(k);
  while (last > 0 && at[last - 1] == ' ') --last;
  char* record = area_.text;
  cpu::baseline::copy_short_line_blanked(record, at, k);
  constexpr int BLANKED = static_cast<int>(cpu::SHORT_LINE);
  if (area_.extent > BLANKED) {
    std::memset(record + BLANKED, ' ',
                static_cast<size_t>(area_.extent - BLANKED));
  }
  area_.extent = last;
  area_.plain = true;
  offset_ += k + 1;
  after_cr_ = b == format::CR;
  return true;
}

FileStatus RecordReader::read_next() {
  // Most lines: shorter than SHORT_LINE, with nothing to escape, expand or
  // skip, and in the slot at hand.
  if (file_.is_open() && ready_ && !line_end_pending_ && !line_end_undecided_ &&
      carried_ == 0 && file_.device() != Device::EMPTY_INPUT &&
      read_short_line()) {
    return file_.leave(STATUS_OK);
  }
  return read_record();
}

FileStatus RecordReader::read_record() {
  if (!file_.is_open()) return file_.fail(ERROR_NOT_OPEN);
  if (file_.device() == Device::EMPTY_INPUT) {
    area_.blank();
    return file_.leave(STATUS_END);
  }
  if (!ready_) return file_.leave(STATUS_END);
  ready_ = false;

  if (line_end_pending_) {
    // The line end that belongs to the full record read last is taken
    // when it comes next.
    line_end_pending_ = false;
    if (offset_ >= slot_end_) {
      if (ErrorNumber error = refill()) {
        return leave_read({Outcome::FAILED, error, 0, true});
      }
      if (offset_ >= slot_end_) {
        return leave_read({Outcome::DATA_ENDS, ERROR_NONE, 0, true});
      }
    }
    const uint8_t b = slot_[offset_];
    if (b == format::CR || b == format::LF) {
      ++offset_;
      after_cr_ = b == format::CR;
      decide_console_line_end(b);
    }
  }
  const Assembly assembly = assemble();
  // A line of the console that is not ended yet is a full record.
  if (assembly.outcome == Outcome::LINE && line_end_undecided_) {
    look_for_first_line_end();
  }
  return leave_read(assembly);
}

RecordReader::Assembly RecordReader::assemble() {
  const bool console = file_.device() == Device::CONSOLE;
  const bool lf_ends_lines = console || line_end_ == format::LineEnd::LF;
  // The slot and the positions in locals: stores into the record may alias
  // any member.
  char* record = area_.text;
  int p = 0;  // 0-based positions here
  bool all_data = true;
  const uint8_t* at = slot_ + offset_;
  const uint8_t* end = slot_ + slot_end_;
  Outcome outcome = Outcome::DATA_ENDS;
  ErrorNumber error = ERROR_NONE;
  // Bytes taken after the last record, which begin this one: data beyond
  // ASCII, none needing an escape.
  if (carried_ > 0) {
    std::memcpy(record, carry_, static_cast<size_t>(carried_));
    p = carried_;
    carried_ = 0;
  }
  while (true) {
    if (p == format::RECORD_LENGTH) {
      // The record is full. In UTF-8 text it may end before a sequence
      // that goes on after it; the bytes taken to find out then follow it,
      // and no line end does.
      if (utf8_) {
        offset_ = static_cast<size_t>(at - slot_);
        const SequenceEnd cut = keep_sequence_whole();
        at = slot_ + offset_;
        end = slot_ + slot_end_;
        if (cut.error != ERROR_NONE) {
          error = cut.error;
          outcome = Outcome::FAILED;
          break;
        }
        p = cut.kept;
        if (carried_ > 0) {
          outcome = Outcome::LINE;
          break;
        }
      }
      // A CR right after it belongs to it, and so does an LF where LF ends
      // lines. The console does not wait for that byte to be typed: the
      // next read takes it.
      if (console) {
        line_end_pending_ = true;
        outcome = Outcome::LINE;
        break;
      }
      if (at == end) {
        error = next_bytes(at, end);
        if (error != ERROR_NONE) {
          outcome = Outcome::FAILED;
          break;
        }
        if (at == end) break;  // the data ends right after a full record
      }
      if (*at == format::CR || (*at == format::LF && lf_ends_lines)) {
        after_cr_ = *at == format::CR;
        ++at;
      }
      outcome = Outcome::LINE;
      break;
    }
    if (at == end) {
      error = next_bytes(at, end);
      if (error != ERROR_NONE) {
        outcome = Outcome::FAILED;
        break;
      }
      if (at == end) break;  // the data ends
    }
    size_t limit = std::min(static_cast<size_t>(end - at),
                            static_cast<size_t>(format::RECORD_LENGTH - p));
    size_t run = cpu::baseline::copy_data_run(record + p, at, limit);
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
      decide_console_line_end(format::CR);
      outcome = Outcome::LINE;
      break;
    }
    if (action == ByteAction::LINE_FEED) {
      if (lf_ends_lines && !follows_cr) {
        decide_console_line_end(format::LF);
        outcome = Outcome::LINE;
        break;
      }
      continue;  // skipped
    }
    if (action == ByteAction::END_DATA) break;
    if (action == ByteAction::ESCAPE) {
      if (at == end) {
        error = next_bytes(at, end);
        if (error != ERROR_NONE || at == end) {
          outcome = error != ERROR_NONE ? Outcome::FAILED : Outcome::NUL_AT_END;
          break;
        }
      }
      b = *at++;
      if (b < format::FIRST_DATA_BYTE) all_data = false;
      record[p++] = static_cast<char>(b);
    } else if (action == ByteAction::TAB_STOP) {
      do {
        record[p++] = ' ';
      } while (p % format::TAB_WIDTH != 0 && p < format::RECORD_LENGTH);
      if (p == format::RECORD_LENGTH) {
        // Full: the byte after the TAB is not looked at.
        outcome = Outcome::LINE;
        break;
      }
    } else {  // STORE
      all_data = false;
      record[p++] = static_cast<char>(b);
    }
  }
  offset_ = static_cast<size_t>(at - slot_);
  return Assembly{outcome, error, p, all_data};
}

RecordReader::SequenceEnd RecordReader::keep_sequence_whole() {
  constexpr size_t RECORD = format::RECORD_LENGTH;
  constexpr size_t MOST_AFTER = letters::LONGEST_SEQUENCE - 1;
  constexpr SequenceEnd FULL = {ERROR_NONE, format::RECORD_LENGTH};
  char* record = area_.text;
  // Every byte of a sequence but its first is beyond ASCII.
  if (static_cast<uint8_t>(record[RECORD - 1]) < 0x80) return FULL;
  // The record's bytes, and the continuation bytes after it.
  char line[RECORD + MOST_AFTER];
  size_t taken = 0;
  while (taken < MOST_AFTER) {
    if (offset_ == slot_end_) {
      if (ErrorNumber error = refill()) return {error, FULL.kept};
      if (offset_ == slot_end_) break;  // the data ends
    }
    const uint8_t b = slot_[offset_];
    if ((b & 0xC0) != 0x80) break;
    line[RECORD + taken++] = static_cast<char>(b);
    ++offset_;
  }
  if (taken == 0) return FULL;
  after_cr_ = false;
  std::memcpy(line, record, RECORD);
  const size_t kept = letters::utf8_record_length(line, RECORD + taken);
  carried_ = static_cast<int>(RECORD + taken - kept);
  std::memcpy(carry_, line + kept, static_cast<size_t>(carried_));
  std::memset(record + kept, ' ', RECORD - kept);
  return {ERROR_NONE, static_cast<int>(kept)};
}

FileStatus RecordReader::leave_read(const Assembly& assembly) {
  const int stored = assembly.stored;
  const bool plain = assembly.plain;
  switch (assembly.outcome) {
    case Outcome::FAILED:
      // What was stored stays, and nothing else is blanked: the area still
      // holds blanks only past the larger of the two extents.
      area_.extent = std::max(area_.extent, stored);
      end_record(area_.extent, false);
      return file_.fail(assembly.error);
    case Outcome::NUL_AT_END:
      end_record(stored, plain);
      return file_.leave(failure_status(ERROR_NUL_AT_END));
    case Outcome::LINE:
      end_record(stored, plain);
      ready_ = true;
      return file_.leave(STATUS_OK);
    case Outcome::DATA_ENDS:
      break;
  }
  end_record(stored, plain);
  // A last line without a line end, ended by the end of the data or by SUB,
  // is still a line: deliver it. The data has ended, so the ready flag stays
  // clear and the next read reports the end.
  return file_.leave(stored > 0 ? STATUS_OK : STATUS_END);
}

}  // namespace tirmo::recfile
