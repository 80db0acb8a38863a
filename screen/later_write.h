// Bytes for the terminal that must outlive the run: its last ones, when the
// terminal took nothing (output suspended with Ctrl-S, a stalled link)
// while the run could wait.
#ifndef TIRMO_SCREEN_LATER_WRITE_H_
#define TIRMO_SCREEN_LATER_WRITE_H_

#include <string>

namespace tirmo::screen {

// Hands `bytes` to a process of its own, which writes them to the terminal
// on `fd` once it takes output and then ends (at once when the terminal
// hangs up), with nothing else of the run's open and no signal handler of
// its own. Returns once that process waits inside its write, which keeps
// whatever else is written to the terminal after it (a shell's prompt)
// behind its bytes; at most `settle_ms`. Nothing happens when no process
// can be made.
void write_later(int fd, const std::string& bytes, int settle_ms);

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_LATER_WRITE_H_
