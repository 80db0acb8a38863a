// The text a run leaves for standard error at its end (its reasons), as
// the views write it where the screen does not take it.
#ifndef TIRMO_PANEL_CLOSING_TEXT_H_
#define TIRMO_PANEL_CLOSING_TEXT_H_

#include <string_view>

#include "stop/stop.h"

namespace tirmo::panel {

// Writes `text` (whole lines; empty: nothing at all) to `fd` as
// stop::write_standard does, so that a noted `stop` never leaves it
// waiting. When `line_open_on_output` (the run's own text on standard
// output ended within a line, as the fatal report does) and `fd` is the
// very file standard output is, a line feed goes first, so that the text
// begins a line of its own.
void write_closing_text(int fd, std::string_view text, bool line_open_on_output,
                        const stop::Stop& stop);

}  // namespace tirmo::panel

#endif  // TIRMO_PANEL_CLOSING_TEXT_H_
