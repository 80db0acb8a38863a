// Every way's conversion that this machine runs, on the same inputs: each
// must leave exactly the bytes the portable way leaves, in place and into
// an output of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cpu/way.h"

namespace tirmo::cpu {

using format::RECORD_LENGTH;
namespace {

// Bytes whose mix brings the rules out: the letters of III and MC, the
// letters of kept codes and of codes that are not kept, other capitals,
// small letters, digits, blanks, line-end bytes and bytes above 127.
constexpr char ALPHABET[] = "IIIIMMMCCCNYPOAKRZVXDQ  aicm1,\r\n\x80\xC9\xFF";

std::string random_bytes(std::mt19937& random, size_t length) {
  std::uniform_int_distribution<int> pick(0, sizeof ALPHABET - 2);
  std::string bytes(length, ' ');
  for (char& b : bytes) b = ALPHABET[pick(random)];
  return bytes;
}

// Lengths that put the end of the bytes on and around the 16-, 32- and
// 64-byte edges of the vector scans and the record's last positions, or
// anywhere.
size_t random_length(std::mt19937& random, size_t most) {
  static const size_t EDGES[] = {
      1,   2,   15,  16,  17,  31,  32,  33,  62,  63,  64,  65,  66,  127, 128,
      129, 130, 191, 192, 193, 447, 448, 449, 495, 496, 497, 498, 499, 500};
  size_t length = random() % 2 == 0
                      ? EDGES[random() % (sizeof EDGES / sizeof EDGES[0])]
                      : random() % (most + 1);
  return length < most ? length : most;
}

// Converts `input` by `way` twice, in place and into an output of its
// own, each in heap allocations exactly as long as the bytes are readable (and
// so writable) so that AddressSanitizer sees a stray read or write; both
// must agree.
std::string converted(const Way& way, const std::string& input, size_t length,
                      size_t last_start) {
  const size_t readable = input.size();
  std::unique_ptr<char[]> from(new char[readable]);
  std::copy(input.begin(), input.end(), from.get());
  std::unique_ptr<char[]> to(new char[readable]);
  way.convert_span(from.get(), to.get(), length, readable, last_start);
  EXPECT_EQ(std::string(from.get(), readable), input) << way.name;
  std::unique_ptr<char[]> in_place(new char[readable]);
  std::copy(input.begin(), input.end(), in_place.get());
  way.convert_span(in_place.get(), in_place.get(), length, readable,
                   last_start);
  EXPECT_EQ(std::string(in_place.get(), length), std::string(to.get(), length))
      << way.name;
  return std::string(in_place.get(), readable);
}

class ConvertSpanTest : public ::testing::Test {
 protected:
  // Every way's result on `input` the same as the first's.
  void expect_all_alike(const std::string& input, size_t length,
                        size_t last_start) {
    const std::string expected = converted(*all_[0], input, length, last_start);
    for (size_t i = 1; i < all_.size(); ++i) {
      ASSERT_EQ(converted(*all_[i], input, length, last_start), expected)
          << all_[i]->name << " on " << length << " bytes: " << input;
    }
  }

  // The ways this machine runs, the portable way first.
  const std::vector<const Way*> all_ = [] {
    std::vector<const Way*> all;
    for (const Way* way : ways()) {
      if (runs_on(*way, machine_features())) all.push_back(way);
    }
    return all;
  }();
};

TEST_F(ConvertSpanTest, TheChosenWayIsTheBestThisMachineRuns) {
  ASSERT_FALSE(all_.empty());
  EXPECT_STREQ(all_.front()->name, "portable");
  if (std::getenv("TIRMO_CPU") == nullptr) {
    EXPECT_EQ(&chosen_way(), all_.back());
  }
  for (const Way* way : all_) std::printf("way: %s\n", way->name);
}

// Records: the bytes up to the last non-blank as the record area holds
// them, blanks after it, exceptions allowed up to position 498.
TEST_F(ConvertSpanTest, RecordsComeOutAlikeOnEveryWay) {
  std::mt19937 random(23);
  for (int round = 0; round < 20000; ++round) {
    const size_t length = random_length(random, RECORD_LENGTH);
    std::string record = random_bytes(random, length);
    record.resize(RECORD_LENGTH, ' ');
    ASSERT_NO_FATAL_FAILURE(
        expect_all_alike(record, length, LAST_EXCEPTION_START));
  }
}

// Texts of lines of up to 497 bytes, ended by CR LF or LF, as a reader
// converts them in bulk: the text ends anywhere, also inside a run.
TEST_F(ConvertSpanTest, LinesInBulkComeOutAlikeOnEveryWay) {
  std::mt19937 random(29);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const int lines = static_cast<int>(random() % 12) + 1;
    for (int i = 0; i < lines; ++i) {
      text += random_bytes(random, random_length(random, RECORD_LENGTH - 3));
      text += random() % 2 == 0 ? "\r\n" : "\n";
    }
    text.resize(random() % (text.size() + 1));
    ASSERT_NO_FATAL_FAILURE(expect_all_alike(text, text.size(), SIZE_MAX));
  }
}

// The words the exceptions turn on, side by side and across every edge
// of a stride, with every byte before them: the carries from stride to
// stride must agree.
TEST_F(ConvertSpanTest, ExceptionsAcrossStrideEdgesComeOutAlike) {
  const char* const words[] = {"III", "IIII", "MC",     "MCMC",    "MCIII",
                               "NY",  "NYC",  "IIINY",  "MCNY",    "II",
                               "IV",  "PO",   "IIIIIV", "MCMCMCA", "XY"};
  for (const char* word : words) {
    const std::string w = word;
    for (size_t at = 0; at + w.size() <= RECORD_LENGTH; ++at) {
      if (at % 64 > 4 && at % 64 < 56 && at < 440) continue;
      for (const char* before : {"", "Q", "a", "M", "I"}) {
        std::string record(RECORD_LENGTH, ' ');
        record.replace(at, w.size(), w);
        if (*before != '\0' && at > 0) record[at - 1] = *before;
        const size_t length = at + w.size();
        ASSERT_NO_FATAL_FAILURE(
            expect_all_alike(record, length, LAST_EXCEPTION_START));
        ASSERT_NO_FATAL_FAILURE(expect_all_alike(
            record.substr(0, length) + "\r\n", length + 2, SIZE_MAX));
      }
    }
  }
}

}  // namespace
}  // namespace tirmo::cpu
