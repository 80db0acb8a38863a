// The stand-in passes of the run's way, and the AVX-512 forms where the
// machine has them, against the portable forms, over pieces with stand-ins
// and real Q and q at the blocks' edges, with none, and all capitals.
#include "convert/stand_in_passes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "cpu/features.h"
#include "letters/byte_letters.h"
#include "letters/letter_class.h"
#include "letters/letter_set.h"

#if defined(__x86_64__)
#include "convert/stand_in_passes_avx512.h"
#endif

namespace tirmo::convert {
namespace {

using letters::ByteLetters;
using letters::LetterClass;
using letters::LetterSet;

// The bytes beyond ASCII of `letters` that are capitals, or that are not.
std::string high_bytes(const ByteLetters& letters, bool capitals) {
  std::string bytes;
  for (int b = letters::FIRST_HIGH_BYTE; b < 256; ++b) {
    const bool capital =
        class_of(letters, static_cast<char>(b)) == LetterClass::CAPITAL;
    if (capital == capitals) bytes += static_cast<char>(b);
  }
  return bytes;
}

struct Piece {
  std::string name;
  std::string bytes;
};

std::vector<Piece> pieces(const ByteLetters& letters) {
  const std::string capitals = high_bytes(letters, true);
  const std::string others = high_bytes(letters, false);
  std::vector<Piece> all;
  all.push_back({"none, with real Q and q",
                 std::string(130, 'a') + "Q q" + others + "QQ"});
  {
    std::string s;
    for (size_t i = 0; i < 3 * 64 + 7; ++i) s += capitals[i % capitals.size()];
    all.push_back({"all capitals", s});
  }
  for (const size_t length : {size_t{1}, size_t{63}, size_t{64}, size_t{65},
                              size_t{128}, size_t{4 * 64 + 1}}) {
    std::string s(length, 'x');
    for (const size_t at : {size_t{0}, size_t{63}, size_t{64}, size_t{127},
                            size_t{128}, length - 1}) {
      if (at < length) s[at] = capitals[at % capitals.size()];
    }
    all.push_back(
        {"capitals at the block edges of " + std::to_string(length), s});
    for (const size_t at : {size_t{1}, size_t{62}, size_t{65}, size_t{126}}) {
      if (at < length) s[at] = at % 2 == 0 ? 'Q' : 'q';
    }
    all.push_back(
        {"and real Q and q beside them, " + std::to_string(length), s});
  }
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    const std::string kinds[] = {capitals, others, "Qq", "abcAB C", " "};
    std::string s;
    const size_t length = 1 + random() % 700;
    while (s.size() < length) {
      const std::string& kind = kinds[random() % 5];
      s += kind[random() % kind.size()];
    }
    all.push_back({"mixed " + std::to_string(i), s});
  }
  return all;
}

struct Form {
  const char* name;
  const StandInPasses& passes;
};

// The forms this machine runs: the run's way's, and the AVX-512 one.
std::vector<Form> forms() {
  std::vector<Form> all = {{"the run's way", stand_in_passes()}};
#if defined(__x86_64__)
  if ((cpu::machine_features() & STAND_IN_PASSES_AVX512) ==
      STAND_IN_PASSES_AVX512) {
    all.push_back({"AVX-512", AVX512_STAND_IN_PASSES});
  }
#endif
  return all;
}

// What a conversion could make of `stand_ins`: each Q and q kept, as Q or
// q, and every other byte kept, left out or doubled, so that the Q and q
// of the output fall at other places in their blocks than in the input.
std::string converted(const std::string& stand_ins, std::mt19937* random) {
  std::string out;
  for (const char b : stand_ins) {
    if (b == 'Q' || b == 'q') {
      out += (*random)() % 2 == 0 ? 'Q' : 'q';
      continue;
    }
    const unsigned what = (*random)() % 4;
    if (what != 0) out += b;
    if (what == 3) out += b;
  }
  return out;
}

// The Q and q among the first `length` bytes of `text`.
size_t stand_in_letters_in(const std::string& text, size_t length) {
  size_t n = 0;
  for (size_t i = 0; i < length; ++i) n += text[i] == 'Q' || text[i] == 'q';
  return n;
}

TEST(StandInPasses, EachFormAsThePortableOne) {
  for (const LetterSet set : {LetterSet::CP437, LetterSet::CP1252}) {
    const ByteLetters& letters = letters::byte_letters(set);
    std::mt19937 random(11);
    for (const Piece& piece : pieces(letters)) {
      const std::string& original = piece.bytes;
      const size_t room = originals_room(original.size());
      std::string expected_copy(original.size(), '#');
      std::string expected_originals(room, '#');
      size_t expected_count = 0;
      const bool any = PORTABLE_STAND_IN_PASSES.copy(
          letters, original.data(), original.size(), expected_copy.data(),
          expected_originals.data(), &expected_count);
      const std::string stand_ins = any ? expected_copy : original;
      if (any) {
        expected_originals.resize(expected_count);
      } else {
        expected_originals.clear();
        for (const char b : original) {
          if (b == 'Q' || b == 'q') expected_originals += b;
        }
      }
      // Records converted from the whole copy and from less of it, all of
      // the output or less of it; last, more Q and q in the output than
      // the originals, past which it is left as it is.
      const size_t less = original.size() * 2 / 3;
      const std::string out_all = converted(stand_ins, &random);
      const std::string out_less =
          converted(stand_ins.substr(0, less), &random);
      struct Case {
        size_t count;
        std::string out;
        size_t put;
      };
      const size_t all_letters = expected_originals.size();
      const size_t less_letters = stand_in_letters_in(stand_ins, less);
      const Case cases[] = {{all_letters, out_all, out_all.size()},
                            {all_letters, out_less, out_less.size()},
                            {all_letters, out_all, out_all.size() / 2},
                            {less_letters, out_all, out_all.size()}};
      for (const Form& form : forms()) {
        SCOPED_TRACE(std::string(form.name) + ", " + piece.name +
                     (set == LetterSet::CP437 ? ", cp437" : ", cp1252"));
        std::string copy(original.size(), '#');
        std::string originals(room, '#');
        size_t count = 0;
        ASSERT_EQ(form.passes.copy(letters, original.data(), original.size(),
                                   copy.data(), originals.data(), &count),
                  any);
        if (any) {
          EXPECT_EQ(copy, expected_copy);
          EXPECT_EQ(originals.substr(0, count), expected_originals);
        }
        for (const Case& c : cases) {
          std::string expected = c.out;
          PORTABLE_STAND_IN_PASSES.give_back(letters, expected_originals.data(),
                                             c.count, expected.data(), c.put,
                                             nullptr, 0);
          // The piece as the next one to ask for: it is only asked for.
          std::string out = c.out;
          form.passes.give_back(letters, expected_originals.data(), c.count,
                                out.data(), c.put, original.data(),
                                original.size());
          EXPECT_EQ(out, expected) << "count " << c.count << ", put " << c.put;
        }
      }
    }
  }
}

// The portable forms against what they mean, written plainly: each
// capital's stand-in, and each given back, lowered where it was.
TEST(StandInPasses, ThePortableFormsKeepTheirOrder) {
  const ByteLetters& letters = letters::byte_letters(LetterSet::CP1252);
  // \xC9 and \xC1 are capitals, \xE9 a small letter.
  const std::string original = "Q\xC9 q\xE9\xC1X";
  std::string copy(original.size(), '#');
  std::string originals(originals_room(original.size()), '#');
  size_t count = 0;
  ASSERT_TRUE(PORTABLE_STAND_IN_PASSES.copy(letters, original.data(),
                                            original.size(), copy.data(),
                                            originals.data(), &count));
  EXPECT_EQ(copy, "QQ q\xE9QX");
  EXPECT_EQ(originals.substr(0, count), "Q\xC9q\xC1");
  // The conversion's output, shorter, with the stand-ins' cases changed.
  std::string out = "qQqq-Q";
  PORTABLE_STAND_IN_PASSES.give_back(letters, originals.data(), count,
                                     out.data(), out.size(), nullptr, 0);
  EXPECT_EQ(out, "q\xC9q\xE1-Q");
}

}  // namespace
}  // namespace tirmo::convert
