// The 80x25 character-cell screen: a grid model that tests read, and a
// terminal back end that turns each operation's changes into bytes.
#ifndef TIRMO_SCREEN_SCREEN_H_
#define TIRMO_SCREEN_SCREEN_H_

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tirmo::screen {

constexpr int ROWS = 25;
constexpr int COLUMNS = 80;
constexpr int CELLS = ROWS * COLUMNS;

// Light grey on black: what CLEAR-SCREEN gives every cell.
constexpr uint8_t NORMAL_ATTRIBUTE = 0x07;

// What write_screen writes into the cells it names.
enum ScreenFunction : uint8_t {
  WRITE_CHARACTERS = 1,
  WRITE_ATTRIBUTES = 3,
};

// The parameter block of write_screen: three unsigned 16-bit numbers, each
// most significant byte first: length (0 = to the end of the grid), linear
// position of the first cell (1-based), and the 1-based start offset of the
// first byte in the caller's buffer.
struct ScreenParameters {
  uint8_t bytes[6];
};

// Packs length, position and start into a parameter block.
ScreenParameters make_screen_parameters(uint16_t length, uint16_t position,
                                        uint16_t start);

// One character cell: a code page 437 byte and a PC attribute byte
// (background in the high nibble, foreground in the low one).
struct Cell {
  uint8_t character;
  uint8_t attribute;
};

// The screen as the program sees it. Before the first operation every cell
// is unknown to the program (it shows whatever the terminal showed); the
// model starts with blanks in NORMAL_ATTRIBUTE and cursor_known false.
struct Grid {
  Cell cells[CELLS];
  // Row 0..25 and column 0..80; meaningful only when cursor_known is true.
  int cursor_row = 0;
  int cursor_column = 0;
  // False until the first set_cursor: the cursor is then wherever the
  // terminal's cursor was when the program started.
  bool cursor_known = false;
};

// Where the bytes of a drawing screen go. write() is called once per screen
// operation that changes what the terminal shows, with all of that
// operation's bytes; it must not fail the caller.
class TerminalOutput {
 public:
  virtual ~TerminalOutput() = default;
  virtual void write(const char* bytes, size_t length) = 0;
  // True when `fd` refers to the very terminal this output draws on, so that
  // a report written to `fd` lands among the screen's cells. By default an
  // output is no file descriptor's terminal.
  virtual bool same_terminal(int fd) const {
    (void)fd;
    return false;
  }
  // Gives the terminal back as it was found (its echo of typed keys), at
  // the process's exit. By default there is nothing to give back.
  virtual void restore_modes() {}
};

// The four screen operations. A headless screen keeps only the grid; a
// drawing screen also shows every change on its terminal before the
// operation returns.
class Screen {
 public:
  // A headless screen: grid only, nothing is drawn.
  Screen();
  // A screen drawn through `output` on a terminal of `rows` x `columns`
  // cells (0 for either means unknown and counts as 25 or 80). Rows beyond
  // the terminal's are kept in the grid but not shown.
  Screen(std::unique_ptr<TerminalOutput> output, int rows, int columns);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Every cell becomes a blank in NORMAL_ATTRIBUTE; the cursor stays.
  void clear_screen();

  // Writes characters (WRITE_CHARACTERS) or attributes (WRITE_ATTRIBUTES)
  // into the run of cells named by `parameters`, from `buffer` at the start
  // offset. A position outside 1..2000 writes nothing; a run is cut at cell
  // 2000. Other function codes write nothing. The cursor does not move.
  void write_screen(uint8_t function, const ScreenParameters& parameters,
                    const uint8_t* buffer);

  // Places the cursor at place[0] (row) and place[1] (column), both read as
  // unsigned bytes. Returns 0 when placed, 2 when refused (row > 25 or
  // column > 80, so any byte of 128 or more; cursor unchanged). Row 25 puts
  // the cursor out of sight; column 80 shows it at the start of the next
  // row, as the PC display did.
  int set_cursor(const uint8_t place[2]);

  // Stores `character` under the cursor (the cell keeps its attribute) and
  // moves the cursor one column on, to column 0 of the next row past column
  // 79. Nothing scrolls. A cursor in column 80 stands on the first cell of
  // the next row; with the cursor in row 25, or not yet placed, there is no
  // cell under it and nothing happens.
  void write_at_cursor(uint8_t character);

  // The model, for tests and for the panel's headless use.
  const Grid& grid() const;

  // True when nothing is drawn on a terminal.
  bool headless() const;

  // Terminal hygiene for every process exit: shows the terminal's cursor
  // again if this screen hid it (at row 12, column 0, just below the panel,
  // rather than where the last drawing left it) and resets the pen. Cells
  // are left as they are. Does nothing when headless.
  void restore_terminal();

  // Called just before the fatal run-time error report is written to
  // `report_fd`. When that descriptor is this screen's terminal, the pen is
  // reset and, if the cursor is out of sight, the terminal's cursor is put
  // at row 12, column 0 (just below the panel) and shown, so the report is
  // visible and nothing scrolls.
  void prepare_report(int report_fd);

 private:
  struct BackEnd;
  Grid grid_;
  std::unique_ptr<BackEnd> back_end_;
};

// What opening the process's console found.
enum class ConsoleState {
  HEADLESS,    // no controlling terminal, or TERM is "dumb": draw nothing
  DRAWING,     // a terminal of at least 80 columns (or of unknown size)
  TOO_NARROW,  // a terminal of fewer than 80 columns: the run must not start
};

// Opens the controlling terminal (/dev/tty) for drawing, unless TERM is
// "dumb" or no terminal can be opened. On DRAWING, *screen is a drawing
// screen; otherwise it is a headless one. Draws nothing.
ConsoleState open_console(std::unique_ptr<Screen>* screen);

}  // namespace tirmo::screen

#endif  // TIRMO_SCREEN_SCREEN_H_
