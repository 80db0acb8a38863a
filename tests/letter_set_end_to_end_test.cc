// The letter sets through the real binary on real files, with no terminal:
// names in each set, the option's forms and errors, where a record of
// UTF-8 text ends, and the console fed through a pipe.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "letters/letter_set.h"
#include "tests/tirmo_process_for_test.h"

namespace tirmo::tests {
namespace {

class LetterSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (tirmo.empty()) GTEST_SKIP() << "TIRMO_BINARY is not set";
    ASSERT_FALSE(dir.root().empty());
  }

  // Runs the binary with `args` in the directory, `typed` on its standard
  // input, after removing `output` (empty: nothing).
  Outcome run(const std::vector<std::string>& args,
              const std::string& output = "", const std::string& typed = "") {
    if (!output.empty()) std::remove(dir.path(output).c_str());
    return run_tirmo(tirmo, Launch{args, dir.root().string()}, typed);
  }

  const std::string tirmo = tirmo_binary();
  TemporaryDirectory dir{"tirmo-letters"};
};

// The option's two forms, with the set's name, before FILE.
std::vector<std::vector<std::string>> option_forms(const std::string& set,
                                                   const std::string& file) {
  return {{"--letters=" + set, file}, {"--letters", set, file}};
}

TEST_F(LetterSetTest, NamesInEachSet) {
  using namespace std::string_literals;
  const struct {
    const char* set;  // "": no option
    std::string before;
    std::string after;
  } cases[] = {
      // Without the option, and in ascii, only A to Z are capitals.
      {"", "GONZ\u00C1LEZ M\u00DCLLER \u00C9MILE ZOLA",
       "Gonz\u00C1Lez M\u00DCLler \u00C9Mile Zola"},
      {"ascii", "GONZ\u00C1LEZ M\u00DCLLER \u00C9MILE ZOLA",
       "Gonz\u00C1Lez M\u00DCLler \u00C9Mile Zola"},
      {"utf-8", "GONZ\u00C1LEZ M\u00DCLLER \u00C9MILE ZOLA",
       "Gonz\u00E1lez M\u00FCller \u00C9mile Zola"},
      {"utf-8", "\u03A3\u03A9\u039A\u03A1\u0391\u03A4\u0397\u03A3",
       "\u03A3\u03C9\u03BA\u03C1\u03B1\u03C4\u03B7\u03C2"},
      {"utf-8", "\u0414\u041C\u0418\u0422\u0420\u0418\u0419",
       "\u0414\u043C\u0438\u0442\u0440\u0438\u0439"},
      {"utf-8", "JOHN MCDONALD III, NEW YORK, NY 10001",
       "John McDonald III, New York, NY 10001"},
      // A capital whose small letter is longer, a control byte after it
      // (escaped), and trailing blanks (dropped).
      {"utf-8", "\u023A\u023A\f  ", "\u023A\u2C65\0\f"s},
      {"utf-8", "\u00C9MILE   ", "\u00C9mile"},
      // The PC code page: Ü is 9A, ü 81, É 90.
      {"cp437", "M\x9ALLER \x90MILE ZOLA", "M\x81ller \x90mile Zola"},
      // Windows' Western code page: Á C1, á E1, Ü DC, ü FC, É C9.
      {"cp1252", "GONZ\xC1LEZ M\xDCLLER \xC9MILE ZOLA",
       "Gonz\xE1lez M\xFCller \xC9mile Zola"},
  };
  for (const auto& c : cases) {
    for (const std::string eol : {"\r\n", "\n"}) {
      dir.put("N.TXT", c.before + eol + "PO BOX 12" + eol);
      const std::string expected = c.after + eol + "PO Box 12" + eol;
      std::vector<std::vector<std::string>> forms = {{"N.TXT"}};
      if (*c.set != '\0') forms = option_forms(c.set, "N.TXT");
      for (const std::vector<std::string>& args : forms) {
        SCOPED_TRACE(shown_words(args) + " " + shown_words({c.before}));
        const Outcome o = run(args, "N.TIR");
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "");
        EXPECT_TRUE(dir.get("N.TIR") == expected)
            << shown_words({dir.get("N.TIR")});
      }
    }
  }
}

// A set that is none of the four, or no set at all, ends with the message
// and status 1 before anything is opened: no output, and the input as it
// was, whether or not it is there.
TEST_F(LetterSetTest, NoSuchSetEndsWithTheMessageAndStatusOne) {
  const std::string input = "JOHN SMITH\r\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--letters=klingon", "N.TXT"},
       letters::unknown_letter_set_message("klingon")},
      {{"--letters", "klingon", "N.TXT"},
       letters::unknown_letter_set_message("klingon")},
      {{"--letters=UTF-8", "N.TXT"},
       letters::unknown_letter_set_message("UTF-8")},
      {{"--letters=", "N.TXT"}, letters::unknown_letter_set_message("")},
      {{"--letters=utf-8", "--letters=latin1", "N.TXT"},
       letters::unknown_letter_set_message("latin1")},
      {{"--letters=klingon", "MISSING.TXT"},
       letters::unknown_letter_set_message("klingon")},
      {{"--letters"}, letters::missing_letter_set_message()},
      {{"--letters", "N.TXT"}, letters::unknown_letter_set_message("N.TXT")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(shown_words(c.args));
    dir.put("N.TXT", input);
    const Outcome o = run(c.args);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"N.TXT"});
    EXPECT_EQ(dir.get("N.TXT"), input);
  }
}

// A set without a file is a missing argument: the usage, status 0, nothing
// created, as with no argument at all. After FILE the option is part of
// the argument, as any further word is, and the run converts FILE as
// without it.
TEST_F(LetterSetTest, TheOptionWithoutAFileOrAfterIt) {
  dir.put("N.TXT", "\u00C9MILE\r\n");
  const Outcome none = run({});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.err.substr(0, std::string(HEADLESS_USAGE_LINES).size()),
            HEADLESS_USAGE_LINES);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--letters=utf-8"},
        std::vector<std::string>{"--letters", "utf-8"}}) {
    const Outcome o = run(args);
    EXPECT_EQ(o.status, 0) << shown_words(args);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, none.err);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"N.TXT"});
  }
  const Outcome o = run({"N.TXT", "--letters=utf-8"}, "N.TIR");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(dir.get("N.TIR"), "\u00C9Mile\r\n");
  EXPECT_NE(o.err.find("--letters=utf-8: further words ignored"),
            std::string::npos)
      << o.err;
}

// UTF-8 capitals of two, three and four bytes, and their small letters.
struct Capital {
  std::string capital;
  std::string small;
};
const Capital CAPITALS[] = {
    {"\u00C9", "\u00E9"},          // É é
    {"\u1E00", "\u1E01"},          // Ḁ ḁ
    {"\U00010400", "\U00010428"},  // Deseret long I
};

// A line of small letters with a capital whose bytes end at 500 or go on
// past it, by each of its bytes: in utf-8 the record ends before a capital
// that would be cut, which begins the next record. Read from the disk and
// from the console fed through a pipe alike.
TEST_F(LetterSetTest, RecordsOfUtf8TextEndBetweenCharacters) {
  for (const Capital& c : CAPITALS) {
    const size_t n = c.capital.size();
    // The capital's first byte at 501 - n (it ends at 500) up to 500.
    for (size_t position = 501 - n; position <= 500; ++position) {
      SCOPED_TRACE(std::to_string(n) + " bytes at " + std::to_string(position));
      const std::string before(position - 1, 'a');
      const std::string line = before + c.capital + "BC";
      const bool cut = position + n - 1 > 500;
      // The capital begins a run in either record; the B and C after it
      // are lowered with it, or begin the second record.
      const std::string converted = cut ? before + "\r\n" + c.capital + "bc\r\n"
                                        : before + c.capital + "\r\nBc\r\n";
      const std::string bytes = line + "\r\nNEXT\r\n";
      dir.put("E.TXT", bytes);
      Outcome o = run({"--letters=utf-8", "E.TXT"}, "E.TIR");
      EXPECT_EQ(o.status, 0);
      EXPECT_TRUE(dir.get("E.TIR") == converted + "Next\r\n")
          << shown_words({dir.get("E.TIR")});
      o = run({"--letters=utf-8", "CON"}, "CON.TIR", bytes);
      EXPECT_EQ(o.status, 0);
      EXPECT_TRUE(dir.get("CON.TIR") == converted + "Next\r\n")
          << shown_words({dir.get("CON.TIR")});
      // Without the option a record is 500 bytes whatever they are.
      o = run({"E.TXT"}, "E.TIR");
      EXPECT_EQ(dir.get("E.TIR").find("\r\n"), 500u);
    }
  }
}

// A file of many slots, its long lines of UTF-8 letters cut into records
// at every place, is converted from the disk as from the console fed
// through a pipe, and every record ends between characters.
TEST_F(LetterSetTest, LongUtf8LinesOnDiskAsThroughAPipe) {
  std::string input;
  for (int i = 0; input.size() < 600 * 1024; ++i) {
    std::string line;
    for (int word = 0; line.size() < 400 + static_cast<size_t>(i % 250);
         ++word) {
      line += CAPITALS[(i + word) % 3].capital + "ORD" +
              CAPITALS[word % 3].capital + " ";
    }
    input += line + (i % 2 ? "\r\n" : "\n");
  }
  dir.put("LONG.TXT", input);
  Outcome o = run({"--letters=utf-8", "LONG.TXT"}, "LONG.TIR");
  ASSERT_EQ(o.status, 0);
  const std::string from_disk = dir.get("LONG.TIR");
  o = run({"--letters=utf-8", "CON"}, "CON.TIR", input);
  ASSERT_EQ(o.status, 0);
  EXPECT_TRUE(dir.get("CON.TIR") == from_disk);
  // Every line written begins with a capital or a small letter, whole.
  size_t start = 0;
  size_t lines = 0;
  while (start < from_disk.size()) {
    const size_t end = from_disk.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    const unsigned char first = static_cast<unsigned char>(from_disk[start]);
    EXPECT_FALSE(first >= 0x80 && first < 0xC0) << "line " << lines;
    start = end + 1;
    ++lines;
  }
  EXPECT_GT(lines, 1000u);
}

// The console fed through a pipe converts in the set as a file does.
TEST_F(LetterSetTest, ConsoleThroughAPipe) {
  const std::string typed =
      "GONZ\u00C1LEZ M\u00DCLLER \u00C9MILE ZOLA\n"
      "\u03A3\u03A9\u039A\u03A1\u0391\u03A4\u0397\u03A3\n"
      "\u0414\u041C\u0418\u0422\u0420\u0418\u0419";
  const Outcome o = run({"--letters", "utf-8", "CON"}, "CON.TIR", typed);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(dir.get("CON.TIR"),
            "Gonz\u00E1lez M\u00FCller \u00C9mile Zola\n"
            "\u03A3\u03C9\u03BA\u03C1\u03B1\u03C4\u03B7\u03C2\n"
            "\u0414\u043C\u0438\u0442\u0440\u0438\u0439\n");
}

}  // namespace
}  // namespace tirmo::tests
