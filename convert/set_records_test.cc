// Records of every shape in bulk in every letter set against the
// one-by-one path written plainly (convert/records_for_test.h) with the
// letter rules written plainly (convert/letter_rules_for_test.h): what is
// taken is a whole number of the records the one-by-one path reads, with
// the same bytes taken and the same bytes written, however much room and
// however many records it is allowed.
#include "convert/set_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "convert/letter_rules_for_test.h"
#include "convert/records_for_test.h"
#include "format/line_end.h"
#include "format/record_format.h"
#include "letters/letter_set.h"

namespace tirmo::convert {
namespace {

using format::LineEnd;
using letters::LetterSet;

// Words of every set, and of `set` beyond ASCII in its encoding.
std::vector<std::string> words_of(LetterSet set) {
  std::vector<std::string> words = {"JOHN", "MCDONALD", "NY",    "III",
                                    "PO",   "BOX",      "SMITH", "IV",
                                    "MCA",  "x",        "Ab",    "RR"};
  const std::vector<std::string> more =
      set == LetterSet::CP437
          ? std::vector<std::string>{std::string("M\x9A") + "LLER",
                                     "\x90MILE",
                                     "\x8E\x8F",
                                     "NY\x9A",
                                     "\x81\x82",
                                     "\x80X"}
      : set == LetterSet::CP1252
          ? std::vector<std::string>{"GONZ\xC1LEZ", "\xC9MILE", "\x8A\x8C",
                                     "NY\xD9",      "\xE9\xFF", "\xC0X",
                                     "\xD7"}
          : std::vector<std::string>{"M\xC3\x9CLLER",
                                     "\xC3\x89MILE",
                                     "\xD0\x94\xD0\x9C\xD0\x98",
                                     "\xCE\xA3\xCE\xA9\xCE\xA3",
                                     "\xC8\xBA\xC8\xBA",
                                     "\xC3\x89\xCC\x81T",
                                     "NY\xC3\x89",
                                     "\xE2\x82\xAC",
                                     "\xF0\x90\x90\x80",
                                     "\xC3",
                                     "\x89"};
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

// Words of `set`, `width` bytes of them at most.
std::string words(LetterSet set, int seed, size_t width) {
  const std::vector<std::string> all = words_of(set);
  std::mt19937 random(static_cast<unsigned>(seed));
  std::string s;
  while (true) {
    const std::string& w = all[random() % all.size()];
    if (s.size() + w.size() + 1 > width) return s;
    if (!s.empty()) s += ' ';
    s += w;
  }
}

struct Shape {
  std::string name;
  LineEnd kind;
  std::string text;
};

std::vector<Shape> shapes(LetterSet set) {
  std::vector<Shape> all;
  for (const LineEnd kind : {LineEnd::CR_LF, LineEnd::LF}) {
    const std::string eol = kind == LineEnd::CR_LF ? "\r\n" : "\n";
    const auto add = [&](const char* name, auto line, int count) {
      std::string text;
      for (int i = 0; i < count; ++i) text += line(i) + eol;
      all.push_back({name, kind, text});
    };
    add(
        "clean lines", [&](int i) { return words(set, i, 10 + i % 70); }, 300);
    add(
        "padded to 80 columns",
        [&](int i) {
          std::string s = words(set, i, 5 + i % 60);
          return s + std::string(80 - s.size(), ' ');
        },
        200);
    add(
        "three blanks after each line",
        [&](int i) { return words(set, i, 5 + i % 60) + "   "; }, 200);
    add(
        "TAB-separated fields",
        [&](int i) {
          std::string s;
          for (int f = 0; f < 1 + i % 6; ++f)
            s += words(set, i + f, 3 + f * 5) + "\t";
          return s + words(set, i, 12);
        },
        200);
    add(
        "long lines, split into records",
        [&](int i) { return words(set, i, 600 + static_cast<size_t>(i) * 20); },
        40);
    add(
        "sequences across position 500",
        [&](int i) {
          const std::vector<std::string> all_words = words_of(set);
          std::string s(static_cast<size_t>(496 + i % 5), 'A');
          return s + all_words[static_cast<size_t>(i) % all_words.size()] +
                 "BC";
        },
        60);
    add(
        "control bytes and NUL escapes",
        [&](int i) {
          const std::string escapes[] = {std::string("\0A", 2), "\f",
                                         std::string("\0\xC3", 2),
                                         std::string("\0\r", 2), "\x1b"};
          std::string s = words(set, i, 30);
          s.insert(static_cast<size_t>(i) % (s.size() + 1), escapes[i % 5]);
          return s;
        },
        60);
    add(
        "a mark after A to Z",
        [&](int i) {
          return words(set, i, 20) + " A\xCC\x81" + words(set, i + 1, 20);
        },
        30);
    add(
        "lone CRs and LFs",
        [&](int i) {
          return words(set, i, 20) + (i % 2 == 0 ? "\rMC" : "\nNY");
        },
        40);
    add(
        "every shape mixed",
        [&](int i) {
          switch (i % 6) {
            case 0:
              return words(set, i, 40);
            case 1:
              return words(set, i, 30) + std::string(20, ' ');
            case 2:
              return words(set, i, 20) + "\t" + words(set, i + 1, 20);
            case 3:
              return words(set, i, 700);
            case 4:
              return words(set, i, 20) + "\x0c";
            default:
              return std::string();
          }
        },
        300);
  }
  return all;
}

RecordByRecord model_of(LetterSet set, const Shape& shape) {
  return records_one_by_one(
      shape.text, shape.kind, set == LetterSet::UTF_8,
      [set](char* record, int n) {
        return convert_by_the_letter_rules(
            set, std::string(record, format::RECORD_LENGTH), n);
      });
}

struct Converted {
  Moved moved;
  std::string written;
};

// convert_set_records on `text`, from and into heap allocations of exactly
// the bytes it may read and write.
Converted run(LetterSet set, const std::string& text, LineEnd kind, size_t room,
              size_t most) {
  std::unique_ptr<char[]> from(new char[std::max<size_t>(text.size(), 1)]);
  std::copy(text.begin(), text.end(), from.get());
  std::unique_ptr<char[]> to(new char[std::max<size_t>(room, 1)]);
  Converted r;
  r.moved = convert_set_records(set, from.get(), text.size(), to.get(), room,
                                kind, most);
  r.written.assign(to.get(), std::min(r.moved.put, room));
  return r;
}

// `r` is a whole number of the model's records, taken and written as the
// one-by-one path takes and writes them, within `room` and `most`.
void expect_records_of(const RecordByRecord& model, const Converted& r,
                       size_t room, size_t most, const std::string& what) {
  const size_t k = r.moved.records;
  size_t within = 0;
  while (within < model.put.size() && within < most &&
         model.put[within] <= room) {
    ++within;
  }
  ASSERT_LE(k, within) << what;
  if (k == 0) {
    EXPECT_EQ(r.moved.taken, 0u) << what;
    EXPECT_EQ(r.moved.put, 0u) << what;
    return;
  }
  EXPECT_EQ(r.moved.taken, model.taken[k - 1]) << what << ", " << k;
  ASSERT_EQ(r.moved.put, model.put[k - 1]) << what << ", " << k;
  EXPECT_EQ(r.moved.after_cr, model.after_cr[k - 1]) << what;
  ASSERT_EQ(r.written, model.written.substr(0, r.moved.put)) << what;
}

// Whether every record of the shape is taken when all fit: in the code
// pages every shape's, in UTF-8 those of lines too short to fill a record,
// with no NUL, no lone LF where CR LF ends lines and no mark after A to Z.
bool takes_all(LetterSet set, const Shape& shape) {
  return set != LetterSet::UTF_8 ||
         (shape.name != "long lines, split into records" &&
          shape.name != "sequences across position 500" &&
          shape.name != "control bytes and NUL escapes" &&
          shape.name != "every shape mixed" &&
          shape.name != "a mark after A to Z" &&
          (shape.name != "lone CRs and LFs" || shape.kind == LineEnd::LF));
}

class SetRecordsTest : public testing::TestWithParam<LetterSet> {};

TEST_P(SetRecordsTest, TakesEveryShapeAsTheRecordPathDoes) {
  const LetterSet set = GetParam();
  for (const Shape& shape : shapes(set)) {
    const RecordByRecord model = model_of(set, shape);
    const size_t room = 3 * shape.text.size() + 64;
    const Converted r = run(set, shape.text, shape.kind, room, SIZE_MAX);
    expect_records_of(model, r, room, SIZE_MAX, shape.name);
    if (takes_all(set, shape)) {
      EXPECT_EQ(r.moved.records, model.put.size()) << shape.name;
    }
  }
}

TEST_P(SetRecordsTest, StopsAtAWholeRecordWhenTheRoomRunsOut) {
  const LetterSet set = GetParam();
  for (const Shape& shape : shapes(set)) {
    const RecordByRecord model = model_of(set, shape);
    const size_t total = model.written.size();
    for (size_t room = 0; room <= total + 1;
         room += room < 300 ? 1 : 1 + total / 89) {
      expect_records_of(model, run(set, shape.text, shape.kind, room, SIZE_MAX),
                        room, SIZE_MAX,
                        shape.name + ", room " + std::to_string(room));
      if (HasFatalFailure()) return;
    }
  }
}

TEST_P(SetRecordsTest, TakesNoMoreThanItIsAllowedAndWhatLiesBeforeACut) {
  const LetterSet set = GetParam();
  for (const Shape& shape : shapes(set)) {
    const RecordByRecord model = model_of(set, shape);
    const size_t room = 3 * shape.text.size() + 64;
    for (size_t most = 0; most <= model.put.size() + 1;
         most += most < 40 ? 1 : 29) {
      expect_records_of(model, run(set, shape.text, shape.kind, room, most),
                        room, most,
                        shape.name + ", at most " + std::to_string(most));
      if (HasFatalFailure()) return;
    }
    for (size_t cut = 0; cut <= shape.text.size();
         cut += cut < 700 ? 1 : 1 + shape.text.size() / 53) {
      const Shape head{shape.name, shape.kind, shape.text.substr(0, cut)};
      expect_records_of(model_of(set, head),
                        run(set, head.text, head.kind, 3 * cut + 64, SIZE_MAX),
                        SIZE_MAX, SIZE_MAX,
                        shape.name + ", cut at " + std::to_string(cut));
      if (HasFatalFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EverySet, SetRecordsTest,
                         testing::Values(LetterSet::ASCII, LetterSet::CP437,
                                         LetterSet::CP1252, LetterSet::UTF_8),
                         [](const testing::TestParamInfo<LetterSet>& info) {
                           std::string name =
                               letters::letter_set_name(info.param);
                           name.erase(
                               std::remove(name.begin(), name.end(), '-'),
                               name.end());
                           return name;
                         });

}  // namespace
}  // namespace tirmo::convert
