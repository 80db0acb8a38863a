// The Linux file layer: locks for sharing, errno to error numbers, and the
// refusal of anything but regular files.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "recfile/file_system.h"
#include "recfile/record_file.h"

namespace tirmo::recfile {
namespace {

// The open-file limit the design raises to once when it runs out.
constexpr rlim_t OPEN_FILE_LIMIT = 128;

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
  explicit LinuxFileSystem(const volatile sig_atomic_t* stop_requested)
      : stop_requested_(stop_requested) {}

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
    size_t done = 0;
    while (done < length) {
      ssize_t n = pread(handle, buffer + done, length - done,
                        static_cast<off_t>(position + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return ERROR_OTHER;
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    *got = done;
    return 0;
  }

  int write_block(FileHandle handle, uint64_t position, const uint8_t* buffer,
                  size_t length) override {
    size_t done = 0;
    while (done < length) {
      ssize_t n = pwrite(handle, buffer + done, length - done,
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

  int length(FileHandle handle, uint64_t* length) override {
    struct stat st;
    if (fstat(handle, &st) != 0) return ERROR_OTHER;
    *length = static_cast<uint64_t>(st.st_size);
    return 0;
  }

  int set_length(FileHandle handle, uint64_t length) override {
    if (ftruncate(handle, static_cast<off_t>(length)) != 0) {
      return ERROR_SET_LENGTH_OR_CLOSE;
    }
    return 0;
  }

  int close(FileHandle handle) override {
    open_files_.erase(handle);
    if (::close(handle) != 0 && errno != EINTR) {
      return ERROR_SET_LENGTH_OR_CLOSE;
    }
    return 0;
  }

  int read_console(uint8_t* buffer, size_t capacity, size_t* got) override {
    while (true) {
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
    for (const auto& [open_fd, identity] : open_files_) {
      if (identity.device == st.st_dev && identity.inode == st.st_ino) {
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
    open_files_[fd] = Identity{st.st_dev, st.st_ino};
    return 0;
  }

  void forget(int fd) {
    open_files_.erase(fd);
    ::close(fd);
  }

  const volatile sig_atomic_t* stop_requested_;
  std::map<int, Identity> open_files_;
};

}  // namespace

std::unique_ptr<FileSystem> new_linux_file_system(
    const volatile sig_atomic_t* stop_requested) {
  return std::make_unique<LinuxFileSystem>(stop_requested);
}

}  // namespace tirmo::recfile
