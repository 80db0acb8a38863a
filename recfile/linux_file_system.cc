// The Linux file layer: locks for sharing, errno to error numbers, the
// refusal of anything but regular files, and the windows that turn 512-byte
// block calls into few large system calls.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "recfile/file_system.h"
#include "recfile/record_file.h"

namespace tirmo::recfile {
namespace {

// The open-file limit the design raises to once when it runs out.
constexpr rlim_t OPEN_FILE_LIMIT = 128;

// Why the windows exist: the record files above read and write 512-byte
// blocks, and one system call per block costs several times the work done
// on its bytes. So each open file has one window of WINDOW_SIZE bytes:
// - reading, one pread fills it from the block asked for onwards, and the
//   following block reads are served from it;
// - writing, consecutive block writes gather in it, and it is written with
//   one pwrite loop when it is full, before a set-length, before a read, and
//   at close (and before a write that does not continue it).
// What it changes: the blocks the record files have written are on disk
// only once their window is written, so a process killed outright (SIGKILL,
// a crash) loses at most one window of output; every orderly ending closes
// the file and so writes it. A disk filling up is noticed by the call that
// writes the window, which reports the 7 (or 24) for it; from then on
// nothing more of that file is written, so it stays a prefix of the output.
// And a reader sees the input as it was when the window was filled.
constexpr size_t WINDOW_SIZE = 128 * 1024;

// pread until `length` bytes or the end of the file; -1 on failure.
ssize_t read_fully(int fd, uint64_t position, uint8_t* buffer, size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t n = pread(fd, buffer + done, length - done,
                      static_cast<off_t>(position + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// pwrite all `length` bytes; 0, or 7 when the disk (or the file-size limit)
// takes fewer, or 24.
int write_fully(int fd, uint64_t position, const uint8_t* buffer,
                size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t n = pwrite(fd, buffer + done, length - done,
                       static_cast<off_t>(position + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) {
        return ERROR_DISK_FULL;
      }
      return ERROR_OTHER;
    }
    if (n == 0) return ERROR_DISK_FULL;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// The window of one open file.
struct Window {
  enum class Mode : uint8_t { EMPTY, READING, WRITING };
  std::unique_ptr<uint8_t[]> bytes;  // null: no memory, calls go straight
  Mode mode = Mode::EMPTY;
  uint64_t start = 0;  // file position of bytes[0]
  size_t fill = 0;     // bytes of it that hold file data
  int failed = 0;      // the error a write of it failed with; sticks
};

bool directory_exists(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string directory;
  if (slash == std::string::npos) {
    directory = ".";
  } else if (slash == 0) {
    directory = "/";
  } else {
    directory = path.substr(0, slash);
  }
  struct stat st;
  return stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int open_error(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
      return directory_exists(path) ? ERROR_FILE_NOT_FOUND
                                    : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:  // a directory is not a file to read or write
    case ENXIO:   // a socket, or a device with nothing behind it
    case EWOULDBLOCK:
      return ERROR_ACCESS_DENIED;
    case EROFS:
      return ERROR_WRITE_PROTECTED;
    case ENAMETOOLONG:
      return ERROR_ILLEGAL_NAME;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_FILES;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    default:
      return ERROR_OTHER;
  }
}

// Raises the soft limit of open files to 128 when it is lower. Returns
// whether it was raised.
bool raise_open_file_limit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur >= OPEN_FILE_LIMIT) return false;
  rlim_t wanted = OPEN_FILE_LIMIT;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) {
    wanted = limit.rlim_max;
  }
  if (wanted <= limit.rlim_cur) return false;
  limit.rlim_cur = wanted;
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// open(2), with the one retry after raising the open-file limit.
int open_with_retry(const std::string& path, int flags, int* fd) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    *fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (*fd >= 0) return 0;
    int error = errno;
    if ((error == EMFILE || error == ENFILE) && attempt == 0) {
      raise_open_file_limit();
      continue;
    }
    return open_error(error, path);
  }
  return ERROR_TOO_MANY_FILES;
}

class LinuxFileSystem : public FileSystem {
 public:
  LinuxFileSystem(const volatile sig_atomic_t* stop_requested,
                  std::function<void()> before_console_wait)
      : stop_requested_(stop_requested),
        before_console_wait_(std::move(before_console_wait)) {}

  int open_input(const std::string& path, FileHandle* handle) override {
    int fd = -1;
    if (int error = open_with_retry(path, O_RDONLY, &fd)) return error;
    if (int error = hold(fd, LOCK_SH)) return error;
    *handle = fd;
    return 0;
  }

  int open_output(const std::string& path, FileHandle* handle) override {
    // Not O_TRUNC: the file is emptied only once it is held and known not
    // to be one of our open files under another name.
    int fd = -1;
    if (int error = open_with_retry(path, O_RDWR | O_CREAT, &fd)) {
      return error;
    }
    if (int error = hold(fd, LOCK_EX)) return error;
    if (ftruncate(fd, 0) != 0) {
      forget(fd);
      return ERROR_SET_LENGTH_OR_CLOSE;
    }
    *handle = fd;
    return 0;
  }

  int read_block(FileHandle handle, uint64_t position, uint8_t* buffer,
                 size_t length, size_t* got) override {
    Window& w = window(handle);
    if (w.mode == Window::Mode::WRITING) {
      if (int error = write_window(handle, w)) return error;
    }
    if (!w.bytes) {
      ssize_t n = read_fully(handle, position, buffer, length);
      if (n < 0) return ERROR_OTHER;
      *got = static_cast<size_t>(n);
      return 0;
    }
    bool inside = w.mode == Window::Mode::READING && position >= w.start &&
                  position + length <= w.start + w.fill;
    if (!inside) {
      w.mode = Window::Mode::EMPTY;
      ssize_t n = read_fully(handle, position, w.bytes.get(), WINDOW_SIZE);
      if (n < 0) return ERROR_OTHER;
      w.mode = Window::Mode::READING;
      w.start = position;
      w.fill = static_cast<size_t>(n);
    }
    size_t offset = static_cast<size_t>(position - w.start);
    size_t n = std::min(length, w.fill - offset);
    std::memcpy(buffer, w.bytes.get() + offset, n);
    *got = n;
    return 0;
  }

  int write_block(FileHandle handle, uint64_t position, const uint8_t* buffer,
                  size_t length) override {
    Window& w = window(handle);
    if (w.failed) return w.failed;
    if (w.mode == Window::Mode::READING) w.mode = Window::Mode::EMPTY;
    if (w.mode == Window::Mode::WRITING &&
        (position != w.start + w.fill || length > WINDOW_SIZE - w.fill)) {
      if (int error = write_window(handle, w)) return error;
    }
    if (!w.bytes || length >= WINDOW_SIZE) {
      w.failed = write_fully(handle, position, buffer, length);
      return w.failed;
    }
    if (w.mode == Window::Mode::EMPTY) {
      w.mode = Window::Mode::WRITING;
      w.start = position;
      w.fill = 0;
    }
    std::memcpy(w.bytes.get() + w.fill, buffer, length);
    w.fill += length;
    if (w.fill == WINDOW_SIZE) return write_window(handle, w);
    return 0;
  }

  int flush(FileHandle handle) override {
    Window& w = window(handle);
    if (w.failed) return w.failed;
    if (w.mode == Window::Mode::WRITING) return write_window(handle, w);
    return 0;
  }

  int length(FileHandle handle, uint64_t* length) override {
    struct stat st;
    if (fstat(handle, &st) != 0) return ERROR_OTHER;
    *length = static_cast<uint64_t>(st.st_size);
    const Window& w = window(handle);
    if (w.mode == Window::Mode::WRITING) {
      *length = std::max(*length, w.start + w.fill);
    }
    return 0;
  }

  int set_length(FileHandle handle, uint64_t length) override {
    Window& w = window(handle);
    if (w.failed) return w.failed;
    if (w.mode == Window::Mode::WRITING) {
      if (int error = write_window(handle, w)) return error;
    }
    w.mode = Window::Mode::EMPTY;
    if (ftruncate(handle, static_cast<off_t>(length)) != 0) {
      return ERROR_SET_LENGTH_OR_CLOSE;
    }
    return 0;
  }

  int close(FileHandle handle) override {
    int error = 0;
    Window& w = window(handle);
    if (w.mode == Window::Mode::WRITING) error = write_window(handle, w);
    forget_window(handle);
    if (::close(handle) != 0 && errno != EINTR && !error) {
      error = ERROR_SET_LENGTH_OR_CLOSE;
    }
    return error;
  }

  int read_console(uint8_t* buffer, size_t capacity, size_t* got) override {
    while (true) {
      // A break noted since the last read is not kept waiting for a line.
      if (stop_requested_ != nullptr && *stop_requested_) {
        *got = 0;
        return 0;
      }
      if (before_console_wait_) before_console_wait_();
      ssize_t n = read(STDIN_FILENO, buffer, capacity);
      if (n >= 0) {
        *got = static_cast<size_t>(n);
        return 0;
      }
      if (errno == EINTR) {
        if (stop_requested_ != nullptr && *stop_requested_) {
          *got = 0;
          return 0;
        }
        continue;
      }
      // No standard input at all reads as an empty console.
      if (errno == EBADF) {
        *got = 0;
        return 0;
      }
      return ERROR_OTHER;
    }
  }

 private:
  struct Identity {
    dev_t device;
    ino_t inode;
  };
  struct OpenFile {
    Identity identity;
    Window window;
  };

  // Checks that `fd` is a regular file that is not already open here under
  // another name, locks it with `lock` and returns it to blocking mode.
  // Closes it on failure.
  int hold(int fd, int lock) {
    struct stat st;
    if (fstat(fd, &st) != 0) {
      ::close(fd);
      return ERROR_OTHER;
    }
    if (!S_ISREG(st.st_mode)) {
      ::close(fd);
      return ERROR_ACCESS_DENIED;
    }
    for (const std::unique_ptr<OpenFile>& open : open_files_) {
      if (open && open->identity.device == st.st_dev &&
          open->identity.inode == st.st_ino) {
        ::close(fd);
        return ERROR_ACCESS_DENIED;
      }
    }
    while (flock(fd, lock | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      return error == EWOULDBLOCK ? ERROR_ACCESS_DENIED : ERROR_OTHER;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      ::close(fd);
      return ERROR_OTHER;
    }
    if (open_files_.size() <= static_cast<size_t>(fd)) {
      open_files_.resize(static_cast<size_t>(fd) + 1);
    }
    auto open = std::make_unique<OpenFile>();
    open->identity = Identity{st.st_dev, st.st_ino};
    // Without the memory for a window the file is still usable, one system
    // call per block.
    open->window.bytes.reset(new (std::nothrow) uint8_t[WINDOW_SIZE]);
    open_files_[static_cast<size_t>(fd)] = std::move(open);
    return 0;
  }

  void forget(int fd) {
    forget_window(fd);
    ::close(fd);
  }

  // The window of an open handle (one this file system opened).
  Window& window(int fd) {
    return open_files_[static_cast<size_t>(fd)]->window;
  }

  void forget_window(int fd) {
    if (fd >= 0 && static_cast<size_t>(fd) < open_files_.size()) {
      open_files_[static_cast<size_t>(fd)].reset();
    }
  }

  // Writes the gathered bytes of a writing window; a failure sticks.
  int write_window(int fd, Window& w) {
    w.failed = write_fully(fd, w.start, w.bytes.get(), w.fill);
    w.mode = Window::Mode::EMPTY;
    w.fill = 0;
    return w.failed;
  }

  const volatile sig_atomic_t* stop_requested_;
  std::function<void()> before_console_wait_;
  // Indexed by file descriptor; null where none of ours is open.
  std::vector<std::unique_ptr<OpenFile>> open_files_;
};

}  // namespace

std::unique_ptr<FileSystem> new_linux_file_system(
    const volatile sig_atomic_t* stop_requested,
    std::function<void()> before_console_wait) {
  return std::make_unique<LinuxFileSystem>(stop_requested,
                                           std::move(before_console_wait));
}

}  // namespace tirmo::recfile
