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

// The process's locale set to `locale` (LC_ALL) while it lives.
class LocaleSet {
 public:
  explicit LocaleSet(const char* locale) {
    const char* saved = std::getenv("LC_ALL");
    had_ = saved != nullptr;
    if (had_) saved_ = saved;
    setenv("LC_ALL", locale, 1);
  }
  ~LocaleSet() {
    if (had_) {
      setenv("LC_ALL", saved_.c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }

 private:
  bool had_;
  std::string saved_;
};

// The strings of a real terminfo entry go out as tputs spells them: the
// padding that vt220's and wsvt25's carry ("\E(0$<2>") is never drawn as
// text.
TEST(GlyphSetTest, TerminfoStringsAreSentWithoutTheirPaddingMarks) {
  const LocaleSet c_locale("C");
  const stop::Stop stop;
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
    const GlyphSet set =
        GlyphSet::for_terminal(read_terminal_type(c.term, STDERR_FILENO, stop));
    EXPECT_FALSE(set.utf8());
    EXPECT_EQ(spell(set, {201, 205, 187}), c.spelled);
  }
}

// A terminal whose type is not known gets the frame in ASCII outside UTF-8,
// and UTF-8 is UTF-8 whatever the terminal.
TEST(GlyphSetTest, UnknownTerminalsGetAsciiOutsideUtf8) {
  {
    const LocaleSet c_locale("C");
    EXPECT_EQ(spell(GlyphSet::for_terminal(TerminalType{}), {201, 205, 187}),
              "+=+");
  }
  const LocaleSet utf8_locale("C.UTF-8");
  EXPECT_TRUE(GlyphSet::for_terminal(TerminalType{}).utf8());
}

}  // namespace
}  // namespace tirmo::screen
