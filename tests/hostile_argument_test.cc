// Hostile argument texts against the real binary: random bytes 1 to 255, up
// to 127 characters, as one or several words. A run never crashes or hangs,
// ends with status 0 or 32, never changes its input, and creates or changes
// no file but the one its output name names.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "format/record_format.h"
#include "recfile/file_name.h"
#include "tests/tirmo_process_for_test.h"

namespace tirmo::tests {
namespace {

namespace fsys = std::filesystem;

constexpr int RUNS = 300;
// A run still going after this long hangs: it is killed and fails.
constexpr auto HANG_BOUND = std::chrono::seconds(10);

// Every entry under a directory: relative path to bytes, "/" for a
// directory.
using Tree = std::map<std::string, std::string>;

Tree snapshot(const fsys::path& root) {
  Tree tree;
  for (const auto& entry : fsys::recursive_directory_iterator(root)) {
    std::string relative = entry.path().lexically_relative(root).string();
    tree[relative] =
        entry.is_directory() ? std::string("/") : read_whole_file(entry.path());
  }
  return tree;
}

// What the name rules make of the argument words: the disk file each name
// opens, relative to the working directory, when it is one.
struct Names {
  std::optional<fsys::path> input;
  std::optional<fsys::path> output;
};

std::optional<fsys::path> disk_path(const char* name_field) {
  recfile::FileName name;
  if (recfile::parse_file_name(name_field, 'C', &name) != 0) return {};
  if (name.device != recfile::Device::NONE || name.drive != 'C') return {};
  return fsys::path(name.path);
}

Names names_of(const std::vector<std::string>& words) {
  std::vector<const char*> argv = {"tirmo"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  std::string tail =
      driver::build_command_tail(static_cast<int>(argv.size()), argv.data());
  char in_name[format::NAME_LENGTH];
  char out_name[format::NAME_LENGTH];
  driver::take_in_name(tail, in_name);
  driver::derive_out_name(in_name, out_name);
  return Names{disk_path(in_name), disk_path(out_name)};
}

// The lines of `err`, each with its line feed; false when it does not end
// in one.
bool split_lines(const std::string& err, std::vector<std::string>* lines) {
  lines->clear();
  size_t from = 0;
  while (from < err.size()) {
    const size_t end = err.find('\n', from);
    if (end == std::string::npos) return false;
    lines->push_back(err.substr(from, end + 1 - from));
    from = end + 1;
  }
  return true;
}

class HostileArgumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tirmo = tirmo_binary();
    if (tirmo.empty()) GTEST_SKIP() << "TIRMO_BINARY is not set";
    ASSERT_FALSE(root_directory.root().empty());
    root = root_directory.root();
    // The runs work one level down, so that a file written beside the
    // working directory shows in the snapshot of `root` too.
    work = root / "work";
    fsys::create_directories(work / "SUB");
    fsys::create_directories(work / "DIR.TIR");
    for (const char* name : {"DATA.TXT", "data.txt", "FILE.C", "DATA.TIR",
                             "LETTER", "DIR.TXT", "SUB/F.TXT"}) {
      put(name, "JOHN SMITH III\r\nPO BOX 12\r\nNEW YORK, NY 10001\r\n");
    }
  }

  void put(const fsys::path& relative, const std::string& bytes) {
    root_directory.put(fsys::path("work") / relative, bytes);
  }

  // Runs the binary on `words` in `work`, with no terminal, standard input
  // empty and standard output caught outside the tree.
  Outcome run(const std::vector<std::string>& words) {
    return run_tirmo(tirmo, Launch{words, work.string()}, "", HANG_BOUND);
  }

  std::string tirmo;
  TemporaryDirectory root_directory{"tirmo-hostile"};
  fsys::path root;
  fsys::path work;
};

// Argument words of three sorts: plain random bytes; a name made of the
// characters names are made of (whose file is often created first); and
// the name of a file present, with random bytes after it.
class Generator {
 public:
  explicit Generator(uint32_t seed) : random_(seed) {}

  // 0 to n - 1, the same on every platform.
  int below(int n) { return static_cast<int>(random_() % n); }

  char any_byte() { return static_cast<char>(1 + below(255)); }

  std::string random_bytes(int max_length) {
    std::string text(below(max_length + 1), ' ');
    for (char& c : text) c = any_byte();
    return text;
  }

  std::string name_like() {
    static const std::string CHARACTERS =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
        "$&#@!%()-{}_^~`'.:\\/ *+[\t\x80\xE9";
    std::string text;
    if (below(5) == 0) text += below(2) ? "C:" : "c:";
    if (below(4) == 0) text += below(2) ? "SUB\\" : "SUB/";
    text += static_cast<char>('A' + below(26));
    int length = below(12);
    for (int i = 0; i < length; ++i) {
      text += CHARACTERS[below(static_cast<int>(CHARACTERS.size()))];
    }
    return text;
  }

  std::string present_name() {
    static const char* const NAMES[] = {"DATA.TXT",   "data.txt",     "FILE.C",
                                        "DATA.TIR",   "LETTER",       "DIR.TXT",
                                        "SUB\\F.TXT", "C:SUB/F.TXT",  "NUL",
                                        "CON",        "c:\\..\\X.TXT"};
    return NAMES[below(static_cast<int>(std::size(NAMES)))];
  }

  // Cuts `text` into words at random places, the way a shell would have
  // handed them over; some words are empty.
  std::vector<std::string> split(const std::string& text) {
    if (below(3) != 0) return {text};
    std::vector<std::string> words(1);
    for (char c : text) {
      if (below(10) == 0) words.emplace_back();
      words.back() += c;
    }
    return words;
  }

  // The next argument words; *create_input says whether the file they name
  // is to be created before the run.
  std::vector<std::string> next(bool* create_input) {
    *create_input = false;
    switch (below(3)) {
      case 0:
        return split(random_bytes(driver::COMMAND_TAIL_LIMIT));
      case 1: {
        std::string name = name_like();
        *create_input = below(3) != 0;
        if (below(2) == 0) name += ' ' + random_bytes(40);
        return split(name);
      }
      default: {
        std::string name = present_name();
        switch (below(3)) {
          case 0:
            return {name};
          case 1:
            return split(name + ' ' + random_bytes(100));
          default:
            return split(name + random_bytes(20));
        }
      }
    }
  }

  std::string lines() {
    std::string bytes;
    int count = below(6);
    for (int i = 0; i < count; ++i) bytes += random_bytes(60) + "\r\n";
    return bytes;
  }

 private:
  std::mt19937 random_;
};

TEST_F(HostileArgumentTest, NeverCrashesHangsOrWritesAStrayFile) {
  Generator generate(20251223);
  int opened = 0;  // runs that got past the input open
  int fatal = 0;   // runs that ended with status 32
  for (int i = 0; i < RUNS; ++i) {
    bool create_input = false;
    std::vector<std::string> words = generate.next(&create_input);
    Names names = names_of(words);
    // Create the file a name-like argument opens, so that the run gets past
    // the input open, when it lies in a directory of the tree.
    if (create_input && names.input && names.input->is_relative()) {
      fsys::path target = work / *names.input;
      std::error_code error;
      if (fsys::is_directory(target.parent_path(), error) &&
          !fsys::exists(target, error) &&
          target.lexically_normal().string().starts_with(work.string())) {
        put(*names.input, generate.lines());
      }
    }
    SCOPED_TRACE("run " + std::to_string(i) + ": " + shown_words(words));

    Tree before = snapshot(root);
    Outcome outcome = run(words);
    ASSERT_TRUE(outcome.finished) << "hung";
    ASSERT_TRUE(outcome.status == 0 || outcome.status == 32)
        << "status " << outcome.status;
    // Headless, a bad argument writes the two usage lines, then its
    // reasons; any other ending only reasons: a fatal error its own, last,
    // and an argument of more words the line saying so. Every reason is
    // one line of its own, whatever bytes the name holds.
    const bool usage = outcome.err.starts_with(HEADLESS_USAGE_LINES);
    std::vector<std::string> reasons;
    ASSERT_TRUE(split_lines(
        outcome.err.substr(usage ? sizeof HEADLESS_USAGE_LINES - 1 : 0),
        &reasons))
        << outcome.err;
    for (const std::string& line : reasons) {
      EXPECT_TRUE(line.starts_with("tirmo: ")) << line;
    }
    const bool further =
        !reasons.empty() &&
        reasons[0].find(": further words ignored: ") != std::string::npos;
    if (outcome.status == 0) {
      EXPECT_EQ(outcome.out, "");
      EXPECT_EQ(reasons.size(), (usage ? 1u : 0u) + (further ? 1u : 0u))
          << outcome.err;
    } else {
      ++fatal;
      const std::string report = "\r\nRun time error number: ";
      ASSERT_EQ(outcome.out.size(), report.size() + 3) << outcome.out;
      EXPECT_EQ(outcome.out.substr(0, report.size()), report);
      EXPECT_FALSE(usage);
      ASSERT_EQ(reasons.size(), further ? 2u : 1u) << outcome.err;
      const int number = std::stoi(outcome.out.substr(report.size()));
      EXPECT_NE(reasons.back().find(": error " + std::to_string(number) + ": "),
                std::string::npos)
          << reasons.back();
    }
    if (!usage) ++opened;

    // Only the file the output name names may be new or changed, and never
    // when it is the input.
    std::optional<std::string> allowed;
    if (names.output) {
      allowed =
          (fsys::path("work") / *names.output).lexically_normal().string();
    }
    std::optional<std::string> input;
    if (names.input) {
      input = (fsys::path("work") / *names.input).lexically_normal().string();
    }
    Tree after = snapshot(root);
    for (const auto& [path, bytes] : before) {
      ASSERT_TRUE(after.count(path)) << path << " is gone";
      if (path != allowed || path == input) {
        EXPECT_EQ(after[path], bytes) << path << " changed";
      }
    }
    for (const auto& [path, bytes] : after) {
      if (!before.count(path)) {
        EXPECT_EQ(path, allowed) << path << " appeared";
        EXPECT_NE(bytes, "/") << path << " is a new directory";
      }
    }
    if (HasFailure()) break;
  }
  // The mix of arguments gets past the input open often enough.
  EXPECT_GE(opened, RUNS / 5);
  EXPECT_GE(fatal, RUNS / 20);
  std::printf("%d runs: %d opened their input, %d ended with status 32\n", RUNS,
              opened, fatal);
}

}  // namespace
}  // namespace tirmo::tests
