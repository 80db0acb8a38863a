// The real binary on text files of both kinds of line end: a Unix text file
// comes back with LF line ends, a DOS one with CR LF, byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class LineEndEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* binary = std::getenv("TIRMO_BINARY");
    if (binary == nullptr || access(binary, X_OK) != 0) {
      GTEST_SKIP() << "TIRMO_BINARY is not set";
    }
    tirmo = binary;
    char pattern[] = "/tmp/tirmo-line-end-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }

  // Runs tirmo on `name` in the directory, in a session of its own with no
  // input and TERM=dumb; returns its exit status.
  int run(const std::string& name) {
    pid_t pid = fork();
    if (pid == 0) {
      setsid();
      freopen("/dev/null", "r", stdin);
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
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
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string tirmo;
  std::string dir;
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
    std::string out_name =
        std::string(c.name).substr(0, std::string(c.name).find('.')) + ".TIR";
    EXPECT_EQ(get(out_name), c.converted) << c.name;
  }
}

}  // namespace
