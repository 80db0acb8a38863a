// The real binary on text files of both kinds of line end: a Unix text file
// comes back with LF line ends, a DOS one with CR LF, byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "storage/temp_directory_for_test.h"

namespace {

// The binary under test, named by TIRMO_BINARY; empty when there is none.
std::string binary_under_test() {
  const char* binary = std::getenv("TIRMO_BINARY");
  return binary != nullptr && access(binary, X_OK) == 0 ? binary : "";
}

// A temporary directory to run the binary in.
class LineEndEndToEndTest : public tirmo::storage::TempDirectoryTest {
 protected:
  void SetUp() override {
    if (tirmo.empty()) GTEST_SKIP() << "TIRMO_BINARY is not set";
    TempDirectoryTest::SetUp();
  }

  // Runs tirmo on `name` in the directory, in a session of its own with no
  // input and TERM=dumb; returns its exit status.
  int run(const std::string& name) {
    pid_t pid = fork();
    if (pid == 0) {
      setsid();
      int null_in = open("/dev/null", O_RDONLY);
      int null_out = open("/dev/null", O_WRONLY);
      dup2(null_in, STDIN_FILENO);
      dup2(null_out, STDOUT_FILENO);
      dup2(null_out, STDERR_FILENO);
      setenv("TERM", "dumb", 1);
      if (chdir(dir.c_str()) != 0) _exit(99);
      execl(tirmo.c_str(), tirmo.c_str(), name.c_str(),
            static_cast<char*>(nullptr));
      _exit(98);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
  }

  const std::string tirmo = binary_under_test();
};

TEST_F(LineEndEndToEndTest, EachKindOfTextKeepsItsLineEnds) {
  const struct {
    const char* name;
    std::string bytes;
    std::string converted;
  } cases[] = {
      {"UNIX.TXT", "JOHN SMITH\nNEW YORK, NY\n\nLAST LINE",
       "John Smith\nNew York, NY\n\nLast Line\n"},
      {"DOS.TXT", "JOHN SMITH\r\nNEW YORK, NY\r\n",
       "John Smith\r\nNew York, NY\r\n"},
  };
  for (const auto& c : cases) {
    put(c.name, c.bytes);
    EXPECT_EQ(run(c.name), 0) << c.name;
    const std::string in_name = c.name;
    const std::string out_name = in_name.substr(0, in_name.find('.')) + ".TIR";
    EXPECT_EQ(get(out_name), c.converted) << c.name;
  }
}

}  // namespace
