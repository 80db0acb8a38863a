// Moving clean lines (clean_lines.h) from an input record file to an output
// one in bulk: each is one record whose written form is the line itself, so
// a stretch of them goes from the input's slot into the output's converted
// on the way, as reading, converting and writing them one by one would give.
#ifndef TIRMO_RECFILE_CLEAN_LINE_MOVER_H_
#define TIRMO_RECFILE_CLEAN_LINE_MOVER_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "recfile/clean_lines.h"
#include "recfile/record_reader.h"
#include "recfile/record_writer.h"
#include "threads/quiet_thread.h"

namespace tirmo::recfile {

// Converts `length` bytes of whole clean lines at `text` into `output`, the
// same number of bytes, line ends kept where they are.
using ConvertLines = void (*)(const char* text, size_t length, char* output);

class CleanLineMover {
 public:
  // Moves lines from `input` to `output`, whose lines end alike, converting
  // them with `convert`. A large stretch is cut into parts at line starts,
  // scanned and converted at once: all but the last on helper threads of
  // their own, started at the first such stretch. A helper that cannot be
  // started leaves its part to the calling thread.
  CleanLineMover(RecordReader& input, RecordWriter& output,
                 ConvertLines convert);
  // Stops and joins the helpers.
  ~CleanLineMover();
  CleanLineMover(const CleanLineMover&) = delete;
  CleanLineMover& operator=(const CleanLineMover&) = delete;

  // Converts the clean lines at the head of the input's bytes at hand, as
  // many as fit in the output's room, into that room, and returns how many
  // lines they are (0: none, the next record is for read_next). Nothing is
  // taken or put yet.
  size_t convert_at_hand();
  // Takes the first `lines` (at most what convert_at_hand returned) of them
  // from the input as read, and puts them in the output as written; the
  // output's store on the way fails as a write_record does.
  FileStatus hand_on(size_t lines);

  // The most helper threads a mover starts.
  static constexpr int HELPERS = 2;

 private:
  // A part of a stretch, and what was found in it.
  struct Part {
    const char* from = nullptr;
    size_t length = 0;
    char* to = nullptr;
    CleanLines clean{0, 0};
  };
  // A helper thread and the part it works on. `posted` and `done` are
  // looked at for a moment before waiting on the condition, so that a
  // helper that is busy or just finished costs no sleep and wake.
  struct Helper {
    threads::QuietThread thread;
    Part part;
    std::atomic<bool> posted{false};
    std::atomic<bool> done{false};
    std::mutex mutex;
    std::condition_variable changed;
  };

  // The clean prefix of the part's bytes, converted into its place.
  CleanLines scan_and_convert(const Part& part) const;
  // A helper's loop.
  void help(Helper& helper);
  // Starts the helpers, once.
  void start_helpers();

  RecordReader& input_;
  RecordWriter& output_;
  const ConvertLines convert_;
  // The stretch convert_at_hand converted, and where to.
  CleanLines stretch_{0, 0};
  char* to_ = nullptr;

  Helper helpers_[HELPERS];
  int started_ = -1;  // helpers running; -1 before the first try
  std::atomic<bool> quit_{false};
};

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_CLEAN_LINE_MOVER_H_
