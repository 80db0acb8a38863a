// The conversion against the rules taken literally, position by position,
// on many random records: the fast paths must never differ from them.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "convert/plain_rules_for_test.h"
#include "convert/proper_case.h"
#include "convert/proper_case_for_test.h"
#include "cpu/way.h"
#include "format/line_end.h"
#include "format/record_format.h"

namespace tirmo::convert {
namespace {

// Records made of the letters the exceptions turn on, other capitals,
// small letters, blanks and bytes above 127, placed anywhere from the
// start to position 500.
std::string random_record(std::mt19937& random) {
  static const char ALPHABET[] = "IIIIMMMCCCNYPOARZaxc 1 ,\x80\xC9\xFF";
  std::string record(format::RECORD_LENGTH, ' ');
  std::uniform_int_distribution<int> length(1, format::RECORD_LENGTH);
  std::uniform_int_distribution<int> pick(0, sizeof ALPHABET - 2);
  int n = length(random);
  int start = random() % 3 == 0 ? format::RECORD_LENGTH - n : 0;
  for (int i = start; i < start + n; ++i) record[i] = ALPHABET[pick(random)];
  return record;
}

int last_nonblank(const std::string& record) {
  int k = format::RECORD_LENGTH;
  while (k > 1 && record[k - 1] == ' ') --k;
  return k;
}

// Both entry points of the conversion leave `record` as the rules do.
void expect_the_rules(const std::string& record) {
  int k = last_nonblank(record);
  std::string expected = record;
  convert_by_the_rules(expected.data(), k);
  std::string fast = record;
  convert_record(fast.data(), k);
  ASSERT_EQ(fast, expected) << "input: " << record.substr(0, k);
  std::string whole = record;
  convert_record(whole.data());
  ASSERT_EQ(whole, expected) << "input: " << record.substr(0, k);
}

TEST(ProperCaseEquivalenceTest, RandomRecordsFollowTheRules) {
  std::mt19937 random(7);
  for (int i = 0; i < 100000; ++i) {
    ASSERT_NO_FATAL_FAILURE(expect_the_rules(random_record(random)));
  }
}

TEST(ProperCaseEquivalenceTest, RunsAcrossEveryChunkEdge) {
  // Every word the rules treat specially, at every position of the record.
  const char* const words[] = {"III",      "IIII", "IIIIIII", "MC",   "MCMC",
                               "MCDONALD", "NY",   "NYC",     "II",   "IV",
                               "AB",       "ILL",  "MAC",     "MICC", "XIIII"};
  for (const char* word : words) {
    std::string w = word;
    for (int at = 0; at + static_cast<int>(w.size()) <= format::RECORD_LENGTH;
         ++at) {
      std::string record(format::RECORD_LENGTH, ' ');
      record.replace(at, w.size(), w);
      if (at >= 2) record.replace(0, 2, "QQ");
      int k = last_nonblank(record);
      std::string expected = record;
      convert_by_the_rules(expected.data(), k);
      std::string fast = record;
      convert_record(fast.data(), k);
      ASSERT_EQ(fast, expected) << word << " at " << at;
    }
  }
}

TEST(ProperCaseEquivalenceTest, ExceptionChainsAcrossStrideEdges) {
  // Exceptions that begin new runs after themselves, capitals kept by
  // them, and two-capital runs, placed across every 64-byte edge and in
  // the record's last positions.
  const char* const words[] = {
      "MCMCMCMC",  "IIIMC", "MCIII",  "IIIIIIIIIIIIIII",
      "MCNY",      "IIINY", "MCMCNY", "IIIIIINY",
      "MCIIIMCII", "MCC",   "IIIIV",  "MCIV",
      "IIIMCIIIA", "NYNY",  "MMC"};
  for (const char* word : words) {
    std::string w = word;
    for (int at = 40; at + static_cast<int>(w.size()) <= format::RECORD_LENGTH;
         ++at) {
      if (at % 64 > 8 && at % 64 < 48 && at < 440) continue;
      for (const char* before : {"", " ", "Q", "a"}) {
        std::string record(format::RECORD_LENGTH, ' ');
        record.replace(at, w.size(), w);
        if (*before != '\0') record[at - 1] = *before;
        int k = last_nonblank(record);
        std::string expected = record;
        convert_by_the_rules(expected.data(), k);
        std::string fast = record;
        convert_record(fast.data(), k);
        ASSERT_EQ(fast, expected)
            << word << " at " << at << " after '" << before << "'";
      }
    }
  }
}

// Records with long runs of the letters the exceptions turn on, so that
// runs and chains of exceptions cross the 64-byte edges.
std::string dense_record(std::mt19937& random) {
  static const char ALPHABET[] = "IIIIIIMMMMCCCCNYPOVXAB a";
  std::string record(format::RECORD_LENGTH, ' ');
  std::uniform_int_distribution<int> pick(0, sizeof ALPHABET - 2);
  std::uniform_int_distribution<int> length(1, format::RECORD_LENGTH);
  const int n = length(random);
  for (int i = 0; i < n; ++i) record[i] = ALPHABET[pick(random)];
  return record;
}

TEST(ProperCaseEquivalenceTest, DenseCapitalsFollowTheRules) {
  std::mt19937 random(11);
  for (int i = 0; i < 50000; ++i) {
    ASSERT_NO_FATAL_FAILURE(expect_the_rules(dense_record(random)));
  }
}

TEST(ProperCaseEquivalenceTest, LinesInBulkAreConvertedAsRecords) {
  // Records of up to 497 bytes laid one after another with line ends (or a
  // lone blank or digit) between them; the text ends anywhere, also right
  // inside a run.
  std::mt19937 random(5);
  std::uniform_int_distribution<int> length(0, format::RECORD_LENGTH - 3);
  std::uniform_int_distribution<int> count(1, 12);
  const char* const separators[] = {"\r\n", "\n", " ", "7", "\x1A"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    std::string expected;
    const int records = count(random);
    for (int r = 0; r < records; ++r) {
      std::string record =
          random() % 2 ? random_record(random) : dense_record(random);
      record.resize(random() % 4 == 0 ? length(random) : random() % 80);
      std::string as_record = record;
      as_record.resize(format::RECORD_LENGTH, ' ');
      convert_by_the_rules(as_record.data(), format::RECORD_LENGTH);
      const char* separator = separators[random() % 5];
      text += record + separator;
      expected += as_record.substr(0, record.size()) + separator;
    }
    const size_t cut = random() % (text.size() + 1);
    // The text ends at `cut`: the rest of the last record is not seen.
    std::string shown = text.substr(0, cut);
    std::string want = expected.substr(0, cut);
    const size_t last_start = shown.find_last_of("\r\n 7\x1A");
    const size_t tail_from =
        last_start == std::string::npos ? 0 : last_start + 1;
    std::string tail = shown.substr(tail_from);
    tail.resize(format::RECORD_LENGTH, ' ');
    convert_by_the_rules(tail.data(), format::RECORD_LENGTH);
    want.replace(tail_from, std::string::npos, tail.substr(0, cut - tail_from));
    std::string bulk = shown;
    convert_lines(bulk.data(), bulk.size());
    ASSERT_EQ(bulk, want) << "round " << round;
    // Converted into an output of its own, exactly as long, the text kept.
    const std::string kept = shown;
    std::unique_ptr<char[]> output(new char[shown.size()]);
    convert_lines_into(shown.data(), shown.size(), output.get());
    ASSERT_EQ(std::string(output.get(), shown.size()), want)
        << "round " << round;
    ASSERT_EQ(shown, kept) << "round " << round;
  }
}

// The clean lines of `text` read from their definition one line at a time,
// each converted by the rules as the record of its data bytes.
CleanLines clean_lines_by_the_rules(const std::string& text,
                                    format::LineEnd kind,
                                    std::string* converted) {
  CleanLines clean{0, 0};
  converted->clear();
  while (true) {
    const size_t lf = text.find('\n', clean.length);
    if (lf == std::string::npos) return clean;
    std::string data = text.substr(clean.length, lf - clean.length);
    std::string end = "\n";
    if (kind == format::LineEnd::CR_LF) {
      if (data.empty() || data.back() != '\r') return clean;
      data.pop_back();
      end = "\r\n";
    }
    if (data.size() > cpu::LONGEST_CLEAN_LINE) return clean;
    for (const char c : data) {
      if (static_cast<unsigned char>(c) < 0x1B) return clean;
    }
    if (!data.empty() && data.back() == ' ') return clean;
    std::string record = data;
    record.resize(format::RECORD_LENGTH, ' ');
    convert_by_the_rules(record.data(), format::RECORD_LENGTH);
    *converted += record.substr(0, data.size()) + end;
    clean = {lf + 1, clean.lines + 1};
  }
}

// Texts of lines, most of them clean, with now and then a byte that makes
// a line unclean or a line too long, cut anywhere: the stretch found and
// its conversion are those of the rules, whichever way the run takes, and
// converted in place, the bytes after the stretch stay as they are.
TEST(ProperCaseEquivalenceTest, CleanLinesFollowTheRules) {
  std::mt19937 random(13);
  const std::string TROUBLE[] = {
      "\t", "\r", "\n", " ", "\x1A", "\r\n", std::string(1, '\0')};
  for (const format::LineEnd kind :
       {format::LineEnd::CR_LF, format::LineEnd::LF}) {
    const std::string end = kind == format::LineEnd::CR_LF ? "\r\n" : "\n";
    for (int round = 0; round < 2000; ++round) {
      std::string text;
      const int lines = static_cast<int>(random() % 20) + 1;
      for (int i = 0; i < lines; ++i) {
        std::string line =
            random() % 2 ? random_record(random) : dense_record(random);
        line.resize(random() % 6 == 0
                        ? cpu::LONGEST_CLEAN_LINE - 2 + random() % 5
                        : random() % 80);
        if (random() % 15 == 0) {
          line.insert(random() % (line.size() + 1),
                      TROUBLE[random() % std::size(TROUBLE)]);
        }
        text += line + end;
      }
      text.resize(random() % (text.size() + 1));
      std::string want;
      const CleanLines expected = clean_lines_by_the_rules(text, kind, &want);
      // In heap blocks exactly as long, so that AddressSanitizer sees a
      // stray read or write.
      std::unique_ptr<char[]> from(new char[text.size()]);
      std::copy(text.begin(), text.end(), from.get());
      std::unique_ptr<char[]> to(new char[text.size()]);
      const CleanLines clean =
          convert_clean_lines(from.get(), text.size(), to.get(), kind);
      ASSERT_EQ(clean.length, expected.length) << "round " << round;
      ASSERT_EQ(clean.lines, expected.lines) << "round " << round;
      ASSERT_EQ(std::string(to.get(), clean.length), want) << "round " << round;
      // In place: the clean lines converted, the bytes after them kept.
      const CleanLines in_place =
          convert_clean_lines(from.get(), text.size(), from.get(), kind);
      ASSERT_EQ(in_place.length, expected.length) << "round " << round;
      ASSERT_EQ(std::string(from.get(), text.size()),
                want + text.substr(want.size()))
          << "round " << round;
    }
  }
}

}  // namespace
}  // namespace tirmo::convert
