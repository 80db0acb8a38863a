// The real binary on real files in a temporary directory, with no terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "driver/command_option.h"
#include "tests/tirmo_process_for_test.h"
#include "threads/quiet_thread.h"

namespace tirmo::tests {
namespace {

namespace fsys = std::filesystem;

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tirmo = tirmo_binary();
    if (tirmo.empty()) GTEST_SKIP() << "TIRMO_BINARY is not set";
    ASSERT_FALSE(dir.root().empty());
  }

  std::string path(const std::string& name) { return dir.path(name); }
  void put(const std::string& name, const std::string& bytes) {
    dir.put(name, bytes);
  }
  std::string get(const std::string& name) { return dir.get(name); }
  std::vector<std::string> files() { return dir.names(); }

  Launch launch(const std::vector<std::string>& args,
                rlim_t file_size_limit = 0, const std::string& work_dir = "") {
    return Launch{args, work_dir.empty() ? dir.root().string() : work_dir,
                  file_size_limit};
  }

  Outcome run(const std::vector<std::string>& args,
              const std::string& typed = "", rlim_t file_size_limit = 0) {
    return run_tirmo(tirmo, launch(args, file_size_limit), typed);
  }

  std::string tirmo;
  TemporaryDirectory dir{"tirmo-e2e"};
};

TEST_F(EndToEndTest, ConvertsTheExampleLines) {
  put("DATA.TXT", "JOHN SMITH III\r\n123 MAIN ST\r\nNEW YORK, NY 10001\r\n");
  Outcome o = run({"DATA.TXT"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(get("DATA.TIR"),
            "John Smith III\r\n123 Main St\r\nNew York, NY 10001\r\n");
  EXPECT_EQ(get("DATA.TXT"),
            "JOHN SMITH III\r\n123 MAIN ST\r\nNEW YORK, NY 10001\r\n");
}

// Under a limit of address space (ulimit -v) too low for the stack of a
// thread, or low enough for some threads and not others, with no thread to
// be had at all, and on one processor, where none is asked for, a large
// file is converted as without them: the work a thread would do is done on
// the main thread.
TEST_F(EndToEndTest, ThreadsThatCannotStartChangeNothing) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory needs more address space, "
                  "and its runtime must be loaded first";
#endif
  std::string input, converted;
  for (int i = 0; input.size() < 9 * 1024 * 1024; ++i) {
    input += "JOHN SMITH III, " + std::to_string(i) + " MAIN ST\r\n";
    converted += "John Smith III, " + std::to_string(i) + " Main St\r\n";
  }
  put("BIG.TXT", input);
  const std::string refused = path("refused.txt");
  struct Case {
    const char* what;
    rlim_t address_space_mib;
    bool no_thread;
    bool one_processor;
  };
  const Case cases[] = {
      {"8 MiB", 8, false, false},           {"9 MiB", 9, false, false},
      {"10 MiB", 10, false, false},         {"12 MiB", 12, false, false},
      {"16 MiB", 16, false, false},         {"48 MiB", 48, false, false},
      {"no thread at all", 0, true, false}, {"one processor", 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(path("BIG.TIR").c_str());
    std::remove(refused.c_str());
    Launch launched = launch({"BIG.TXT"});
    launched.address_space_limit = c.address_space_mib * 1024 * 1024;
    launched.one_processor = c.one_processor;
    if (c.no_thread) {
      launched.environment = {
          std::string("LD_PRELOAD=") + REFUSE_THREADS_FOR_TEST,
          "REFUSED_THREADS_FILE=" + refused};
    }
    const Outcome o = run_tirmo(tirmo, launched);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(get("BIG.TIR") == converted);
    // No thread is asked for where there is no processor for it.
    if (c.one_processor) {
      EXPECT_FALSE(fsys::exists(refused));
    }
  }
}

// Under a tight limit of address space (ulimit -v) a run converts as soon
// as there is room for one slot per file, the first slot of a small file
// being no larger than the file: the rest of a ring is taken only with its
// thread, and neither is needed. With less, the run ends as the fatal error
// 001 through the orderly exit, never by aborting and never as the usage of
// a wrong name. The limits count from one found on this build: the lowest
// at which a missing input is told apart, which takes no slot.
TEST_F(EndToEndTest, TightAddressSpaceConvertsOrEndsAsNoMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory needs more address space";
#endif
  const std::string one = "JOHN SMITH\r\n";
  std::string big, big_converted;
  for (int i = 0; big.size() < 12 * 256 * 1024 + 1000; ++i) {
    big += "JOHN SMITH III, " + std::to_string(i) + " MAIN ST\r\n";
    big_converted += "John Smith III, " + std::to_string(i) + " Main St\r\n";
  }
  put("ONE.TXT", one);
  put("BIG.TXT", big);
  enum Way { PLAIN, NO_THREAD, ONE_PROCESSOR };
  auto run_under = [&](rlim_t kib, Way way, const std::string& name) {
    Launch launched = launch({name});
    launched.address_space_limit = kib * 1024;
    launched.one_processor = way == ONE_PROCESSOR;
    if (way == NO_THREAD) {
      launched.environment = {std::string("LD_PRELOAD=") +
                              REFUSE_THREADS_FOR_TEST};
    }
    return run_tirmo(tirmo, launched);
  };
  auto told_missing = [&](rlim_t kib) {
    const Outcome o = run_under(kib, PLAIN, "MISSING.TXT");
    return o.status == 0 && o.err == std::string(HEADLESS_USAGE_LINES) +
                                         "tirmo: MISSING.TXT: no such file\n";
  };
  rlim_t low = 1024, high = 65536;  // KiB: the first never starts
  ASSERT_FALSE(told_missing(low));
  ASSERT_TRUE(told_missing(high));
  while (high - low > 16) {
    const rlim_t middle = (low + high) / 2;
    (told_missing(middle) ? high : low) = middle;
  }
  const rlim_t base = high;

  // A large file's whole slot is 260 KiB (from a region of 2 MiB where it
  // can be had): the input's fits from about base + 280 KiB, the output's
  // from about base + 560 KiB; a one-line file's slots are a block each.
  const struct {
    const char* what;
    int above_base_kib;
    Way way;
    const char* name;
    bool converts;
  } cases[] = {
      {"too tight for anything", -64, PLAIN, "ONE.TXT", false},
      {"a one-line file", 64, PLAIN, "ONE.TXT", true},
      {"a one-line file, threads refused", 64, NO_THREAD, "ONE.TXT", true},
      {"no slot for a large input", 64, PLAIN, "BIG.TXT", false},
      {"no slot for a large output", 400, PLAIN, "BIG.TXT", false},
      {"a large file", 900, PLAIN, "BIG.TXT", true},
      {"a large file, threads refused", 900, NO_THREAD, "BIG.TXT", true},
      {"a large file, one processor", 900, ONE_PROCESSOR, "BIG.TXT", true},
      {"a large file, some room", 2000, PLAIN, "BIG.TXT", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(base) +
                 " KiB + " + std::to_string(c.above_base_kib));
    std::remove(path("ONE.TIR").c_str());
    std::remove(path("BIG.TIR").c_str());
    const Outcome o = run_under(base + c.above_base_kib, c.way, c.name);
    const std::string output_name = std::string(c.name).substr(0, 3) + ".TIR";
    const std::string output = get(output_name);
    if (c.converts) {
      EXPECT_EQ(o.err, "");
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(o.out, "");
      EXPECT_TRUE(output == (c.name == std::string("ONE.TXT") ? "John Smith\r\n"
                                                              : big_converted));
    } else {
      EXPECT_EQ(o.status, 32);
      EXPECT_EQ(o.out, "\r\nRun time error number: 001");
      // Named by the file it lacked memory for, or by none.
      EXPECT_TRUE(o.err == "tirmo: error 1: no memory\n" ||
                  o.err == "tirmo: " + std::string(c.name) +
                               ": error 1: no memory\n" ||
                  o.err == "tirmo: " + output_name + ": error 1: no memory\n")
          << o.err;
      EXPECT_EQ(output, "");
    }
  }
  EXPECT_EQ(get("ONE.TXT"), one);
  EXPECT_TRUE(get("BIG.TXT") == big);
}

// Out of descriptors, a run raises its limit of open files to 128 once and
// tries the open once more. Where the hard limit leaves no room, a limit
// that the input's open meets ends the run as a wrong name (the usage
// lines), one that the output's open meets as error 014, and a higher one
// converts; with room to raise it, every run converts. (Which open a limit
// meets depends on what the run has open by then: the stop's pipe takes
// two descriptors where it can have them.) At the lowest limits the
// program cannot start at all: its loader or a sanitizer's runtime needs
// descriptors of its own first.
TEST_F(EndToEndTest, TooManyOpenFilesRaisesTheLimitOnceThenIsError14) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own "
                  "where the run has none left";
#endif
  put("DATA.TXT", "JOHN SMITH\r\n");
  enum Ending { NOT_STARTED, USAGE, ERROR_14, CONVERTED, OTHER };
  auto ending_under = [&](rlim_t soft, rlim_t hard) {
    std::remove(path("DATA.TIR").c_str());
    Launch launched = launch({"DATA.TXT"});
    launched.open_files_soft_limit = soft;
    launched.open_files_hard_limit = hard;
    const Outcome o = run_tirmo(tirmo, launched);
    const bool written = fsys::exists(path("DATA.TIR"));
    if (o.status == 0 && o.out.empty() &&
        o.err == std::string(HEADLESS_USAGE_LINES) +
                     "tirmo: DATA.TXT: too many open files\n" &&
        !written) {
      return USAGE;
    }
    if (o.status == 32 && o.out == "\r\nRun time error number: 014" &&
        o.err == "tirmo: DATA.TIR: error 14: too many open files\n") {
      return ERROR_14;
    }
    if (o.status == 0 && o.out.empty() && o.err.empty() &&
        get("DATA.TIR") == "John Smith\r\n") {
      return CONVERTED;
    }
    if (o.status != 0 && o.status != 32 && o.out.empty() && !written) {
      return NOT_STARTED;
    }
    return OTHER;
  };
  bool started = false, usage = false, error_14 = false;
  Ending ending = OTHER;
  for (rlim_t limit = 3; limit <= 32; ++limit) {
    SCOPED_TRACE(limit);
    ending = ending_under(limit, limit);
    started = started || ending != NOT_STARTED;
    EXPECT_TRUE(ending == USAGE || ending == ERROR_14 || ending == CONVERTED ||
                (ending == NOT_STARTED && !started))
        << ending;
    usage = usage || ending == USAGE;
    error_14 = error_14 || ending == ERROR_14;
    if (ending != NOT_STARTED) {
      EXPECT_EQ(ending_under(limit, 0), CONVERTED);
    }
  }
  EXPECT_TRUE(usage);
  EXPECT_TRUE(error_14);
  EXPECT_EQ(ending, CONVERTED);
}

// A new output has the input's permission bits less the umask, so that a
// private list stays private; an output that exists keeps its own.
TEST_F(EndToEndTest, OutputPermissionsFollowTheInput) {
  auto mode_of = [&](const std::string& name) {
    struct stat st;
    return stat(path(name).c_str(), &st) == 0 ? st.st_mode & 0777 : 07777u;
  };
  for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}}) {
      SCOPED_TRACE(std::to_string(mask) + " " + std::to_string(mode));
      put("DATA.TXT", "JANE DOE\r\n");
      ASSERT_EQ(chmod(path("DATA.TXT").c_str(), mode), 0);
      std::remove(path("DATA.TIR").c_str());
      const mode_t old_mask = umask(mask);
      EXPECT_EQ(run({"DATA.TXT"}).status, 0);
      EXPECT_EQ(mode_of("DATA.TIR"), mode & ~mask);
      // Run again over the output it made, now of another mode.
      ASSERT_EQ(chmod(path("DATA.TIR").c_str(), 0604), 0);
      EXPECT_EQ(run({"DATA.TXT"}).status, 0);
      umask(old_mask);
      EXPECT_EQ(mode_of("DATA.TIR"), 0604u);
      EXPECT_EQ(get("DATA.TIR"), "Jane Doe\r\n");
      EXPECT_EQ(mode_of("DATA.TXT"), mode);
    }
  }
}

TEST_F(EndToEndTest, NamesAsTyped) {
  put("data.txt", "MCDONALD\r\n");
  put("LETTER", "PO BOX 7\r\n");
  fsys::create_directory(path("WORK"));
  put("WORK/F.TXT", "OF\r\n");
  EXPECT_EQ(run({"data.txt"}).status, 0);
  EXPECT_EQ(get("data.TIR"), "McDonald\r\n");
  EXPECT_EQ(run({"LETTER"}).status, 0);
  EXPECT_EQ(get("LETTER.TIR"), "PO Box 7\r\n");
  EXPECT_EQ(run({"C:WORK\\F.TXT"}).status, 0);
  EXPECT_EQ(get("WORK/F.TIR"), "Of\r\n");
}

// An argument, the name its case is shown under, and the reasons it ends
// with on standard error.
struct ArgumentCase {
  const char* name;
  std::vector<std::string> args;
  std::string reasons;
};

// The line of an argument whose `word` and those after it are ignored.
std::string further_words(const std::string& word) {
  return "tirmo: " + word +
         ": further words ignored: tirmo converts one file a run\n";
}

void PrintTo(const ArgumentCase& c, std::ostream* out) {
  *out << c.name << " " << shown_words(c.args);
}

class BadArgumentTest : public EndToEndTest,
                        public testing::WithParamInterface<ArgumentCase> {};

TEST_P(BadArgumentTest, ShowsTheUsageAndCreatesNothing) {
  put("DATA.TXT", "X\r\n");
  fsys::create_directory(path("SUB.DIR"));
  const std::vector<std::string>& args = GetParam().args;
  Outcome o = run(args);
  EXPECT_EQ(o.status, 0) << (args.empty() ? "(none)" : args[0]);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, HEADLESS_USAGE_LINES + GetParam().reasons);
  EXPECT_EQ(files(), (std::vector<std::string>{"DATA.TXT", "SUB.DIR"}));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, BadArgumentTest,
    testing::Values(
        ArgumentCase{"NoArgument", {}, "tirmo: missing file name\n"},
        ArgumentCase{"EmptyWord", {""}, "tirmo: missing file name\n"},
        ArgumentCase{"BlankBeforeTheName",
                     {" DATA.TXT"},
                     "tirmo:  DATA.TXT: not an 8.3 name: a blank before the "
                     "name\n"},
        ArgumentCase{"MissingFile",
                     {"MISSING.TXT"},
                     "tirmo: MISSING.TXT: no such file\n"},
        ArgumentCase{"MissingDirectory",
                     {"NODIR\\X"},
                     "tirmo: NODIR\\X: no such directory\n"},
        ArgumentCase{"NineCharacterName",
                     {"ABCDEFGHI"},
                     "tirmo: ABCDEFGHI: not an 8.3 name: more than 8 "
                     "characters\n"},
        ArgumentCase{"LongExtension",
                     {"DATA.TEXT"},
                     "tirmo: DATA.TEXT: not an 8.3 name: more than 3 "
                     "characters after the dot\n"},
        ArgumentCase{"LongerThan20",
                     {"LONGDIRECTORY/DATA.TXT"},
                     "tirmo: LONGDIRECTORY/DATA.TXT: longer than 20 "
                     "characters, directories included\n"},
        ArgumentCase{"CharacterNotAllowed",
                     {"A+B.TXT"},
                     "tirmo: A+B.TXT: not an 8.3 name: a character not "
                     "allowed in a name: +\n"},
        ArgumentCase{"ControlCharacterShownEscaped",
                     {"NEW\nLINE.TXT"},
                     "tirmo: NEW\\nLINE.TXT: not an 8.3 name: a character "
                     "not allowed in a name: \\n\n"},
        ArgumentCase{"AccentedLetter",
                     {"M\303\234LLER.TXT"},
                     "tirmo: M\303\234LLER.TXT: not an 8.3 name: a byte above "
                     "127 (an accented letter, or any UTF-8 character)\n"},
        ArgumentCase{
            "QuotedNameWithABlank",
            {"June orders.txt"},
            further_words("orders.txt") + "tirmo: June: no such file\n"},
        ArgumentCase{"WriteOnlyDevice",
                     {"PRN"},
                     "tirmo: PRN: a device that can only be written\n"},
        ArgumentCase{"OtherDrive",
                     {"D:DATA.TXT"},
                     "tirmo: D:DATA.TXT: a drive other than C:\n"},
        ArgumentCase{"Directory", {"SUB.DIR"}, "tirmo: SUB.DIR: a directory\n"},
        ArgumentCase{"TwoDots",
                     {"A.B.C"},
                     "tirmo: A.B.C: not an 8.3 name: more than one dot\n"},
        ArgumentCase{"HelpWithASecondWord",
                     {"--help", "EXTRA"},
                     further_words("EXTRA") + "tirmo: --help: no such file\n"},
        ArgumentCase{"HelpAfterABlank",
                     {" --help"},
                     "tirmo:  --help: not an 8.3 name: a blank before the "
                     "name\n"},
        ArgumentCase{"VersionInCapitals",
                     {"--VERSION"},
                     "tirmo: --VERSION: not an 8.3 name: more than 8 "
                     "characters\n"},
        ArgumentCase{"BothOptions",
                     {"--version", "--help"},
                     further_words("--help") +
                         "tirmo: --version: not an 8.3 name: more than 8 "
                         "characters\n"}),
    NameOfCase());

// The name converted is the argument's first word; the rest is said to be
// ignored.
TEST_F(EndToEndTest, FurtherWordsAreIgnoredAndSaidToBe) {
  put("A.TXT", "JANE DOE\r\n");
  put("B.TXT", "X\r\n");
  const Outcome o = run({"A.TXT", "B.TXT", "C.TXT"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, further_words("B.TXT"));
  EXPECT_EQ(get("A.TIR"), "Jane Doe\r\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"A.TIR", "A.TXT", "B.TXT"}));
}

// An argument, the error number it ends with and the name of its case,
// and the reasons it ends with on standard error.
struct FatalCase {
  const char* name;
  std::vector<std::string> args;
  const char* number;
  std::string reasons;
};

void PrintTo(const FatalCase& c, std::ostream* out) {
  *out << c.name << " " << shown_words(c.args);
}

class FatalErrorTest : public EndToEndTest,
                       public testing::WithParamInterface<FatalCase> {};

TEST_P(FatalErrorTest, ReportsOnStandardOutput) {
  put("DATA.TIR", "KEEP\r\n");
  put("data.tir", "keep\r\n");
  put("FILE.C", "X\r\n");
  fsys::create_directory(path("OUT.TIR"));
  put("OUT.TXT", "X\r\n");
  const FatalCase& c = GetParam();
  Outcome o = run(c.args);
  EXPECT_EQ(o.status, 32) << c.args[0];
  EXPECT_EQ(o.out, std::string("\r\nRun time error number: ") + c.number);
  EXPECT_EQ(o.err, c.reasons);
  EXPECT_EQ(get("DATA.TIR"), "KEEP\r\n");
  EXPECT_EQ(get("data.tir"), "keep\r\n");
  EXPECT_FALSE(fsys::exists(path("FILE.TIRXTRA")));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, FatalErrorTest,
    testing::Values(
        FatalCase{"OutputIsTheInput",
                  {"DATA.TIR"},
                  "012",
                  "tirmo: DATA.TIR: error 12: the output name is the "
                  "input's\n"},
        FatalCase{"OutputIsTheInputInSmallLetters",
                  {"data.tir"},
                  "012",
                  "tirmo: data.TIR: error 12: the output name is the "
                  "input's\n"},
        FatalCase{"SecondWordAfterAShortExtension",
                  {"FILE.C", "EXTRA"},
                  "004",
                  further_words("EXTRA") +
                      "tirmo: FILE.TIRXTRA: error 4: illegal file name: more "
                      "than 3 characters after the dot\n"},
        FatalCase{"OutputIsADirectory",
                  {"OUT.TXT"},
                  "065",
                  "tirmo: OUT.TIR: error 65: access denied: a directory\n"}),
    NameOfCase());

// The two options answer on standard output, open nothing and draw nothing.
TEST_F(EndToEndTest, OptionsAnswerOnStandardOutput) {
  put("DATA.TXT", "X\r\n");
  const struct {
    const char* option;
    std::string out;
  } cases[] = {
      {"--help", driver::help_text()},
      {"--version", driver::version_text()},
  };
  for (const auto& c : cases) {
    Outcome o = run({c.option});
    EXPECT_EQ(o.status, 0) << c.option;
    EXPECT_EQ(o.out, c.out) << c.option;
    EXPECT_EQ(o.err, "") << c.option;
  }
  EXPECT_EQ(files(), (std::vector<std::string>{"DATA.TXT"}));
}

// With its standard output on a full disk, as `tirmo --help >/dev/full`
// runs it, an option's answer ends with status 1 and says why.
TEST_F(EndToEndTest, OptionsOnAFullDiskSayWhy) {
  for (const char* option : {"--help", "--version"}) {
    Launch launched = launch({option});
    launched.standard_input = "/dev/null";
    launched.standard_output = "/dev/full";
    const Outcome o = run_tirmo(tirmo, launched);
    EXPECT_EQ(o.status, 1) << option;
    EXPECT_EQ(o.err, "tirmo: write error: No space left on device\n") << option;
  }
}

TEST_F(EndToEndTest, ParentDirectoryNameIsRefusedAfterOpening) {
  fsys::create_directory(path("SUB"));
  put("DATA.TXT", "X\r\n");
  Outcome o = run_tirmo(tirmo, launch({"..\\DATA.TXT"}, 0, path("SUB")));
  EXPECT_EQ(o.status, 32);
  EXPECT_EQ(o.out, "\r\nRun time error number: 004");
}

TEST_F(EndToEndTest, OutputLinkedToTheInputIsRefused) {
  put("IN.TXT", "PRECIOUS DATA\r\n");
  ASSERT_EQ(link(path("IN.TXT").c_str(), path("IN.TIR").c_str()), 0);
  Outcome o = run({"IN.TXT"});
  EXPECT_EQ(o.status, 32);
  EXPECT_EQ(o.out, "\r\nRun time error number: 065");
  fsys::remove(path("IN.TIR"));
  ASSERT_EQ(symlink("IN.TXT", path("IN.TIR").c_str()), 0);
  o = run({"IN.TXT"});
  EXPECT_EQ(o.status, 32);
  EXPECT_EQ(o.out, "\r\nRun time error number: 065");
  EXPECT_EQ(get("IN.TXT"), "PRECIOUS DATA\r\n");
}

// An output name that is a symbolic link, planted where the run writes,
// is refused before anything is written or created through it; an input
// that is a link converts as the file it leads to.
TEST_F(EndToEndTest, OutputThatIsASymbolicLinkIsRefused) {
  put("IN.TXT", "JANE DOE\r\n");
  put("PRIVATE", "SECRET\r\n");
  const struct {
    const char* what;
    std::string target;
  } cases[] = {
      {"a file", "PRIVATE"},
      {"a file by its full path", path("PRIVATE")},
      {"nothing", "CREATED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(path("IN.TIR").c_str());
    ASSERT_EQ(symlink(c.target.c_str(), path("IN.TIR").c_str()), 0);
    const Outcome o = run({"IN.TXT"});
    EXPECT_EQ(o.status, 32);
    EXPECT_EQ(o.out, "\r\nRun time error number: 065");
    EXPECT_TRUE(fsys::is_symlink(path("IN.TIR")));
  }
  EXPECT_EQ(get("PRIVATE"), "SECRET\r\n");
  EXPECT_FALSE(fsys::exists(path("CREATED")));
  EXPECT_EQ(get("IN.TXT"), "JANE DOE\r\n");

  ASSERT_EQ(symlink("IN.TXT", path("LINK.TXT").c_str()), 0);
  const Outcome o = run({"LINK.TXT"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(get("LINK.TIR"), "Jane Doe\r\n");
  EXPECT_FALSE(fsys::is_symlink(path("LINK.TIR")));
}

TEST_F(EndToEndTest, FailedReadIsWrittenThenReported) {
  put("DATA.TXT", std::string("ONE\r\nTWO\0", 9));
  Outcome o = run({"DATA.TXT"});
  EXPECT_EQ(o.status, 32);
  EXPECT_EQ(o.out, "\r\nRun time error number: 018");
  EXPECT_EQ(o.err,
            "tirmo: DATA.TXT: error 18: the input ends in a NUL, an escape "
            "with nothing after it\n");
  EXPECT_EQ(get("DATA.TIR"), "One\r\nTwo\r\n");
}

// A bad byte in the input, which the system returns the bytes before and
// then fails at (a preloaded pread, as over a bad sector): every whole
// block before the one that holds it is converted, as the same bytes
// alone would be, and the line the failure cut is written with what it
// holds (an empty line when the failure came right after a line end);
// then the run ends with error 24. In the first block, on either side of
// the first slot's end, in a later slot, and in files of several slots,
// the largest read ahead on a thread as on an idle machine.
TEST_F(EndToEndTest, AFailedReadKeepsEveryBlockBeforeTheBadByte) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's runtime must be loaded first";
#endif
  auto lines_of = [](size_t length) {
    std::string text;
    for (int i = 0; text.size() < length; ++i) {
      text += "JOHN SMITH III, " + std::to_string(i * 7) + " MAIN ST\r\n";
    }
    return text;
  };
  const std::string small = lines_of(300000);
  const std::string middle = lines_of(2500000);
  const std::string large = lines_of(9 << 20);
  const struct {
    const std::string* input;
    uint64_t bad;
  } cases[] = {
      {&small, 100},     {&small, 1000},    {&small, 262143},
      {&small, 262144},  {&small, 290000},  {&middle, 2000000},
      {&large, 8500000}, {&large, 9000001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.input->size()) + " bytes, bad byte " +
                 std::to_string(c.bad));
    const std::string good = c.input->substr(0, c.bad / 512 * 512);
    put("GOOD.TXT", good);
    ASSERT_EQ(run({"GOOD.TXT"}).status, 0);
    std::string expected = get("GOOD.TIR");
    if (good.empty() || good.back() == '\n' || good.back() == '\r') {
      expected += "\r\n";
    }
    put("DATA.TXT", *c.input);
    std::remove(path("DATA.TIR").c_str());
    Launch launched = launch({"DATA.TXT"});
    launched.environment = {std::string("LD_PRELOAD=") + FAIL_PREAD_FOR_TEST +
                                " " + IDLE_MACHINE_FOR_TEST,
                            "FAIL_PREAD_AT=" + std::to_string(c.bad)};
    const Outcome o = run_tirmo(tirmo, launched);
    EXPECT_EQ(o.status, 32);
    EXPECT_EQ(o.out, "\r\nRun time error number: 024");
    EXPECT_EQ(o.err,
              "tirmo: DATA.TXT: error 24: a failure of the system in opening, "
              "reading or writing, such as an I/O error\n");
    const std::string output = get("DATA.TIR");
    EXPECT_EQ(output.size(), expected.size());
    EXPECT_TRUE(output == expected);
  }
}

TEST_F(EndToEndTest, FullDiskLeavesAPrefixOfTheOutput) {
  std::string input, full;
  for (int i = 0; i < 2000; ++i) {
    input += "RECORD NUMBER " + std::to_string(i) + "\r\n";
    full += "Record Number " + std::to_string(i) + "\r\n";
  }
  put("DATA.TXT", input);
  Outcome o = run({"DATA.TXT"}, "", 5000);
  EXPECT_EQ(o.status, 32);
  EXPECT_EQ(o.out, "\r\nRun time error number: 007");
  std::string out = get("DATA.TIR");
  EXPECT_EQ(out.size(), 5000u);
  EXPECT_EQ(out, full.substr(0, out.size()));
  EXPECT_EQ(get("DATA.TXT"), input);
}

// The file-size limit fills the disk at the third block; what comes after
// must not hide that.
TEST_F(EndToEndTest, FullDiskIsReportedBeforeLaterEndings) {
  std::string input;
  for (int i = 0; i < 100; ++i) input += "LINE NUMBER 1000 OF THE FILE\r\n";
  put("F.TXT", input + std::string(1, '\0'));
  Outcome o = run({"F.TXT"}, "", 1024);
  EXPECT_EQ(o.status, 32);
  EXPECT_EQ(o.out, "\r\nRun time error number: 007");
  EXPECT_EQ(get("F.TIR").size(), 1024u);

  TirmoProcess child(tirmo, launch({"CON"}, 1024));
  std::string lines;
  for (int i = 0; i < 100; ++i) lines += "LINE NUMBER 1000 OF THE FILE\r\n";
  ASSERT_TRUE(child.type(lines));
  child.wait_until_drained();
  child.signal(SIGTERM);
  o = child.finish();
  EXPECT_EQ(o.status, 32);
  EXPECT_EQ(o.out, "\r\nRun time error number: 007");
  EXPECT_EQ(get("CON.TIR").size(), 1024u);
}

// A console that is not a terminal is DOS or Unix text as its first line
// end says; after it, an LF alone ends a line as a CR does.
TEST_F(EndToEndTest, ConsoleInput) {
  const struct {
    const char* typed;
    const char* converted;
  } cases[] = {
      {"JANE DOE\r\nSPRINGFIELD, IL\nLAST",
       "Jane Doe\r\nSpringfield, IL\r\nLast\r\n"},
      {"JANE DOE\nSPRINGFIELD, IL\r\nLAST",
       "Jane Doe\nSpringfield, IL\nLast\n"},
      {"JANE DOE\rSPRINGFIELD, IL\n", "Jane Doe\r\nSpringfield, IL\r\n"},
      {"LAST", "Last\r\n"},
  };
  for (const auto& c : cases) {
    std::remove(path("CON.TIR").c_str());
    EXPECT_EQ(run({"CON"}, c.typed).status, 0) << c.typed;
    EXPECT_EQ(get("CON.TIR"), c.converted) << c.typed;
  }
  Outcome o;
  o = run({"nul"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(get("nul.TIR"), "");
}

// Piped in, a first line that fills a record before it ends gives the
// output the same line ends, byte for byte, as the same bytes read from a
// disk file: the record's end waits for the byte that ends the line.
TEST_F(EndToEndTest, PipedLongFirstLineEndsAsOnDisk) {
  const std::string a500(500, 'A');
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"500 LF", a500 + "\nB\n"},
      {"501 LF", a500 + "A\nB\n"},
      {"1000 LF", a500 + a500 + "\nB\n"},
      {"1001 LF", a500 + a500 + "A\nB\nC"},
      {"TAB to 500 LF", a500.substr(0, 497) + "\tA\nB\n"},
      {"TAB to 500 then LF", a500.substr(0, 497) + "\t\nB\n"},
      {"500 CR LF", a500 + "\r\nB\r\n"},
      {"501 CR LF", a500 + "A\r\nB\r\n"},
      {"TAB to 500 CR LF", a500.substr(0, 497) + "\tA\r\nB\r\n"},
      {"1200 and no line end", a500 + a500 + a500.substr(0, 200)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put("DISK.TXT", c.bytes);
    std::remove(path("DISK.TIR").c_str());
    std::remove(path("CON.TIR").c_str());
    EXPECT_EQ(run({"DISK.TXT"}).status, 0);
    EXPECT_EQ(run({"CON"}, c.bytes).status, 0);
    const std::string disk = get("DISK.TIR");
    EXPECT_FALSE(disk.empty());
    EXPECT_TRUE(get("CON.TIR") == disk)
        << "piped: " << shown_words({get("CON.TIR")})
        << "\non disk: " << shown_words({disk});
  }
  EXPECT_EQ(run({"CON"}, a500 + "A\nB\n").status, 0);
  EXPECT_TRUE(get("CON.TIR") == "A" + std::string(499, 'a') + "\nA\nB\n");
}

TEST_F(EndToEndTest, SignalsEndTheRunAtARecordBoundary) {
  const struct {
    int signal;
    int status;
  } cases[] = {{SIGINT, 150}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const auto& c : cases) {
    TirmoProcess child(tirmo, launch({"CON"}));
    std::string lines, expected;
    for (int i = 0; i < 300; ++i) {
      lines += "LINE " + std::to_string(i) + "\r\n";
      expected += "Line " + std::to_string(i) + "\r\n";
    }
    ASSERT_TRUE(child.type(lines));
    child.wait_until_drained();
    child.signal(c.signal);
    Outcome o = child.finish();
    EXPECT_EQ(o.status, c.status) << c.signal;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(get("CON.TIR"), expected) << c.signal;
  }
}

TEST_F(EndToEndTest, SecondRunOnTheSameOutputIsRefused) {
  TirmoProcess first(tirmo, launch({"CON"}));
  ASSERT_TRUE(first.type("FIRST RUN\r\n"));
  first.wait_until_drained();
  Outcome second = run({"CON"}, "SECOND RUN\r\n");
  EXPECT_EQ(second.status, 32);
  EXPECT_EQ(second.out, "\r\nRun time error number: 065");
  Outcome o = first.finish();
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(get("CON.TIR"), "First Run\r\n");
}

TEST_F(EndToEndTest, ClosedPipeStillGivesTheStatus) {
  put("DATA.TIR", "X\r\n");
  TirmoProcess child(tirmo, launch({"DATA.TIR"}));
  child.close_standard_output();
  Outcome o = child.finish();
  EXPECT_EQ(o.status, 32);
}

}  // namespace
}  // namespace tirmo::tests
