// Glyphs spelled for a terminal without UTF-8.
#include "screen/glyph_set.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tirmo::screen {
namespace {

// Spells `bytes` one after another, as a row of cells is drawn.
std::string spell(const GlyphSet& set, const std::vector<uint8_t>& bytes) {
  std::string out;
  bool alternate = false;
  for (uint8_t byte : bytes) set.append(byte, &alternate, &out);
  set.append_normal(&alternate, &out);
  return out;
}

TEST(GlyphSetTest, FramePiecesUseTheLineDrawingSetAndTheRestAscii) {
  // A terminal whose line-drawing letters are its own bytes, but which has
  // no vertical line.
  const GlyphSet set = GlyphSet::line_drawing("<", ">", "llqqkkmmjj");
  const struct {
    std::vector<uint8_t> bytes;
    std::string spelled;
  } cases[] = {
      {{201, 205, 205, 187}, "<lqqk>"},  // one switch for a run of pieces
      {{'A', 200, 'b'}, "A<m>b"},
      {{186, 196}, "|<q>"},        // no vertical line: its ASCII look-alike
      {{130, 0, 1, 255}, "? ? "},  // accented letter, NUL, smiley, no-break
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spell(set, c.bytes), c.spelled);
  }
  EXPECT_EQ(set.plain_size(201), -1);
  EXPECT_EQ(set.plain_size(186), 1);
  EXPECT_EQ(set.plain_size('x'), 1);
}

TEST(GlyphSetTest, WithoutALineDrawingSetEverythingIsAscii) {
  const GlyphSet set = GlyphSet::line_drawing("", "", "");
  EXPECT_EQ(spell(set, {201, 205, 187, 186, 200, 188}), "+=+|++");
}

TEST(GlyphSetTest, Utf8SpellsEveryGlyphExactly) {
  const GlyphSet set;
  EXPECT_EQ(spell(set, {201, 205, 187, 'a', 1}), "╔═╗a☺");
  EXPECT_EQ(set.plain_size(201), 3);
}

// The strings of a real terminfo entry go out as tputs spells them: the
// padding that vt220's and wsvt25's carry ("\E(0$<2>") is never drawn as
// text.
TEST(GlyphSetTest, TerminfoStringsAreSentWithoutTheirPaddingMarks) {
  const char* const saved = std::getenv("LC_ALL");
  const std::string saved_value = saved ? saved : "";
  setenv("LC_ALL", "C", 1);
  const struct {
    const char* term;
    std::string spelled;
  } cases[] = {
      {"vt220", "\x1b)0\x1b(0lqk\x1b(B"},
      {"wsvt25", "\x1b)0\x1b(0lqk\x1b(B"},
      {"vt100", "\x1b(B\x1b)0\x0elqk\x0f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    const GlyphSet set = GlyphSet::for_terminal(c.term, STDERR_FILENO);
    EXPECT_FALSE(set.utf8());
    EXPECT_EQ(spell(set, {201, 205, 187}), c.spelled);
  }
  if (saved) {
    setenv("LC_ALL", saved_value.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

}  // namespace
}  // namespace tirmo::screen
