// The text of the usage screen's two lines, which the panel draws and a
// headless run writes as lines of text.
#ifndef TIRMO_PANEL_USAGE_LINES_H_
#define TIRMO_PANEL_USAGE_LINES_H_

namespace tirmo::panel {

// Both lines are USAGE_LINE_LENGTH characters, blank padded.
constexpr int USAGE_LINE_LENGTH = 32;
constexpr char NAME_MISSING_LINE[USAGE_LINE_LENGTH + 1] =
    "FILE NAME MISSING OR WRONG!     ";
constexpr char RUN_AS_LINE[USAGE_LINE_LENGTH + 1] =
    "RUN PROGRAM AS:   TIRMO filename";

}  // namespace tirmo::panel

#endif  // TIRMO_PANEL_USAGE_LINES_H_
