// The grid model's rules, checked through a Screen that nothing shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "screen/screen_for_test.h"

namespace tirmo::screen {
namespace {

// An attribute other than the cleared screen's, so that writes show.
constexpr uint8_t WHITE_ON_BLUE = 0x1F;

// 2000 distinct-looking bytes to write from: byte i is 'A' + i % 26.
std::vector<uint8_t> letters() {
  std::vector<uint8_t> bytes(CELLS);
  for (int i = 0; i < CELLS; ++i) bytes[i] = 'A' + i % 26;
  return bytes;
}

// The cells whose character is not a blank, by 0-based index.
std::vector<int> written_cells(const Grid& grid) {
  std::vector<int> cells;
  for (int i = 0; i < CELLS; ++i) {
    if (grid.cell(i).character != ' ') cells.push_back(i);
  }
  return cells;
}

// The grid `screen` holds.
const Grid& grid(const Screen& screen) { return ScreenForTest::grid(screen); }

std::vector<int> range(int first, int count) {
  std::vector<int> cells(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) cells[static_cast<size_t>(i)] = first + i;
  return cells;
}

TEST(ScreenParametersTest, PacksMostSignificantByteFirst) {
  const ScreenParameters p = make_screen_parameters(0x0102, 0x0304, 0x0506);
  EXPECT_EQ(std::vector<uint8_t>(p.bytes, p.bytes + 6),
            (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

struct RunCase {
  const char* name;
  uint16_t length;
  uint16_t position;
  std::vector<int> expected_cells;
};

class WriteRunTest : public testing::TestWithParam<RunCase> {};

TEST_P(WriteRunTest, WritesExactlyTheNamedCells) {
  const RunCase& c = GetParam();
  const std::unique_ptr<Screen> unshown = ScreenForTest::unshown();
  Screen& screen = *unshown;
  const std::vector<uint8_t> source = letters();
  screen.write_screen(WRITE_CHARACTERS,
                      make_screen_parameters(c.length, c.position, 1),
                      source.data());
  EXPECT_EQ(written_cells(grid(screen)), c.expected_cells);
  // The bytes go in order from the start offset, one per cell.
  for (size_t i = 0; i < c.expected_cells.size(); ++i) {
    EXPECT_EQ(grid(screen).cell(c.expected_cells[i]).character, source[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, WriteRunTest,
    testing::Values(
        // Cut at the last cell: row 24, columns 69 to 79, nothing at the top.
        RunCase{"CutAtLastCell", 45, 1990, range(1989, 11)},
        RunCase{"PositionZero", 45, 0, {}},
        RunCase{"PositionPastLastCell", 45, 2001, {}},
        RunCase{"PositionFarPastLastCell", 0, 65535, {}},
        // Row 0 columns 77..79, then row 1 columns 0..41.
        RunCase{"WrapsPastColumn79", 45, 78, range(77, 45)},
        RunCase{"LengthZeroRunsToEnd", 0, 1921, range(1920, 80)},
        RunCase{"LengthZeroFromFirstCell", 0, 1, range(0, 2000)},
        RunCase{"LastCellAlone", 1, 2000, {1999}},
        RunCase{"FirstCellAlone", 1, 1, {0}}),
    [](const testing::TestParamInfo<RunCase>& info) {
      return info.param.name;
    });

TEST(WriteScreenTest, StartOffsetPicksFirstByte) {
  const std::unique_ptr<Screen> unshown = ScreenForTest::unshown();
  Screen& screen = *unshown;
  const uint8_t bytes[] = {'x', 'y', 'A', 'B'};
  screen.write_screen(WRITE_CHARACTERS, make_screen_parameters(2, 81, 3),
                      bytes);
  EXPECT_EQ(grid(screen).cell(80).character, 'A');
  EXPECT_EQ(grid(screen).cell(81).character, 'B');
  EXPECT_EQ(written_cells(grid(screen)), (std::vector<int>{80, 81}));
}

TEST(WriteScreenTest, CharactersKeepAttributesAndAttributesKeepCharacters) {
  const std::unique_ptr<Screen> unshown = ScreenForTest::unshown();
  Screen& screen = *unshown;
  const uint8_t attributes[3] = {WHITE_ON_BLUE, WHITE_ON_BLUE, WHITE_ON_BLUE};
  const uint8_t text[3] = {'a', 'b', 'c'};
  const uint8_t red[3] = {0x4E, 0x4E, 0x4E};
  screen.write_screen(WRITE_ATTRIBUTES, make_screen_parameters(3, 11, 1),
                      attributes);
  screen.write_screen(WRITE_CHARACTERS, make_screen_parameters(3, 11, 1), text);
  for (int i = 10; i < 13; ++i) {
    EXPECT_EQ(grid(screen).cell(i).attribute, WHITE_ON_BLUE);
  }
  screen.write_screen(WRITE_ATTRIBUTES, make_screen_parameters(2, 12, 1), red);
  EXPECT_EQ(grid(screen).cell(10).attribute, WHITE_ON_BLUE);
  EXPECT_EQ(grid(screen).cell(11).attribute, 0x4E);
  EXPECT_EQ(grid(screen).cell(12).attribute, 0x4E);
  EXPECT_EQ(std::string(1, grid(screen).cell(10).character) +
                static_cast<char>(grid(screen).cell(11).character) +
                static_cast<char>(grid(screen).cell(12).character),
            "abc");
}

TEST(WriteScreenTest, OtherFunctionCodesWriteNothing) {
  for (uint8_t function : {0, 2, 4, 255}) {
    const std::unique_ptr<Screen> unshown = ScreenForTest::unshown();
    Screen& screen = *unshown;
    const std::vector<uint8_t> source = letters();
    screen.write_screen(function, make_screen_parameters(10, 1, 1),
                        source.data());
    EXPECT_EQ(written_cells(grid(screen)), std::vector<int>{})
        << "function " << int{function};
    EXPECT_EQ(grid(screen).cell(0).attribute, NORMAL_ATTRIBUTE);
  }
}

TEST(WriteScreenTest, LineFeedAndCarriageReturnAreGlyphsInTheirOwnCells) {
  const std::unique_ptr<Screen> unshown = ScreenForTest::unshown();
  Screen& screen = *unshown;
  const uint8_t bytes[] = {'a', 10, 'b', 13, 'c'};
  screen.write_screen(WRITE_CHARACTERS, make_screen_parameters(5, 81, 1),
                      bytes);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(grid(screen).cell(80 + i).character, bytes[i]);
  }
  EXPECT_EQ(grid(screen).cell(160).character, ' ');
}

TEST(ClearScreenTest, BlanksEveryCellAndKeepsCursor) {
  for (uint8_t row : {uint8_t{3}, uint8_t{25}}) {
    const std::unique_ptr<Screen> unshown = ScreenForTest::unshown();
    Screen& screen = *unshown;
    const std::vector<uint8_t> source = letters();
    const std::vector<uint8_t> attributes(CELLS, WHITE_ON_BLUE);
    screen.write_screen(WRITE_CHARACTERS, make_screen_parameters(0, 1, 1),
                        source.data());
    screen.write_screen(WRITE_ATTRIBUTES, make_screen_parameters(0, 1, 1),
                        attributes.data());
    const uint8_t place[2] = {row, 7};
    ASSERT_EQ(screen.set_cursor(place), 0);
    screen.clear_screen();
    for (int i = 0; i < CELLS; ++i) {
      ASSERT_EQ(grid(screen).cell(i).character, ' ') << i;
      ASSERT_EQ(grid(screen).cell(i).attribute, NORMAL_ATTRIBUTE) << i;
    }
    EXPECT_EQ(grid(screen).cursor_row, row);
    EXPECT_EQ(grid(screen).cursor_column, 7);
  }
}

TEST(CursorTest, StartsUnknownAndWritesDoNotMoveIt) {
  const std::unique_ptr<Screen> unshown = ScreenForTest::unshown();
  Screen& screen = *unshown;
  EXPECT_FALSE(grid(screen).cursor_known);
  const std::vector<uint8_t> source = letters();
  screen.write_screen(WRITE_CHARACTERS, make_screen_parameters(0, 1, 1),
                      source.data());
  screen.clear_screen();
  EXPECT_FALSE(grid(screen).cursor_known);
}

struct SetCursorCase {
  uint8_t row;
  uint8_t column;
  int result;
};

class SetCursorTest : public testing::TestWithParam<SetCursorCase> {};

TEST_P(SetCursorTest, PlacesOrRefuses) {
  const SetCursorCase& c = GetParam();
  const std::unique_ptr<Screen> unshown = ScreenForTest::unshown();
  Screen& screen = *unshown;
  const uint8_t start[2] = {16, 79};
  ASSERT_EQ(screen.set_cursor(start), 0);
  const uint8_t place[2] = {c.row, c.column};
  EXPECT_EQ(screen.set_cursor(place), c.result);
  const bool placed = c.result == 0;
  EXPECT_EQ(grid(screen).cursor_row, placed ? c.row : 16);
  EXPECT_EQ(grid(screen).cursor_column, placed ? c.column : 79);
}

INSTANTIATE_TEST_SUITE_P(
    Places, SetCursorTest,
    testing::Values(SetCursorCase{0, 0, 0}, SetCursorCase{25, 0, 0},
                    SetCursorCase{25, 80, 0}, SetCursorCase{24, 80, 0},
                    SetCursorCase{26, 0, 2}, SetCursorCase{0, 81, 2},
                    SetCursorCase{128, 0, 2}, SetCursorCase{0, 128, 2},
                    SetCursorCase{255, 255, 2}));

struct WriteAtCursorCase {
  uint8_t row;
  uint8_t column;
  int written_cell;  // -1: nothing stored
  int row_after;
  int column_after;
};

class WriteAtCursorTest : public testing::TestWithParam<WriteAtCursorCase> {};

TEST_P(WriteAtCursorTest, StoresAndAdvances) {
  const WriteAtCursorCase& c = GetParam();
  const std::unique_ptr<Screen> unshown = ScreenForTest::unshown();
  Screen& screen = *unshown;
  const std::vector<uint8_t> attributes(CELLS, WHITE_ON_BLUE);
  screen.write_screen(WRITE_ATTRIBUTES, make_screen_parameters(0, 1, 1),
                      attributes.data());
  const uint8_t place[2] = {c.row, c.column};
  ASSERT_EQ(screen.set_cursor(place), 0);
  screen.write_at_cursor('*');
  const std::vector<int> expected = c.written_cell < 0
                                        ? std::vector<int>{}
                                        : std::vector<int>{c.written_cell};
  EXPECT_EQ(written_cells(grid(screen)), expected);
  if (c.written_cell >= 0) {
    EXPECT_EQ(grid(screen).cell(c.written_cell).attribute, WHITE_ON_BLUE);
  }
  EXPECT_EQ(grid(screen).cursor_row, c.row_after);
  EXPECT_EQ(grid(screen).cursor_column, c.column_after);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, WriteAtCursorTest,
    testing::Values(WriteAtCursorCase{3, 5, 245, 3, 6},
                    WriteAtCursorCase{10, 79, 879, 11, 0},
                    // Bottom-right cell: the cursor leaves the grid, nothing
                    // scrolls.
                    WriteAtCursorCase{24, 79, 1999, 25, 0},
                    // Column 80 stands for the first cell of the next row.
                    WriteAtCursorCase{3, 80, 320, 4, 1},
                    // Out of sight there is no cell: nothing happens.
                    WriteAtCursorCase{24, 80, -1, 24, 80},
                    WriteAtCursorCase{25, 0, -1, 25, 0},
                    WriteAtCursorCase{25, 80, -1, 25, 80}));

TEST(WriteAtCursorTest, BeforeCursorIsPlacedStoresNothing) {
  const std::unique_ptr<Screen> unshown = ScreenForTest::unshown();
  Screen& screen = *unshown;
  screen.write_at_cursor('*');
  EXPECT_EQ(written_cells(grid(screen)), std::vector<int>{});
  EXPECT_FALSE(grid(screen).cursor_known);
}

}  // namespace
}  // namespace tirmo::screen
