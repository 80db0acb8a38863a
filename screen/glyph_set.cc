#include "screen/glyph_set.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

#include "screen/cp437.h"

namespace tirmo::screen {
namespace {

// Each glyph that the VT100 line-drawing set has, as its letter there, and
// the ASCII look-alike for a terminal without that set.
struct LineDrawing {
  char32_t code_point;
  char letter;
  char ascii;
};

constexpr LineDrawing LINE_DRAWING[] = {
    // Single and double lines alike: the set has single ones only.
    {0x2500, 'q', '-'}, {0x2550, 'q', '='}, {0x2502, 'x', '|'},
    {0x2551, 'x', '|'}, {0x250C, 'l', '+'}, {0x2554, 'l', '+'},
    {0x2552, 'l', '+'}, {0x2553, 'l', '+'}, {0x2510, 'k', '+'},
    {0x2557, 'k', '+'}, {0x2555, 'k', '+'}, {0x2556, 'k', '+'},
    {0x2514, 'm', '+'}, {0x255A, 'm', '+'}, {0x2558, 'm', '+'},
    {0x2559, 'm', '+'}, {0x2518, 'j', '+'}, {0x255D, 'j', '+'},
    {0x255B, 'j', '+'}, {0x255C, 'j', '+'}, {0x251C, 't', '+'},
    {0x2560, 't', '+'}, {0x255E, 't', '+'}, {0x255F, 't', '+'},
    {0x2524, 'u', '+'}, {0x2563, 'u', '+'}, {0x2561, 'u', '+'},
    {0x2562, 'u', '+'}, {0x252C, 'w', '+'}, {0x2566, 'w', '+'},
    {0x2564, 'w', '+'}, {0x2565, 'w', '+'}, {0x2534, 'v', '+'},
    {0x2569, 'v', '+'}, {0x2567, 'v', '+'}, {0x2568, 'v', '+'},
    {0x253C, 'n', '+'}, {0x256C, 'n', '+'}, {0x256A, 'n', '+'},
    {0x256B, 'n', '+'}, {0x2591, 'a', '#'}, {0x2592, 'a', '#'},
    {0x2593, 'a', '#'}, {0x2588, '0', '#'}, {0x00B0, 'f', 'o'},
    {0x00B1, 'g', '?'}, {0x2264, 'y', '?'}, {0x2265, 'z', '?'},
    {0x03C0, '{', '?'}, {0x00A3, '}', '?'}, {0x00B7, '~', '.'},
    {0x2219, '~', '.'}, {0x25A0, '~', '#'},
};

// True when the locale the user chose spells text in UTF-8. The process
// itself keeps the "C" locale, so that nothing else it does changes.
bool locale_is_utf8() {
  const char* chosen = std::setlocale(LC_CTYPE, "");
  const bool utf8 =
      chosen != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

const LineDrawing* find_line_drawing(char32_t code_point) {
  for (const LineDrawing& entry : LINE_DRAWING) {
    if (entry.code_point == code_point) return &entry;
  }
  return nullptr;
}

}  // namespace

GlyphSet GlyphSet::line_drawing(const std::string& enter,
                                const std::string& exit,
                                const std::string& pairs) {
  GlyphSet set;
  set.utf8_ = false;
  if (enter.empty() || exit.empty()) return set;
  set.enter_ = enter;
  set.exit_ = exit;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const unsigned char letter = pairs[i];
    if (letter < 128) set.alternate_[letter] = pairs[i + 1];
  }
  return set;
}

GlyphSet GlyphSet::for_terminal(const TerminalType& type) {
  if (locale_is_utf8()) return GlyphSet();
  return line_drawing(type.enter_line_drawing, type.exit_line_drawing,
                      type.line_drawing_pairs);
}

void GlyphSet::append(uint8_t byte, bool* alternate, std::string* out) const {
  if (utf8_) {
    append_cp437_glyph(byte, out);
    return;
  }
  const char32_t code = cp437_code_point(byte);
  if (code >= 0x20 && code < 0x7F) {
    append_normal(alternate, out);
    out->push_back(static_cast<char>(code));
    return;
  }
  const LineDrawing* entry = find_line_drawing(code);
  const char drawn =
      entry ? alternate_[static_cast<unsigned char>(entry->letter)] : 0;
  if (drawn != 0) {
    if (!*alternate) out->append(enter_);
    *alternate = true;
    out->push_back(drawn);
    return;
  }
  append_normal(alternate, out);
  out->push_back(entry ? entry->ascii : code == 0x00A0 ? ' ' : '?');
}

void GlyphSet::append_normal(bool* alternate, std::string* out) const {
  if (*alternate) out->append(exit_);
  *alternate = false;
}

int GlyphSet::plain_size(uint8_t byte) const {
  if (utf8_) return cp437_glyph_size(byte);
  const LineDrawing* entry = find_line_drawing(cp437_code_point(byte));
  if (entry && alternate_[static_cast<unsigned char>(entry->letter)] != 0) {
    return -1;
  }
  return 1;
}

}  // namespace tirmo::screen
