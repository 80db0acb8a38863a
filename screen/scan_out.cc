#include "screen/scan_out.h"

#include <unistd.h>

namespace tirmo::screen {
namespace {

// One display frame: the terminal is brought up to date at most this often
// while operations flow.
constexpr int64_t FRAME_NS = 1'000'000'000 / 60;

}  // namespace

ScanOut::ScanOut(std::unique_ptr<TerminalOutput> output, int rows, int columns,
                 TerminalSignals* signals)
    : screen_(this),
      grid_(screen_.grid_),
      changes_(screen_.changes_),
      output_(std::move(output)),
      signals_(signals != nullptr ? signals : &noted_terminal_signals()),
      terminal_(output_.get(), rows, columns) {
  ticker_ = output_->start_frame_ticks(changes_.frame_flag(), FRAME_NS);
}

void ScanOut::set_text_row(int row) {
  // On a short terminal the rows shown follow the text row.
  if (terminal_.set_text_row(row)) redraw_pending_ = true;
}

void ScanOut::draw_frame() {
  if (ticker_ && !ticker_->frame_come()) return;
  changes_.frame_flag()->store(false);
  if (ticker_) ticker_->looked_at();
  act_on_signals();
  update(Patience::UNTIL_STOP_NOTED);
  act_on_signals();
}

void ScanOut::act_on_signals() {
  if (signals_->resized) {
    signals_->resized = 0;
    int rows, columns;
    output_->size(&rows, &columns);
    terminal_.resize(rows, columns);
    redraw_pending_ = true;
  }
  if (signals_->continued) {
    // Going on after a stop that was not ours: whatever the terminal shows
    // now, it is not known to be the grid, and the job may have been put
    // in the background.
    signals_->continued = 0;
    foreground_held_ = false;
    terminal_.forget();
    redraw_pending_ = true;
  }
  if (signals_->suspend) {
    const int signal_number = signals_->suspend;
    signals_->suspend = 0;
    stop(signal_number);
  }
}

void ScanOut::stop(int signal_number) {
  // The shell gets its terminal as it gave it: up to date, the cursor
  // shown below everything drawn, the pen and modes its own. In the
  // background the terminal is not ours to touch.
  if (!ended_ && modes_taken_ && output_->in_foreground()) {
    // A terminal that needs drawing whole (its last write was given up for
    // this stop) is drawn after the continue; an erase now could wipe what
    // the shell has begun to write.
    if (!redraw_pending_) update(Patience::A_MOMENT);
    terminal_.give_back(Patience::A_MOMENT);
    output_->give_back_modes();
  } else if (modes_taken_) {
    // The shell took the terminal back before the process stopped (it saw
    // the rest of the job stop first).
    output_->give_back_modes_if_unchanged();
  }
  modes_taken_ = false;
  // A job continued while the terminal was given back (its shell saw the
  // rest of the job stop first) goes on without stopping.
  if (!signals_->continued) output_->stop_process(signal_number);
  // Continued: the modes are taken again, and what the terminal shows is
  // drawn whole again, at the next update in the foreground.
  signals_->continued = 0;
  foreground_held_ = false;
  terminal_.forget();
  redraw_pending_ = true;
}

bool ScanOut::in_foreground() {
  const bool foreground = output_->in_foreground();
  if (foreground) foreground_held_ = true;
  return foreground;
}

bool ScanOut::in_foreground_now() {
  bool foreground = in_foreground();
  // The shell takes the terminal back once it sees the rest of the job
  // stop, and the stop reached this process before that: it is noted by
  // the time the look returns.
  while (!foreground && (signals_->suspend != 0 || signals_->continued != 0)) {
    act_on_signals();
    foreground = in_foreground();
  }
  return foreground;
}

bool ScanOut::update_due() {
  if (ended_) return false;
  if (!changes_.any() && !redraw_pending_) return false;
  if (!changes_.anything_drawn() && !grid_.cursor_known) {
    changes_.shown();
    return false;
  }
  return true;
}

void ScanOut::update(Patience patience) {
  if (!update_due()) return;
  if (!in_foreground()) {
    // Drawn whole once the job is in the foreground again.
    redraw_pending_ = true;
    return;
  }
  if (!modes_taken_) {
    output_->take_modes(console_keys_);
    modes_taken_ = true;
  }
  send_update(patience);
}

void ScanOut::send_update(Patience patience) {
  const GridChanges& changes = changes_;
  bool complete;
  if (redraw_pending_) {
    const CellSpan written = changes.ever_written();
    complete = terminal_.redraw(grid_, changes.ever_cleared(), written.first,
                                written.count(), patience);
  } else {
    complete = terminal_.update(grid_, changes.cleared(), changes.cells().first,
                                changes.cells().count(), patience);
  }
  redraw_pending_ = !complete;
  changes_.shown();
}

void ScanOut::bring_up_to_date() {
  act_on_signals();
  update(Patience::UNTIL_STOP_NOTED);
  act_on_signals();
}

void ScanOut::before_console_wait() {
  if (!console_keys_ && output_->same_terminal(STDIN_FILENO)) {
    console_keys_ = true;
    if (modes_taken_ && in_foreground()) output_->take_modes(true);
  }
  // Input that is there already is read without waiting: the records it
  // holds flow as from a file, at the display's pace.
  if (output_->console_input_ready()) {
    if (changes_.frame_flag()->load(std::memory_order_relaxed)) draw_frame();
    return;
  }
  bring_up_to_date();
}

bool ScanOut::catch_up_at_ending(Patience patience) {
  if (ended_) return false;
  if (in_foreground_now()) {
    update(patience);
    return true;
  }
  if (!foreground_held_) return false;
  // Taken from the job while it ran, by one of its own processes: a bash
  // subshell whose child dies of a break hands the terminal to its shell
  // before it ends itself. The shell writes nothing before the whole job
  // has ended, so the terminal is still the job's to give back (its modes
  // are not taken from here, only given back if they were).
  if (update_due()) send_update(patience);
  return true;
}

void ScanOut::prepare_output(int fd) {
  bring_up_to_date();
  // A drawing given up for a noted stop gets a moment more: drawn whole
  // only after the text, it would erase it.
  if (catch_up_at_ending(Patience::A_MOMENT)) terminal_.prepare_output(fd);
}

bool ScanOut::end_of_run(int text_fd, std::string_view text) {
  if (ended_) return false;
  // No frame comes after this one: the frame clock's thread is joined
  // before the last writes, which may leave a process behind.
  ticker_.reset();
  act_on_signals();
  bool taken = false;
  if (catch_up_at_ending(Patience::AT_THE_END)) {
    terminal_.give_back(Patience::AT_THE_END);
    if (modes_taken_) output_->give_back_modes();
    if (!text.empty() && output_->same_terminal(text_fd)) {
      static_cast<void>(
          output_->write(text.data(), text.size(), Patience::AT_THE_END));
      taken = true;
    }
  } else if (modes_taken_) {
    output_->give_back_modes_if_unchanged();
  }
  modes_taken_ = false;
  ended_ = true;
  output_->finish();
  return taken;
}

}  // namespace tirmo::screen
