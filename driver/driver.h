// The run driver: argument, output name, the record loop and the orderly
// exit.
#ifndef TIRMO_DRIVER_DRIVER_H_
#define TIRMO_DRIVER_DRIVER_H_

#include <functional>
#include <string>
#include <string_view>

#include "driver/reasons.h"
#include "driver/record_count.h"
#include "letters/letter_set.h"
#include "panel/view.h"
#include "recfile/error_number.h"
#include "recfile/file_status.h"
#include "recfile/record_reader.h"
#include "recfile/record_writer.h"
#include "stop/stop.h"
#include "storage/file_system.h"

namespace tirmo::driver {

// The most characters of the command tail the program is given.
constexpr int COMMAND_TAIL_LIMIT = 127;

// Exit status of a normal end, and of the bad-argument end.
constexpr int EXIT_NORMAL = 0;
// Exit status of a fatal run-time error, after its report.
constexpr int EXIT_FATAL = 32;
// Exit status when the terminal is narrower than 80 columns, after the
// report of recfile::ERROR_NOT_80_COLUMNS.
constexpr int EXIT_NOT_80_COLUMNS = 1;

// The command tail the program would have been given as one text: a blank,
// then argv[1..] joined by single blanks, cut at 127 characters.
std::string build_command_tail(int argc, const char* const* argv);

// The argument text of the command tail: one leading blank dropped, the
// rest byte for byte up to a NUL.
std::string_view argument_text(const std::string& command_tail);

// Takes the argument text from the command tail into the 20-character
// `in_name`: cut at 20 characters, padded with blanks.
void take_in_name(const std::string& command_tail, char* in_name);

// Derives the 20-character output name from the input name: ".TIR" written
// at the first "." or blank (at the latest at position 17).
void derive_out_name(const char* in_name, char* out_name);

// The fatal run-time error report for `number`: CR LF, the words and three
// digits, with nothing after them. Made in place, so that it needs no
// memory when memory is what ran out.
class FatalReport {
 public:
  explicit FatalReport(recfile::ErrorNumber number);
  std::string_view text() const { return {bytes_, length_}; }

 private:
  char bytes_[32];
  size_t length_;
};

// Sets aside a reserve of memory for the orderly exit, and has operator new,
// when the heap has no room, give the reserve back and throw std::bad_alloc,
// which the driver ends as the fatal error ERROR_NO_MEMORY
// (driver/memory_failure.h). False, with nothing set, when even the reserve
// cannot be had: nothing can then be allocated, nor any exception thrown,
// and the caller ends the run at once.
bool set_aside_memory_reserve();
// Gives the reserve back, if there is one: the orderly exit's first step,
// so that it has room for its own work whatever the run left.
void give_back_memory_reserve();

// Counts `records` records on `count` and raises record counted for each
// of them through `view`: one records_counted call for each stretch of
// counts that rise by one (a stretch ends where the count wraps), until
// `stop` is noted after a record. Returns how many were counted
// on `count`: all of them, or those up to the stop (for a view that counts
// a stretch whole whatever the stop says, up to the end of that stretch).
size_t count_records(RecordCount& count, size_t records, panel::View& view,
                     const stop::Stop& stop);

// What a run needs from the rest of the program.
struct RunEnvironment {
  // The run makes `view` its console wait.
  storage::FileSystem* file_system = nullptr;
  // Everything the user sees of the run, and the terminal's moments; never
  // null.
  panel::View* view = nullptr;
  // Noted once a break or a termination signal has come: its status is the
  // one the orderly exit is to end with. Never null.
  const stop::Stop* stop = nullptr;
  // Writes the fatal run-time error report for an error number to standard
  // output.
  std::function<void(recfile::ErrorNumber)> write_fatal_report;
  // The letter set the records are converted in; in utf-8 a record of the
  // input also never ends inside a well-formed sequence.
  letters::LetterSet letters = letters::DEFAULT_LETTER_SET;
};

// How the program ends: its exit status, and the error number of the fatal
// run-time error report to write first (ERROR_NONE: none).
struct Ending {
  int status = EXIT_NORMAL;
  recfile::ErrorNumber error_number = recfile::ERROR_NONE;
  // The ending is the output's own failure, which a failure to store what
  // the output holds cannot replace.
  bool of_output = false;
  // The ending is a failure of the input's (its open, or a read).
  bool of_input = false;
};

// The ending of a failure of the output, whose status `status` is: fatal,
// with its error number. The output has no status item to hand failures
// back through, so that every one of them ends the run.
Ending output_failure(recfile::FileStatus status);

// The orderly exit, which every ending of the program goes through, in this
// order: everything written to `output` (may be null) so far is stored, the
// partial last block too, before anything may wait on the terminal or on
// standard output, so that even a process killed while it waits there
// loses no record; a failure of that store turns an ending that is not the
// output's own failure into the fatal error of that failure. Then the fatal
// report, when the ending has one, right after view->prepare_output(1);
// then `output` and `input` (either may be null), when still open, are
// closed, the output first, without reporting a failure of those closes,
// so that what was written reaches the disk; then view->end_of_run() with
// the run's `reasons` (may be null: none) and, for a fatal error, the
// reason of that error after them, naming the file whose failure it is.
// The memory reserve is given back first, and an allocation failing in a
// step ends that step only (memory_failure_of). Returns the exit status.
int end_program(Ending ending, RunEnvironment& environment,
                recfile::RecordWriter* output = nullptr,
                recfile::RecordReader* input = nullptr,
                Reasons* reasons = nullptr);

// Runs the whole conversion for `command_tail` and returns the process
// exit status, through end_program, which every ending of the run goes
// through once. A bad argument, and an argument of more than one word,
// leave their reasons (Reasons) for the ending to tell. The view is the file
// system's console wait from the start. Every record is converted in the
// environment's letter set. The records at hand go from the input to the
// output in bulk (recfile::move_records, converted by a bulk::RecordMover
// of that set), each counted as the record it is. A failure of the output
// is fatal (output_failure). An allocation that fails anywhere on the way
// ends the run as the fatal error ERROR_NO_MEMORY (memory_failure_of), as a
// file with no memory for its slots does.
int run(const std::string& command_tail, RunEnvironment& environment);

// Notes the stop signals in *stop (stop::install_stop_handlers: the first
// one delivered wins) instead of ending the process, and ignores SIGPIPE
// and SIGXFSZ so that their failures come back as errors.
void install_signal_handlers(stop::Stop* stop);

}  // namespace tirmo::driver

#endif  // TIRMO_DRIVER_DRIVER_H_
