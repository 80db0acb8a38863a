// The conversion against the rules taken literally, position by position,
// on many random records: the fast paths must never differ from them.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "convert/proper_case.h"

namespace tirmo::convert {
namespace {

bool capital(char c) { return c >= 'A' && c <= 'Z'; }

// The rules as a plain scan: P from 1 to K, R the length of the run of
// capitals so far.
void convert_by_the_rules(char* record, int k) {
  int p = 1;
  int r = 0;
  while (p <= k) {
    char c = record[p - 1];
    r = capital(c) ? r + 1 : 0;
    if (r == 1 && p <= RECORD_LENGTH - 2) {
      char next = record[p];
      char after = record[p + 1];
      if (c == 'I' && next == 'I' && after == 'I') {
        p += 3;
        r = 0;
        continue;
      }
      if (c == 'M' && next == 'C') {
        record[p] = 'c';
        p += 2;
        r = 0;
        continue;
      }
      if (!capital(after) && is_keep_upper_code(c, next)) {
        p += 2;
        r = 0;
        continue;
      }
    }
    if (r > 1) record[p - 1] = static_cast<char>(c + 32);
    ++p;
  }
}

// Records made of the letters the exceptions turn on, other capitals,
// small letters, blanks and bytes above 127, placed anywhere from the
// start to position 500.
std::string random_record(std::mt19937& random) {
  static const char ALPHABET[] = "IIIIMMMCCCNYPOARZaxc 1 ,\x80\xC9\xFF";
  std::string record(RECORD_LENGTH, ' ');
  std::uniform_int_distribution<int> length(1, RECORD_LENGTH);
  std::uniform_int_distribution<int> pick(0, sizeof ALPHABET - 2);
  int n = length(random);
  int start = random() % 3 == 0 ? RECORD_LENGTH - n : 0;
  for (int i = start; i < start + n; ++i) record[i] = ALPHABET[pick(random)];
  return record;
}

int last_nonblank(const std::string& record) {
  int k = RECORD_LENGTH;
  while (k > 1 && record[k - 1] == ' ') --k;
  return k;
}

TEST(ProperCaseEquivalenceTest, RandomRecordsFollowTheRules) {
  std::mt19937 random(7);
  for (int i = 0; i < 100000; ++i) {
    std::string record = random_record(random);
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
}

TEST(ProperCaseEquivalenceTest, RunsAcrossEveryChunkEdge) {
  // Every word the rules treat specially, at every position of the record.
  const char* const words[] = {"III",      "IIII", "IIIIIII", "MC",   "MCMC",
                               "MCDONALD", "NY",   "NYC",     "II",   "IV",
                               "AB",       "ILL",  "MAC",     "MICC", "XIIII"};
  for (const char* word : words) {
    std::string w = word;
    for (int at = 0; at + static_cast<int>(w.size()) <= RECORD_LENGTH; ++at) {
      std::string record(RECORD_LENGTH, ' ');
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

}  // namespace
}  // namespace tirmo::convert
