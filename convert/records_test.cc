// Records of every shape in bulk against the one-by-one path written
// plainly (convert/records_for_test.h), through every way this machine
// runs: what is taken is a whole number of the records the one-by-one
// path reads, with the same bytes taken and the same bytes written; and a
// text of records that fit takes them all.
#include "convert/records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "convert/records_for_test.h"
#include "cpu/way.h"
#include "format/line_end.h"

namespace tirmo::convert {
namespace {

using format::LineEnd;

std::string end_of(LineEnd kind) {
  return kind == LineEnd::CR_LF ? "\r\n" : "\n";
}

// `count` lines made by `line(i)`, each ended as `kind` says.
template <typename Line>
std::string lines(int count, LineEnd kind, Line line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line(i) + end_of(kind);
  return text;
}

const char* const WORDS[] = {"JOHN", "MCDONALD", "NY", "III", "PO",
                             "BOX",  "SMITH",    "IV", "MCA", "NEW",
                             "YORK", "x",        "Ab", "RR",  "ELIZABETH"};

// Words of capitals and codes, `width` bytes of them at most.
std::string words(int seed, size_t width) {
  std::mt19937 random(static_cast<unsigned>(seed));
  std::string s;
  while (true) {
    const std::string w = WORDS[random() % std::size(WORDS)];
    if (s.size() + w.size() + 1 > width) return s;
    if (!s.empty()) s += ' ';
    s += w;
  }
}

// A text and the kind of line ends it is read with.
struct Shape {
  const char* name;
  LineEnd kind;
  std::string text;
};

std::vector<Shape> shapes() {
  std::vector<Shape> all;
  for (const LineEnd kind : {LineEnd::CR_LF, LineEnd::LF}) {
    const auto add = [&](const char* name, std::string text) {
      all.push_back({name, kind, std::move(text)});
    };
    add("clean lines",
        lines(300, kind, [](int i) { return words(i, 10 + i % 70); }));
    add("padded to 80 columns", lines(300, kind, [](int i) {
          std::string s = words(i, 5 + i % 60);
          return s + std::string(80 - s.size(), ' ');
        }));
    add("three blanks after each line",
        lines(300, kind, [](int i) { return words(i, 5 + i % 60) + "   "; }));
    add("blanks around every stride edge", lines(260, kind, [](int i) {
          return std::string(static_cast<size_t>(i % 7), ' ') +
                 words(i, static_cast<size_t>(i % 3) * 20) +
                 std::string(static_cast<size_t>(i % 131), ' ');
        }));
    add("empty and blank lines", lines(200, kind, [](int i) {
          return i % 3 == 0 ? std::string()
                            : std::string(static_cast<size_t>(i), ' ');
        }));
    add("TAB-separated fields", lines(300, kind, [](int i) {
          std::string s;
          for (int f = 0; f < 1 + i % 6; ++f)
            s += words(i + f, 3 + f * 5) + "\t";
          return s + words(i, 12);
        }));
    add("TABs at every position mod 8", lines(64, kind, [](int i) {
          return std::string(static_cast<size_t>(i % 8), 'A') + "\tNY" +
                 std::string(static_cast<size_t>(i / 8), 'B') + "\tx\t";
        }));
    add("TABs at the record's end", lines(24, kind, [](int i) {
          return std::string(static_cast<size_t>(480 + i), 'C') + "\tNY";
        }));
    add("TAB lines of 489 to 502 positions", lines(28, kind, [](int i) {
          // Fields of 7 bytes and TABs fill 8 positions each; the last field
          // ends the record at 489 + i % 14.
          std::string s;
          for (int f = 0; f < 60; ++f) s += "NY IIIx\t";
          return s + std::string(static_cast<size_t>(9 + i % 14), 'Q');
        }));
    add("short lines of TABs of 464 to 505 positions",
        lines(50, kind, [](int i) {
          return std::string(static_cast<size_t>(58 + i % 5), '\t') +
                 std::string(static_cast<size_t>(i / 5), 'A') + "NY";
        }));
    add("TABs and blanks at the line's end", lines(48, kind, [](int i) {
          std::string s = words(i, 3 + i % 20) + "\t";
          if (i % 2 == 0) s += std::string(static_cast<size_t>(i % 5), ' ');
          if (i % 3 == 0) s += "\t";
          return s + std::string(static_cast<size_t>(i % 4), ' ');
        }));
    add("TAB lines ending around 64 bytes on", lines(40, kind, [](int i) {
          return "MC\tNY\t" +
                 std::string(static_cast<size_t>(50 + i % 20), 'R');
        }));
    add("TAB lines among plain and clean ones", lines(90, kind, [](int i) {
          switch (i % 5) {
            case 0:
            case 1:
              return words(i, 20) + "\t" + words(i + 1, 10);
            case 2:
              return words(i, 30) + "  ";
            default:
              return words(i, 40);
          }
        }));
    add("long lines, split into records", lines(40, kind, [](int i) {
          std::string s = words(i, 600 + static_cast<size_t>(i) * 20);
          return s + std::string(static_cast<size_t>(i % 3), ' ');
        }));
    add("lines of 495 to 503 bytes", lines(36, kind, [](int i) {
          const size_t n = 495 + static_cast<size_t>(i % 9);
          std::string s(n - 2, i % 2 == 0 ? 'x' : 'Q');
          return s + (i % 4 < 2 ? "NY" : "II");
        }));
    add("codes at positions 497 to 500", lines(16, kind, [](int i) {
          return std::string(static_cast<size_t>(494 + i % 6), 'a') + " NY" +
                 std::string(static_cast<size_t>(i / 6), ' ');
        }));
    add("exceptions before codes at a full record's end",
        lines(48, kind, [](int i) {
          const char* const ends[] = {"MCNY", "IIINY", "MCII", "MCMC",
                                      "NY",   "II",    "MC",   "IIII"};
          const std::string end = ends[i % 8];
          // The end's last byte at positions 497 to 502 (1-based).
          return std::string(static_cast<size_t>(497 + i / 8) - end.size(),
                             'a') +
                 end + (i % 2 == 0 ? "" : "xyz");
        }));
    add("TABs that fill the record and stride edges in TAB blanks",
        lines(40, kind, [](int i) {
          // A field of 1 to 40 bytes, a TAB and blanks, a TAB at positions
          // 490 to 500, or one that fills the record with the line end
          // after it.
          std::string s(static_cast<size_t>(1 + i), 'N');
          s += "\t   \t";
          while (s.size() < 480) s += "AB\t";
          return s + std::string(static_cast<size_t>(i % 12), 'C') + "\t" +
                 (i % 3 == 0 ? "" : "NY");
        }));
    add("full records followed by CR, LF, CR LF and data",
        std::string(500, 'M') + "\r" + std::string(500, 'N') + "\n" +
            std::string(500, 'O') + "\r\n" + std::string(500, 'P') + "Q\r\n" +
            std::string(1000, 'R') + end_of(kind) + "END" + end_of(kind));
    add("lone CRs", "ABC\rDEF\rGHI\r\r" + lines(30, kind, [](int i) {
                      return words(i, 20) + (i % 2 == 0 ? "\rMC" : "");
                    }));
    add("lone LFs", "ABC\nDEF\r\nGHI\n\n" + lines(30, kind, [](int i) {
                      return words(i, 20) + (i % 2 == 0 ? "\nMC" : "");
                    }));
    add("control bytes", lines(60, kind, [](int i) {
          std::string s = words(i, 30);
          const char controls[] = {1, 2, 7, 8, 0x0b, 0x0c, 0x0e, 0x19};
          s.insert(static_cast<size_t>(i) % (s.size() + 1), 1, controls[i % 8]);
          return s + (i % 3 == 0 ? "\f" : "\x1b[");
        }));
    add("NUL escapes", lines(60, kind, [](int i) {
          const char escaped[] = {'\r', '\n', '\0', '\t', '\x1a', 'N', ' '};
          std::string s = words(i, 30);
          s.insert(static_cast<size_t>(i) % (s.size() + 1),
                   std::string{'\0', escaped[i % 7]});
          return s;
        }));
    add("NUL runs before every kind of byte", lines(120, kind, [](int i) {
          const char after[] = {'A',  ' ',    '\x01', '\r', '\n',
                                '\t', '\x1a', '\0',   'N',  'y'};
          std::string s = words(i, static_cast<size_t>(i % 40));
          s +=
              std::string(static_cast<size_t>(1 + i % 4), '\0') + after[i % 10];
          // Escaped blanks at the line's end, a control byte after them.
          if (i % 3 == 0) s += std::string("\0 \0 ", 4);
          if (i % 5 == 0) s += '\f';
          return s;
        }));
    add("control bytes around 64 bytes on", lines(70, kind, [](int i) {
          std::string s(static_cast<size_t>(50 + i % 20), 'M');
          s[static_cast<size_t>(i) % s.size()] = '\x0b';
          return s + (i % 2 == 0 ? "\x0c" : "II");
        }));
    add("a NUL at the end",
        lines(10, kind, [](int i) { return words(i, 40); }) + "ABC" + '\0');
    add("SUB", lines(10, kind, [](int i) { return words(i, 40); }) +
                   "DEF\x1aXYZ" + end_of(kind) + "GHI" + end_of(kind));
    add("no line end at the end",
        lines(10, kind, [](int i) { return words(i, 40); }) + "DEF");
    add("a CR at the end",
        lines(10, kind, [](int i) { return words(i, 40); }) + "DEF\r");
    add("a full record at the end", std::string(500, 'Z'));
    add("long lines with control bytes", lines(20, kind, [](int i) {
          std::string s = words(i, 520 + static_cast<size_t>(i) * 30);
          s[static_cast<size_t>(i) * 37 % s.size()] = '\x0c';
          return s;
        }));
    add("every shape mixed", lines(400, kind, [](int i) {
          switch (i % 9) {
            case 0:
              return words(i, 40);
            case 1:
              return words(i, 30) + std::string(50, ' ');
            case 2:
              return words(i, 20) + "\t" + words(i + 1, 20);
            case 3:
              return words(i, 700);
            case 4:
              return words(i, 20) + "\x0c" + words(i + 2, 10);
            case 5:
              return words(i, 20) + std::string{'\0', 'A'} + "III";
            case 6:
              return std::string("MC") + "\rMC";
            case 7:
              return std::string();
            default:
              return std::string(static_cast<size_t>(i % 100), ' ');
          }
        }));
  }
  return all;
}

// What convert_records gave: its result and the bytes it put.
struct Converted {
  Moved moved;
  std::string written;
};

// convert_records through `way` on `text`, from and into heap allocations
// of exactly the bytes it may read and write, so that AddressSanitizer
// sees a stray one.
Converted run(const cpu::Way& way, const std::string& text, LineEnd kind,
              size_t room, size_t most) {
  std::unique_ptr<char[]> from(new char[std::max<size_t>(text.size(), 1)]);
  std::copy(text.begin(), text.end(), from.get());
  std::unique_ptr<char[]> to(new char[std::max<size_t>(room, 1)]);
  Converted r;
  r.moved =
      convert_records(way, from.get(), text.size(), to.get(), room, kind, most);
  r.written.assign(to.get(), std::min(r.moved.put, room));
  return r;
}

// The records the one-by-one path takes within `room` and `most`.
size_t records_within(const RecordByRecord& model, size_t room, size_t most) {
  size_t k = 0;
  while (k < model.put.size() && k < most && model.put[k] <= room) ++k;
  return k;
}

// `r` is a whole number of the model's records, taken and written as the
// one-by-one path takes and writes them.
void expect_records_of(const RecordByRecord& model, const Converted& r,
                       size_t room, size_t most, const std::string& what) {
  const size_t k = r.moved.records;
  ASSERT_LE(k, records_within(model, room, most)) << what;
  if (k == 0) {
    EXPECT_EQ(r.moved.taken, 0u) << what;
    EXPECT_EQ(r.moved.put, 0u) << what;
    return;
  }
  EXPECT_EQ(r.moved.taken, model.taken[k - 1])
      << what << ", " << k << " records";
  ASSERT_EQ(r.moved.put, model.put[k - 1]) << what << ", " << k << " records";
  EXPECT_EQ(r.moved.after_cr, model.after_cr[k - 1]) << what;
  for (size_t i = 0; i < r.moved.put; ++i) {
    ASSERT_EQ(r.written[i], model.written[i])
        << what << ": byte " << i << " of " << r.moved.put << ", " << k
        << " records";
  }
}

std::vector<const cpu::Way*> ways_here() {
  std::vector<const cpu::Way*> here;
  for (const cpu::Way* way : cpu::ways()) {
    if (cpu::runs_on(*way, cpu::machine_features())) here.push_back(way);
  }
  return here;
}

// Whether the shape has records that convert_records leaves to the
// one-by-one path when it has room for all: records that a run may begin
// in the last two positions of, with a byte behind a NUL.
bool declines_some(const Shape& shape) {
  return std::string(shape.name) == "long lines with control bytes";
}

std::string name_of(const Shape& shape, const cpu::Way& way) {
  return std::string(shape.name) + " (" + way.name +
         (shape.kind == LineEnd::CR_LF ? ", CR LF)" : ", LF)");
}

// Room for every record: for every byte written as it is read, and each
// behind a NUL, and for every TAB's blanks.
size_t room_for_all(const Shape& shape, const RecordByRecord& model) {
  return std::max(2 * shape.text.size(), model.written.size()) + 64;
}

TEST(ConvertRecords, TakesEveryShapeAsTheRecordPathDoes) {
  for (const Shape& shape : shapes()) {
    const RecordByRecord model = records_one_by_one(shape.text, shape.kind);
    for (const cpu::Way* way : ways_here()) {
      const std::string what = name_of(shape, *way);
      const size_t room = room_for_all(shape, model);
      const Converted r = run(*way, shape.text, shape.kind, room, SIZE_MAX);
      expect_records_of(model, r, room, SIZE_MAX, what);
      if (!declines_some(shape)) {
        EXPECT_EQ(r.moved.records, model.put.size()) << what;
      }
    }
  }
}

TEST(ConvertRecords, StopsAtAWholeRecordWhenTheRoomRunsOut) {
  for (const Shape& shape : shapes()) {
    const RecordByRecord model = records_one_by_one(shape.text, shape.kind);
    const size_t total = model.written.size();
    for (const cpu::Way* way : ways_here()) {
      for (size_t room = 0; room <= total + 1;
           room += room < 600 ? 1 : 1 + total / 97) {
        const Converted r = run(*way, shape.text, shape.kind, room, SIZE_MAX);
        expect_records_of(
            model, r, room, SIZE_MAX,
            name_of(shape, *way) + ", room " + std::to_string(room));
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST(ConvertRecords, TakesNoMoreThanItIsAllowed) {
  for (const Shape& shape : shapes()) {
    const RecordByRecord model = records_one_by_one(shape.text, shape.kind);
    for (const cpu::Way* way : ways_here()) {
      for (size_t most = 0; most <= model.put.size() + 1;
           most += most < 80 ? 1 : 37) {
        const Converted r =
            run(*way, shape.text, shape.kind, room_for_all(shape, model), most);
        const std::string what =
            name_of(shape, *way) + ", at most " + std::to_string(most);
        expect_records_of(model, r, SIZE_MAX, most, what);
        if (HasFatalFailure()) return;
        if (!declines_some(shape)) {
          EXPECT_EQ(r.moved.records, std::min(most, model.put.size())) << what;
        }
      }
    }
  }
}

TEST(ConvertRecords, TakesWhatTheRecordPathTakesFromEveryLength) {
  // Cut anywhere, the bytes give the records that lie wholly before the
  // cut: never one that needs a byte past it.
  for (const Shape& shape : shapes()) {
    for (const cpu::Way* way : ways_here()) {
      const std::string& text = shape.text;
      for (size_t cut = 0; cut <= text.size();
           cut += cut < 1100 ? 1 : 1 + text.size() / 61) {
        const std::string head = text.substr(0, cut);
        const RecordByRecord model = records_one_by_one(head, shape.kind);
        const Converted r =
            run(*way, head, shape.kind, 2 * head.size() + 64, SIZE_MAX);
        expect_records_of(
            model, r, SIZE_MAX, SIZE_MAX,
            name_of(shape, *way) + ", cut at " + std::to_string(cut));
        if (HasFatalFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace tirmo::convert
