#include "screen/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tirmo::screen {
namespace {

// Decodes one UTF-8 sequence that must fill all of `bytes`; returns
// 0xFFFFFFFF when it is not exactly one well-formed code point.
char32_t decode_single(const std::string& bytes) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  if (bytes.size() == 1 && byte(0) < 0x80) return byte(0);
  if (bytes.size() == 2 && (byte(0) & 0xE0) == 0xC0 &&
      (byte(1) & 0xC0) == 0x80) {
    return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
  }
  if (bytes.size() == 3 && (byte(0) & 0xF0) == 0xE0 &&
      (byte(1) & 0xC0) == 0x80 && (byte(2) & 0xC0) == 0x80) {
    return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
  }
  return 0xFFFFFFFF;
}

TEST(Cp437Test, EveryByteIsOnePrintableGlyph) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    std::string utf8;
    append_cp437_glyph(static_cast<uint8_t>(b), &utf8);
    const char32_t code = decode_single(utf8);
    EXPECT_EQ(code, cp437_code_point(static_cast<uint8_t>(b))) << b;
    EXPECT_EQ(static_cast<int>(utf8.size()),
              cp437_glyph_size(static_cast<uint8_t>(b)))
        << b;
    // Never a C0 or C1 control code, never DEL.
    EXPECT_GE(code, 0x20u) << b;
    EXPECT_NE(code, 0x7Fu) << b;
    EXPECT_FALSE(code >= 0x80 && code < 0xA0) << b;
    if (b != 0) seen.insert(code);
  }
  // Byte 0 shows as the blank; every other byte has a glyph of its own.
  EXPECT_EQ(seen.size(), 255u);
}

TEST(Cp437Test, KnownGlyphs) {
  const struct {
    uint8_t byte;
    const char* utf8;
  } cases[] = {
      {0, " "},   {1, "☺"},   {10, "◙"},  {13, "♪"},  {27, "←"},
      {'A', "A"}, {'~', "~"}, {127, "⌂"}, {128, "Ç"}, {176, "░"},
      {186, "║"}, {187, "╗"}, {188, "╝"}, {200, "╚"}, {201, "╔"},
      {205, "═"}, {219, "█"}, {225, "ß"}, {254, "■"}, {255, "\u00A0"},
  };
  for (const auto& c : cases) {
    std::string utf8;
    append_cp437_glyph(c.byte, &utf8);
    EXPECT_EQ(utf8, c.utf8) << int{c.byte};
  }
}

}  // namespace
}  // namespace tirmo::screen
