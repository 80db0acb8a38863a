// The real binary on real files in a temporary directory, with no terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fsys = std::filesystem;

const char* const USAGE_LINES =
    "FILE NAME MISSING OR WRONG!\nRUN PROGRAM AS:   TIRMO filename\n";

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string read_all_fd(int fd) {
  std::string bytes;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
  return bytes;
}

// A running tirmo, in its own session so that it has no terminal.
struct Child {
  pid_t pid = -1;
  int in = -1;  // its standard input, for CON
  int out = -1;
  int err = -1;

  Outcome wait_for() {
    if (in >= 0) close(in);
    Outcome outcome;
    outcome.out = read_all_fd(out);
    outcome.err = read_all_fd(err);
    close(out);
    close(err);
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.status =
        WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    return outcome;
  }
};

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* binary = std::getenv("TIRMO_BINARY");
    if (binary == nullptr || access(binary, X_OK) != 0) {
      GTEST_SKIP() << "TIRMO_BINARY is not set";
    }
    tirmo = binary;
    char pattern[] = "/tmp/tirmo-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    if (!dir.empty()) fsys::remove_all(dir);
  }

  std::string path(const std::string& name) { return dir + "/" + name; }
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& entry : fsys::directory_iterator(dir)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  Child start(const std::vector<std::string>& args, rlim_t file_size_limit = 0,
              const std::string& work_dir = "") {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    EXPECT_EQ(pipe(in_pipe), 0);
    EXPECT_EQ(pipe(out_pipe), 0);
    EXPECT_EQ(pipe(err_pipe), 0);
    std::string cwd = work_dir.empty() ? dir : work_dir;
    pid_t pid = fork();
    if (pid == 0) {
      setsid();
      dup2(in_pipe[0], 0);
      dup2(out_pipe[1], 1);
      dup2(err_pipe[1], 2);
      for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1],
                     err_pipe[0], err_pipe[1]}) {
        close(fd);
      }
      if (file_size_limit != 0) {
        struct rlimit limit = {file_size_limit, file_size_limit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      if (chdir(cwd.c_str()) != 0) _exit(99);
      std::vector<char*> argv = {const_cast<char*>(tirmo.c_str())};
      for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(tirmo.c_str(), argv.data());
      _exit(98);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    return Child{pid, in_pipe[1], out_pipe[0], err_pipe[0]};
  }

  Outcome run(const std::vector<std::string>& args,
              const std::string& typed = "", rlim_t file_size_limit = 0) {
    Child child = start(args, file_size_limit);
    if (!typed.empty()) {
      EXPECT_EQ(write(child.in, typed.data(), typed.size()),
                static_cast<ssize_t>(typed.size()));
    }
    return child.wait_for();
  }

  // Waits until the child has taken everything written to its input (up
  // to 30 s, for a loaded machine).
  static void wait_until_drained(const Child& child) {
    for (int i = 0; i < 3000; ++i) {
      int unread = 0;
      ioctl(child.in, FIONREAD, &unread);
      if (unread == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  std::string tirmo;
  std::string dir;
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

TEST_F(EndToEndTest, BadArgumentEndings) {
  put("DATA.TXT", "X\r\n");
  fsys::create_directory(path("SUB.DIR"));
  const std::vector<std::vector<std::string>> cases = {
      {},           {""},          {" DATA.TXT"}, {"MISSING.TXT"},
      {"NODIR\\X"}, {"ABCDEFGHI"}, {"PRN"},       {"D:DATA.TXT"},
      {"SUB.DIR"},  {"A.B.C"},
  };
  for (const auto& args : cases) {
    Outcome o = run(args);
    EXPECT_EQ(o.status, 0) << (args.empty() ? "(none)" : args[0]);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, USAGE_LINES);
  }
  EXPECT_EQ(files(), (std::vector<std::string>{"DATA.TXT", "SUB.DIR"}));
}

TEST_F(EndToEndTest, FatalErrorsReportOnStandardOutput) {
  put("DATA.TIR", "KEEP\r\n");
  put("data.tir", "keep\r\n");
  put("FILE.C", "X\r\n");
  fsys::create_directory(path("OUT.TIR"));
  put("OUT.TXT", "X\r\n");
  const struct {
    std::vector<std::string> args;
    const char* number;
  } cases[] = {
      {{"DATA.TIR"}, "012"},
      {{"data.tir"}, "012"},
      {{"FILE.C", "EXTRA"}, "004"},
      {{"OUT.TXT"}, "065"},  // the output name is a directory
  };
  for (const auto& c : cases) {
    Outcome o = run(c.args);
    EXPECT_EQ(o.status, 32) << c.args[0];
    EXPECT_EQ(o.out, std::string("\r\nRun time error number: ") + c.number);
    EXPECT_EQ(o.err, "");
  }
  EXPECT_EQ(get("DATA.TIR"), "KEEP\r\n");
  EXPECT_EQ(get("data.tir"), "keep\r\n");
  EXPECT_FALSE(fsys::exists(path("FILE.TIRXTRA")));
}

TEST_F(EndToEndTest, ParentDirectoryNameIsRefusedAfterOpening) {
  fsys::create_directory(path("SUB"));
  put("DATA.TXT", "X\r\n");
  Child child = start({"..\\DATA.TXT"}, 0, path("SUB"));
  Outcome o = child.wait_for();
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

TEST_F(EndToEndTest, FailedReadIsWrittenThenReported) {
  put("DATA.TXT", std::string("ONE\r\nTWO\0", 9));
  Outcome o = run({"DATA.TXT"});
  EXPECT_EQ(o.status, 32);
  EXPECT_EQ(o.out, "\r\nRun time error number: 018");
  EXPECT_EQ(get("DATA.TIR"), "One\r\nTwo\r\n");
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

  Child child = start({"CON"}, 1024);
  std::string lines;
  for (int i = 0; i < 100; ++i) lines += "LINE NUMBER 1000 OF THE FILE\n";
  ASSERT_EQ(write(child.in, lines.data(), lines.size()),
            static_cast<ssize_t>(lines.size()));
  wait_until_drained(child);
  kill(child.pid, SIGTERM);
  o = child.wait_for();
  EXPECT_EQ(o.status, 32);
  EXPECT_EQ(o.out, "\r\nRun time error number: 007");
  EXPECT_EQ(get("CON.TIR").size(), 1024u);
}

TEST_F(EndToEndTest, ConsoleInput) {
  Outcome o = run({"CON"}, "JANE DOE\nSPRINGFIELD, IL\r\nLAST");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(get("CON.TIR"), "Jane Doe\r\nSpringfield, IL\r\nLast\r\n");
  o = run({"nul"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(get("nul.TIR"), "");
}

TEST_F(EndToEndTest, SignalsEndTheRunAtARecordBoundary) {
  const struct {
    int signal;
    int status;
  } cases[] = {{SIGINT, 150}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const auto& c : cases) {
    Child child = start({"CON"});
    std::string lines, expected;
    for (int i = 0; i < 300; ++i) {
      lines += "LINE " + std::to_string(i) + "\n";
      expected += "Line " + std::to_string(i) + "\r\n";
    }
    ASSERT_EQ(write(child.in, lines.data(), lines.size()),
              static_cast<ssize_t>(lines.size()));
    wait_until_drained(child);
    kill(child.pid, c.signal);
    Outcome o = child.wait_for();
    EXPECT_EQ(o.status, c.status) << c.signal;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(get("CON.TIR"), expected) << c.signal;
  }
}

TEST_F(EndToEndTest, SecondRunOnTheSameOutputIsRefused) {
  Child first = start({"CON"});
  const std::string line = "FIRST RUN\n";
  ASSERT_EQ(write(first.in, line.data(), line.size()), 10);
  wait_until_drained(first);
  Outcome second = run({"CON"}, "SECOND RUN\n");
  EXPECT_EQ(second.status, 32);
  EXPECT_EQ(second.out, "\r\nRun time error number: 065");
  Outcome o = first.wait_for();
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(get("CON.TIR"), "First Run\r\n");
}

TEST_F(EndToEndTest, ClosedPipeStillGivesTheStatus) {
  put("DATA.TIR", "X\r\n");
  Child child = start({"DATA.TIR"});
  close(child.out);
  child.out = open("/dev/null", O_RDONLY);
  Outcome o = child.wait_for();
  EXPECT_EQ(o.status, 32);
}

}  // namespace
