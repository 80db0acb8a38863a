// Where a drawing screen's bytes go: the terminal, and the little else the
// scan-out needs of the device and the process.
#ifndef TIRMO_SCREEN_TERMINAL_OUTPUT_H_
#define TIRMO_SCREEN_TERMINAL_OUTPUT_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tirmo::screen {

class FrameTicker;
class GlyphSet;
struct Renditions;

// How long a write to the terminal may wait for the terminal to take it.
enum class Patience {
  // As long as it takes, unless an ending or a stop is noted meanwhile.
  UNTIL_STOP_NOTED,
  // A moment at most: for endings and stops, which never wait on a
  // terminal whose output is suspended or whose link is dead. Such a write
  // only finishes giving the terminal back, so it never stops the job
  // either, also when the job is no longer in the foreground (SIGTTOU is
  // held off for it).
  A_MOMENT,
  // The ending's last writes: a moment at most, as A_MOMENT; what the
  // terminal has not taken by then is kept instead of lost, with every
  // such write after it, and is sent once the terminal takes output again,
  // after the run has ended (TerminalOutput::finish).
  AT_THE_END,
};

// The terminal a drawing screen shows its grid on.
class TerminalOutput {
 public:
  virtual ~TerminalOutput() = default;
  // Sends `bytes`, waiting for the terminal as `patience` allows. Returns
  // false when not all of them were sent, nor kept to be sent after the
  // run (given up on, or the terminal failed); it never fails the caller
  // otherwise.
  virtual bool write(const char* bytes, size_t length, Patience patience) = 0;
  // The ending's very last call: what AT_THE_END writes kept goes to the
  // terminal from a process of its own, which waits for the terminal to
  // take it and then ends; its bytes come before anything written there
  // once the run has ended (a shell's prompt). Returns once that process
  // waits for the terminal, a moment at most: the run never waits for it.
  virtual void finish() {}
  // True when `fd` refers to the very terminal this output draws on, so that
  // text written to `fd` lands among the screen's cells. By default an
  // output is no file descriptor's terminal.
  virtual bool same_terminal(int fd) const {
    (void)fd;
    return false;
  }
  // True when the process's job is the terminal's foreground job, the only
  // one that may draw on it or change its modes.
  virtual bool in_foreground() const { return true; }
  // The terminal's size in *rows and *columns, 0 where unknown.
  virtual void size(int* rows, int* columns) const { *rows = *columns = 0; }
  // Takes the terminal's modes for drawing: typed keys are not echoed and,
  // with `console_keys`, Ctrl-Z typed is read as the SUB byte and ends its
  // line instead of stopping the job. The modes found are kept to be given
  // back; taken again, the modes kept stay those first found.
  virtual void take_modes(bool console_keys) { (void)console_keys; }
  // Puts back the modes found, if they were taken.
  virtual void give_back_modes() {}
  // For a job no longer in the foreground: puts back the modes found only
  // if the terminal still has the ones taken, so that modes its shell has
  // set meanwhile (a line editor's) stay as they are.
  virtual void give_back_modes_if_unchanged() {}
  // True when the console (standard input) has input ready, so that a
  // read of it does not wait.
  virtual bool console_input_ready() const { return false; }
  // How glyphs are spelled on this terminal; null for UTF-8, exactly.
  virtual const GlyphSet* glyphs() const { return nullptr; }
  // For a terminal without colours, the renditions it has, which stand in
  // for the attributes' colours (rendition_of); null for a terminal shown
  // the PC's colours exactly.
  virtual const Renditions* renditions() const { return nullptr; }
  // Starts raising *frame_due once every display frame (`period_ns`), for
  // as long as the returned ticker lives; null when the output raises it
  // some other way. By default a FrameTicker, from a thread of its own.
  virtual std::unique_ptr<FrameTicker> start_frame_ticks(
      std::atomic<bool>* frame_due, int64_t period_ns);
  // Stops the process with `signal_number` and returns once it goes on.
  virtual void stop_process(int signal_number);
};

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_TERMINAL_OUTPUT_H_
