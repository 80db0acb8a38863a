#include "tests/tirmo_process_for_test.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace tirmo::tests {

namespace fsys = std::filesystem;

namespace {

// The part of an environment entry NAME=value up to and with its '='.
std::string name_of(const std::string& entry) {
  return entry.substr(0, entry.find('=') + 1);
}

// Sets the limit `resource` to `soft` and `hard` where they are not 0,
// leaving the other as it is.
void set_limit(int resource, rlim_t soft, rlim_t hard) {
  if (soft == 0 && hard == 0) return;
  struct rlimit limit;
  if (getrlimit(resource, &limit) != 0) return;
  if (soft != 0) limit.rlim_cur = soft;
  if (hard != 0) limit.rlim_max = hard;
  setrlimit(resource, &limit);
}

// In the child: makes descriptor `fd` the file `path` opened with
// `flags`, or `pipe_end` when `path` is empty. False when the file cannot
// be opened.
bool make_standard(int fd, const std::string& path, int flags, int pipe_end) {
  if (path.empty()) return dup2(pipe_end, fd) == fd;
  const int opened = open(path.c_str(), flags);
  if (opened < 0) return false;
  if (opened != fd) {
    dup2(opened, fd);
    close(opened);
  }
  return true;
}

}  // namespace

std::string tirmo_binary() {
  const char* binary = std::getenv("TIRMO_BINARY");
  if (binary == nullptr || access(binary, X_OK) != 0) return "";
  // The runs start in directories of their own.
  return fsys::absolute(binary).string();
}

TemporaryDirectory::TemporaryDirectory(const std::string& prefix,
                                       const std::string& parent) {
  std::string pattern = parent + "/" + prefix + "-XXXXXX";
  if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  if (!root_.empty()) fsys::remove_all(root_, ignored);
}

std::string TemporaryDirectory::path(const fsys::path& relative) const {
  return (root_ / relative).string();
}

void TemporaryDirectory::put(const fsys::path& relative,
                             const std::string& bytes) const {
  std::ofstream(root_ / relative, std::ios::binary) << bytes;
}

std::string TemporaryDirectory::get(const fsys::path& relative) const {
  return read_whole_file(root_ / relative);
}

std::vector<std::string> TemporaryDirectory::names() const {
  std::vector<std::string> names;
  for (const auto& entry : fsys::directory_iterator(root_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_whole_file(const fsys::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TirmoProcess::TirmoProcess(const std::string& binary, const Launch& launch) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0) return;
  if (pipe(out_pipe) != 0) {
    close(in_pipe[0]);
    close(in_pipe[1]);
    return;
  }
  if (pipe(err_pipe) != 0) {
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) {
      close(fd);
    }
    return;
  }
  // Everything the child needs is prepared before the fork.
  std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
  for (const std::string& argument : launch.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string name = name_of(*entry);
    if (std::none_of(
            launch.environment.begin(), launch.environment.end(),
            [&](const std::string& set) { return name_of(set) == name; })) {
      envp.push_back(*entry);
    }
  }
  for (const std::string& entry : launch.environment) {
    envp.push_back(const_cast<char*>(entry.c_str()));
  }
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (!make_standard(0, launch.standard_input, O_RDONLY, in_pipe[0]) ||
        !make_standard(1, launch.standard_output, O_WRONLY, out_pipe[1])) {
      _exit(97);
    }
    dup2(err_pipe[1], 2);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1],
                   err_pipe[0], err_pipe[1]}) {
      close(fd);
    }
    for (int fd : launch.closed_descriptors) close(fd);
    set_limit(RLIMIT_FSIZE, launch.file_size_limit, launch.file_size_limit);
    set_limit(RLIMIT_AS, launch.address_space_limit,
              launch.address_space_limit);
    set_limit(RLIMIT_NOFILE, launch.open_files_soft_limit,
              launch.open_files_hard_limit);
    if (launch.one_processor) {
      cpu_set_t allowed, first;
      CPU_ZERO(&first);
      if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
          if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &first);
            break;
          }
        }
        sched_setaffinity(0, sizeof first, &first);
      }
    }
    if (!launch.work_directory.empty() &&
        chdir(launch.work_directory.c_str()) != 0) {
      _exit(99);
    }
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(98);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  in_ = in_pipe[1];
  out_ = out_pipe[0];
  err_ = err_pipe[0];
  if (!launch.standard_input.empty()) {
    // Nobody reads the pipe: the program reads the file.
    close(in_);
    in_ = -1;
  }
  if (pid < 0) {
    for (int fd : {in_, out_, err_}) {
      if (fd >= 0) close(fd);
    }
    in_ = out_ = err_ = -1;
    return;
  }
  pid_ = pid;
}

TirmoProcess::~TirmoProcess() {
  if (pid_ > 0) finish(std::chrono::milliseconds(0));
}

bool TirmoProcess::type(const std::string& bytes) {
  if (in_ < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(in_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void TirmoProcess::wait_until_drained() const {
  for (int i = 0; i < 3000; ++i) {
    int unread = 0;
    ioctl(in_, FIONREAD, &unread);
    if (unread == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void TirmoProcess::signal(int signal_number) const {
  if (pid_ > 0) kill(pid_, signal_number);
}

void TirmoProcess::close_standard_output() {
  if (out_ >= 0) close(out_);
  out_ = -1;
}

Outcome TirmoProcess::finish(std::chrono::milliseconds bound) {
  Outcome outcome;
  if (pid_ <= 0) return outcome;
  const auto deadline = std::chrono::steady_clock::now() + bound;
  if (in_ >= 0) close(in_);
  in_ = -1;

  // Both pipes are read together, so that a full one never blocks the
  // process while the other is being waited on.
  int* const fds[2] = {&out_, &err_};
  std::string* const texts[2] = {&outcome.out, &outcome.err};
  for (;;) {
    pollfd polled[2];
    int count = 0;
    int which[2];
    for (int i = 0; i < 2; ++i) {
      if (*fds[i] < 0) continue;
      polled[count] = {*fds[i], POLLIN, 0};
      which[count++] = i;
    }
    if (count == 0) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    const int ready = poll(polled, count, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    for (int k = 0; k < count; ++k) {
      if (polled[k].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(polled[k].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(*fds[which[k]]);
        *fds[which[k]] = -1;
      } else {
        texts[which[k]]->append(buffer, static_cast<size_t>(n));
      }
    }
  }

  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(pid_, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  if (ended == pid_) {
    outcome.finished = true;
    outcome.status =
        WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  } else {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  for (int* fd : fds) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  pid_ = -1;
  return outcome;
}

Outcome run_tirmo(const std::string& binary, const Launch& launch,
                  const std::string& typed, std::chrono::milliseconds bound) {
  TirmoProcess process(binary, launch);
  if (!process.started()) return Outcome{};
  if (!typed.empty()) process.type(typed);
  return process.finish(bound);
}

std::string shown_words(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    text += "[";
    for (unsigned char c : word) {
      if (c >= 0x20 && c < 0x7F && c != '\\') {
        text += static_cast<char>(c);
      } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        text += hex;
      }
    }
    text += "]";
  }
  return text;
}

}  // namespace tirmo::tests
