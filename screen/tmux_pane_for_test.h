// Test support: a program run in a pane of a private, detached tmux server,
// with the pane's cells, colours and cursor read back as tmux holds them.
#ifndef TIRMO_SCREEN_TMUX_PANE_FOR_TEST_H_
#define TIRMO_SCREEN_TMUX_PANE_FOR_TEST_H_

#include <ostream>
#include <string>
#include <vector>

namespace tirmo::screen {

// One cell as tmux shows it: its glyph (UTF-8, also for a cell drawn in the
// terminal's line-drawing set), its colours as SGR
// numbers (30..37 or 90..97 foreground, 40..47 or 100..107 background), or
// 0 where the terminal's default colour is used, and its renditions.
struct PaneCell {
  std::string glyph = " ";
  int foreground = 0;
  int background = 0;
  bool bold = false;
  bool reverse = false;
  bool underline = false;
};

// tmux's cursor: column, row (both 0-based) and whether it is shown.
struct PaneCursor {
  int column = -1;
  int row = -1;
  bool visible = false;

  bool operator==(const PaneCursor&) const = default;
};

// Prints a cursor in a failed expectation as "column C, row R, shown".
void PrintTo(const PaneCursor& cursor, std::ostream* out);

// One tmux server of the test's own with one pane running a command; the
// server and its private directory go when this does.
class TmuxPane {
 public:
  // True when a tmux program can be run.
  static bool available();

  // Starts a tmux server on a socket of its own, with one pane of
  // `columns` x `rows` running `command` through sh, in the C.UTF-8 locale
  // unless the command sets LC_ALL itself. When the command ends,
  // the pane's title becomes "tirmo-test-done <exit status>"; the pane then
  // stays open, showing what the command left. Nothing else is written to
  // the pane.
  TmuxPane(int columns, int rows, const std::string& command);
  // Stops the server and removes the private directory.
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // False when the server could not be started.
  bool started() const { return started_; }

  // A private directory for the test's files, removed with the pane.
  const std::string& directory() const { return directory_; }

  // Waits up to `timeout_ms` for the pane title to become `title`; every
  // byte written before the title has then been taken in by tmux. Returns
  // false on a timeout.
  bool wait_for_title(const std::string& title, int timeout_ms = 30000);

  // Waits for the command to end; returns its exit status, or -1 on a
  // timeout.
  int wait_for_exit(int timeout_ms = 30000);

  // The pane's cells, `rows` lists of `columns` cells.
  std::vector<std::vector<PaneCell>> capture();

  // Where tmux's cursor stands in the pane now, and whether it is shown.
  PaneCursor cursor();

  // Types `text` into the pane, then Enter, as a user at its keyboard would.
  void type_line(const std::string& text);

  // Presses one key given in tmux's names: "C-z", "C-s", "C-\\", "Enter".
  void press(const std::string& key);

  // Makes the pane `columns` x `rows`, as a user resizing the window would.
  void resize(int columns, int rows);

  // Calls `condition` every 50 ms until it is true or `timeout_ms` passed;
  // returns its last answer.
  template <typename Condition>
  static bool wait_until(Condition condition, int timeout_ms = 30000) {
    for (int waited = 0;; waited += 50) {
      if (condition()) return true;
      if (waited >= timeout_ms) return false;
      sleep_ms(50);
    }
  }

  // Sleeps the calling thread for `milliseconds`.
  static void sleep_ms(int milliseconds);

  // The text of `length` cells of `row` from `column`, glyphs joined.
  static std::string text(const std::vector<std::vector<PaneCell>>& cells,
                          int row, int column, int length);

  // `text` quoted for sh.
  static std::string quote(const std::string& text);

 private:
  // Runs tmux on this pane's server with `arguments`; returns its output.
  std::string tmux(const std::vector<std::string>& arguments,
                   int* status = nullptr);

  std::string directory_;
  std::string socket_;
  int columns_;
  int rows_;
  bool started_ = false;
};

// The bytes of the file at `path`; empty when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_TMUX_PANE_FOR_TEST_H_
