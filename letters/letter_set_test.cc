#include "letters/letter_set.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tirmo::letters {
namespace {

TEST(LetterSet, NamesParseToTheirSetsAndBack) {
  const struct {
    const char* name;
    LetterSet set;
  } cases[] = {
      {"ascii", LetterSet::ASCII},
      {"cp437", LetterSet::CP437},
      {"cp1252", LetterSet::CP1252},
      {"utf-8", LetterSet::UTF_8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_letter_set(c.name), std::optional<LetterSet>(c.set))
        << c.name;
    EXPECT_STREQ(letter_set_name(c.set), c.name);
  }
  EXPECT_EQ(DEFAULT_LETTER_SET, LetterSet::ASCII);
}

TEST(LetterSet, OtherNamesAreNoSet) {
  for (const char* name : {"", "ASCII", "UTF-8", "utf8", "cp-437", "latin1",
                           "utf-8 ", " ascii", "cp12520", "iso-8859-1"}) {
    EXPECT_EQ(parse_letter_set(name), std::nullopt) << name;
  }
  EXPECT_EQ(parse_letter_set(std::string("ascii\0", 6)), std::nullopt);
}

TEST(LetterSet, MessageNamesTheGivenNameAndTheFourSets) {
  EXPECT_EQ(unknown_letter_set_message("latin1"),
            "tirmo: latin1: not a letter set; --letters takes ascii, cp437, "
            "cp1252 or utf-8\n");
  EXPECT_EQ(unknown_letter_set_message(""),
            "tirmo: : not a letter set; --letters takes ascii, cp437, cp1252 "
            "or utf-8\n");
  // Bytes a terminal would act on are shown as "?", a long name cut short.
  EXPECT_EQ(unknown_letter_set_message("\x1b[2J\xc3\xbc"),
            "tirmo: ?[2J??: not a letter set; --letters takes ascii, cp437, "
            "cp1252 or utf-8\n");
  EXPECT_EQ(unknown_letter_set_message(std::string(50, 'x')),
            "tirmo: " + std::string(40, 'x') +
                "...: not a letter set; --letters takes ascii, cp437, cp1252 "
                "or utf-8\n");
}

}  // namespace
}  // namespace tirmo::letters
