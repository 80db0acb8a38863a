#include "cpu/way.h"

#include <gtest/gtest.h>

#include "cpu/portable/record_helpers.h"
#if defined(__SSE2__)
#include "cpu/sse2/record_helpers.h"
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace tirmo::cpu {
namespace {

TEST(Ways, ThePlainestFirstNeedsNothingAndNamesAreDistinct) {
  ASSERT_FALSE(ways().empty());
  EXPECT_STREQ(ways().front()->name, "portable");
  EXPECT_EQ(ways().front()->needs, 0u);
  std::set<std::string> names;
  for (const Way* way : ways()) {
    EXPECT_TRUE(names.insert(way->name).second) << way->name;
    EXPECT_NE(way->convert_span, nullptr);
    EXPECT_NE(way->clean_lines_cr_lf, nullptr);
    EXPECT_NE(way->clean_lines_lf, nullptr);
  }
  EXPECT_TRUE(runs_on(chosen_way(), machine_features()));
}

#if defined(__x86_64__)
TEST(Ways, ChoiceByMachineAndByTirmoCpu) {
  const Features all = SSE2 | AVX2 | BMI1 | POPCNT;
  const Features avx512 =
      all | BMI2 | AVX512F | AVX512BW | AVX512VBMI | AVX512VBMI2;
  const struct {
    const char* forced;
    Features features;
    const char* chosen;
    const char* note;  // "" when there is none
  } cases[] = {
      {nullptr, avx512, "avx512", ""},
      {nullptr, avx512 & ~AVX512VBMI, "avx2", ""},
      {nullptr, avx512 & ~AVX512VBMI2, "avx2", ""},
      {nullptr, avx512 & ~BMI2, "avx2", ""},
      {nullptr, avx512 & ~AVX512BW, "avx2", ""},
      {nullptr, avx512 & ~POPCNT, "sse2", ""},
      {nullptr, all, "avx2", ""},
      {nullptr, SSE2 | AVX2 | BMI1, "sse2", ""},  // POPCNT missing
      {nullptr, SSE2, "sse2", ""},
      {nullptr, 0, "portable", ""},
      {"portable", all, "portable", ""},
      {"sse2", all, "sse2", ""},
      {"avx2", all, "avx2", ""},
      {"avx2", avx512, "avx2", ""},
      {"sse2", avx512, "sse2", ""},
      {"portable", avx512, "portable", ""},
      {"avx512", avx512, "avx512", ""},
      {"avx512", all, "avx2",
       "tirmo: TIRMO_CPU=avx512 needs instructions this machine lacks; "
       "running avx2 instead"},
      {"avx512", avx512 & ~AVX512VBMI, "avx2",
       "tirmo: TIRMO_CPU=avx512 needs instructions this machine lacks; "
       "running avx2 instead"},
      {"AVX512", avx512, "avx512",
       "tirmo: TIRMO_CPU=AVX512 is not a way of this build; running avx512 "
       "instead"},
      {"avx2", SSE2, "sse2",
       "tirmo: TIRMO_CPU=avx2 needs instructions this machine lacks; running "
       "sse2 instead"},
      {"sse2", 0, "portable",
       "tirmo: TIRMO_CPU=sse2 needs instructions this machine lacks; running "
       "portable instead"},
      {"neon", all, "avx2",
       "tirmo: TIRMO_CPU=neon is not a way of this build; running avx2 "
       "instead"},
      {"AVX2", SSE2, "sse2",
       "tirmo: TIRMO_CPU=AVX2 is not a way of this build; running sse2 "
       "instead"},
  };
  for (const auto& c : cases) {
    std::string note = "left over";
    const Way& way = choose_way(c.forced, c.features, &note);
    const std::string which = c.forced == nullptr ? "(none)" : c.forced;
    EXPECT_STREQ(way.name, c.chosen) << which << " on " << c.features;
    EXPECT_EQ(note, c.note) << which << " on " << c.features;
  }
}
#endif

// A name that is no way comes back in the note as one short line of
// printable ASCII, whatever bytes it holds, so that a value cannot move
// the cursor, clear the screen or flood standard error.
TEST(Ways, TheNoteShowsAForcedNamePrintableAndShort) {
  const std::string long_name(5000, 'x');
  const struct {
    std::string forced;
    const char* shown;
  } cases[] = {
      {"neon", "neon"},
      {"avx 2", "avx 2"},
      {"\x1b[2J\x1b[31mavx2", "\\033[2J\\033[31mavx2"},
      {"sse2\nrunning fine", "sse2\\nrunning fine"},
      {"\t\r\a\b\f\v\x01\x7f", "\\t\\r\\a\\b\\f\\v\\001\\177"},
      {"back\\slash", "back\\\\slash"},
      {"caf\xc3\xa9", "caf\\303\\251"},
      {long_name, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx..."},
      {std::string(32, 'y'), "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy"},
  };
  for (const auto& c : cases) {
    std::string note;
    choose_way(c.forced.c_str(), 0, &note);
    EXPECT_EQ(note, std::string("tirmo: TIRMO_CPU=") + c.shown +
                        " is not a way of this build; running portable "
                        "instead")
        << c.shown;
  }
}

// Bytes whose runs of data are broken by control bytes now and then,
// followed by 16 bytes that may be read.
std::vector<uint8_t> random_bytes(std::mt19937& random, size_t length) {
  std::vector<uint8_t> bytes(length + 16);
  for (uint8_t& b : bytes) {
    b = static_cast<uint8_t>(random() % 40 == 0 ? random() % 0x1B
                                                : 0x1B + random() % 0xE5);
  }
  return bytes;
}

// The record files' helpers of one baseline way (cpu/baseline.h).
struct RecordHelpers {
  const char* name;
  size_t (*data_run)(const uint8_t* bytes, size_t limit);
  size_t (*copy_data_run)(char* to, const uint8_t* bytes, size_t limit);
  size_t (*first_control)(const uint8_t* bytes);
  void (*copy_short_line_blanked)(char* to, const uint8_t* from, size_t length);
  void (*copy_line)(uint8_t* to, const uint8_t* from, size_t length);
};

// Every baseline way's record helpers give what the portable way's give.
TEST(Ways, RecordHelpersAgreeWithThePortableWay) {
  const RecordHelpers all[] = {
    {"portable", portable::data_run, portable::copy_data_run,
     portable::first_control, portable::copy_short_line_blanked,
     portable::copy_line},
#if defined(__SSE2__)
    {"sse2", sse2::data_run, sse2::copy_data_run, sse2::first_control,
     sse2::copy_short_line_blanked, sse2::copy_line},
#endif
  };
  const RecordHelpers& plain = all[0];
  std::mt19937 random(3);
  for (const RecordHelpers& helpers : all) {
    SCOPED_TRACE(helpers.name);
    for (int round = 0; round < 3000; ++round) {
      const size_t limit = random() % 130;
      const std::vector<uint8_t> bytes =
          random_bytes(random, std::max(limit, SHORT_LINE));
      ASSERT_EQ(helpers.data_run(bytes.data(), limit),
                plain.data_run(bytes.data(), limit));
      ASSERT_EQ(helpers.first_control(bytes.data()),
                plain.first_control(bytes.data()));

      // A copied run: exactly its bytes, nothing after them.
      std::vector<char> got(limit + 16, '#');
      std::vector<char> want(limit + 16, '#');
      const size_t n = helpers.copy_data_run(got.data(), bytes.data(), limit);
      ASSERT_EQ(n, plain.copy_data_run(want.data(), bytes.data(), limit));
      ASSERT_EQ(got, want);

      const size_t length = random() % SHORT_LINE;
      std::vector<char> line(SHORT_LINE, '#');
      std::vector<char> plain_line(SHORT_LINE, '#');
      helpers.copy_short_line_blanked(line.data(), bytes.data(), length);
      plain.copy_short_line_blanked(plain_line.data(), bytes.data(), length);
      ASSERT_EQ(line, plain_line);

      // A whole line: its bytes; what lies past them may be written.
      std::vector<uint8_t> to(limit + 16, 0);
      helpers.copy_line(to.data(), bytes.data(), limit);
      ASSERT_EQ(0, std::memcmp(to.data(), bytes.data(), limit));
    }
  }
}

// Every way's run of data copied a stride at a time is the run the
// portable way copies, whatever the bytes past it, for runs ending at
// every place of a stride and limits of up to several strides; reading
// and writing no byte past those it may, in allocations exactly as long.
TEST(Ways, DataRunsCopyAsThePortableWayCopiesThem) {
  const Way& portable = *ways().front();
  std::mt19937 random(4);
  for (int round = 0; round < 2000; ++round) {
    const size_t limit = random() % 300;
    const size_t readable = limit + STRIDE - 1;
    std::vector<uint8_t> bytes = random_bytes(random, readable);
    if (round % 3 == 0) {
      // A long run, ending anywhere.
      const size_t run = random() % (limit + 1);
      for (size_t i = 0; i < run; ++i) bytes[i] = 'A' + i % 26;
    }
    const std::unique_ptr<char[]> from(new char[readable]);
    std::memcpy(from.get(), bytes.data(), readable);
    std::vector<char> want(readable, '#');
    const size_t n = portable.copy_data_run(from.get(), want.data(), limit);
    for (const Way* way : ways()) {
      if (!runs_on(*way, machine_features())) continue;
      const std::unique_ptr<char[]> to(new char[readable]);
      ASSERT_EQ(way->copy_data_run(from.get(), to.get(), limit), n)
          << way->name << ", limit " << limit;
      ASSERT_EQ(std::memcmp(to.get(), want.data(), n), 0) << way->name;
    }
  }
}

}  // namespace
}  // namespace tirmo::cpu
