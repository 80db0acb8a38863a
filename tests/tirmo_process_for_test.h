// Test support for the tests that run the real binary: a temporary
// directory of files, the one runner of the binary (started with no
// terminal), what it ended with, and the texts every such test compares
// against.
#ifndef TIRMO_TESTS_TIRMO_PROCESS_FOR_TEST_H_
#define TIRMO_TESTS_TIRMO_PROCESS_FOR_TEST_H_

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace tirmo::tests {

// The two usage lines a headless bad argument writes to standard error.
inline constexpr char HEADLESS_USAGE_LINES[] =
    "FILE NAME MISSING OR WRONG!\nRUN PROGRAM AS:   TIRMO filename\n";

// The binary under test, as TIRMO_BINARY names it, made absolute; empty
// when that is not set or names no executable file (the tests then skip).
std::string tirmo_binary();

// A fresh directory under /tmp (or `parent`), removed with everything in
// it when the object goes.
class TemporaryDirectory {
 public:
  // `prefix` starts the directory's name, for a reader of /tmp.
  explicit TemporaryDirectory(const std::string& prefix = "tirmo-test",
                              const std::string& parent = "/tmp");
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  // The directory itself; empty when it could not be made.
  const std::filesystem::path& root() const { return root_; }
  // The path of `relative` inside it.
  std::string path(const std::filesystem::path& relative) const;
  // Creates or replaces the file `relative`, holding exactly `bytes`.
  void put(const std::filesystem::path& relative,
           const std::string& bytes) const;
  // The bytes of the file `relative`; empty when it does not exist.
  std::string get(const std::filesystem::path& relative) const;
  // The names directly inside the directory, sorted.
  std::vector<std::string> names() const;

 private:
  std::filesystem::path root_;
};

// The bytes of the file at `path`; empty when it cannot be read.
std::string read_whole_file(const std::filesystem::path& path);

// How a run of the binary ended.
struct Outcome {
  bool finished = false;  // false: it outlived its bound and was killed
  int status = -1;        // its exit status, or 1000 + the ending signal
  std::string out;        // all it wrote to standard output
  std::string err;        // all it wrote to standard error
};

// How to start the binary.
struct Launch {
  std::vector<std::string> arguments;  // argv[1] onward
  std::string work_directory;          // its working directory
  rlim_t file_size_limit = 0;          // RLIMIT_FSIZE in bytes; 0: none
  rlim_t address_space_limit = 0;      // RLIMIT_AS in bytes; 0: none
  bool one_processor = false;          // runs on the first it may use
  // NAME=value, added to ours, each in place of ours of that NAME.
  std::vector<std::string> environment = {};
  // The file it reads as standard input; empty: a pipe the test types into.
  std::string standard_input = {};
  // The file it writes its standard output to (one that exists, such as
  // /dev/full); empty: a pipe the test reads.
  std::string standard_output = {};
  // Standard descriptors (0, 1, 2) closed before the exec, so that the
  // program starts without them.
  std::vector<int> closed_descriptors = {};
  // RLIMIT_NOFILE's soft and hard limits; 0: as ours.
  rlim_t open_files_soft_limit = 0;
  rlim_t open_files_hard_limit = 0;
};

// The binary running in a session of its own, so that it has no
// controlling terminal and draws nothing; its standard input and output
// (unless Launch names files for them) and error are pipes held by the
// test.
class TirmoProcess {
 public:
  // Starts `binary` as `launch` says, with limits and working directory
  // set in the child before the exec (exit status 99: the directory could
  // not be entered; 97: the standard input or output could not be opened;
  // 98: the exec failed). Does not wait for it.
  TirmoProcess(const std::string& binary, const Launch& launch);
  // Kills and reaps the process if finish() was not called.
  ~TirmoProcess();
  TirmoProcess(const TirmoProcess&) = delete;
  TirmoProcess& operator=(const TirmoProcess&) = delete;

  // False when the pipes or the fork failed.
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Writes all of `bytes` to its standard input; false when that fails or
  // its standard input is a file.
  bool type(const std::string& bytes);

  // Waits until it has taken everything written to its standard input (up
  // to 30 s, for a loaded machine), and then a moment more.
  void wait_until_drained() const;

  // Sends it `signal_number`.
  void signal(int signal_number) const;

  // From now on what it writes to standard output goes nowhere: the test's
  // end of that pipe is closed.
  void close_standard_output();

  // Closes its standard input, collects standard output and error to their
  // ends and waits for the process to end. A process still running after
  // `bound` is killed, and the outcome says it did not finish.
  Outcome finish(std::chrono::milliseconds bound = std::chrono::minutes(2));

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
};

// Runs the binary to its end with `typed` on its standard input.
Outcome run_tirmo(const std::string& binary, const Launch& launch,
                  const std::string& typed = "",
                  std::chrono::milliseconds bound = std::chrono::minutes(2));

// The argument words shown readably in a failure message: each word in
// brackets, bytes outside printable ASCII and the backslash as \xHH.
std::string shown_words(const std::vector<std::string>& words);

// The name generator of parameterised tests whose cases carry a `name`
// (letters and digits only), so that a failure names its case in words.
struct NameOfCase {
  template <typename ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    return info.param.name;
  }
};

}  // namespace tirmo::tests

#endif  // TIRMO_TESTS_TIRMO_PROCESS_FOR_TEST_H_
