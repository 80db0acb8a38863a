// The Linux file layer: locks for sharing, the refusal of anything but
// regular files, and the slots that turn 512-byte blocks into few large
// system calls.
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
#include <utility>
#include <vector>

#include "storage/file_system.h"
#include "storage/read_ahead.h"
#include "storage/write_behind.h"
#include "threads/quiet_thread.h"

namespace tirmo::storage {
namespace {

// The open-file limit the design raises to once when it runs out.
constexpr rlim_t OPEN_FILE_LIMIT = 128;

// Each open file is read or written through a ring of large slots, so that
// the record files above, which work in 512-byte blocks, cost few system
// calls and copy nothing twice, and, for a large file on a machine with
// processors to spare, so that the reading ahead and the storing behind run
// on threads of their own while the record loop works. What it changes: a
// process killed outright (SIGKILL, a crash) loses at most the slots not
// yet stored; every orderly ending closes the file and so stores them. A
// disk filling up is noticed by a later store or by the flush, which
// report it; from then on nothing more of that file is written, so it
// stays a prefix of the output. And a reader sees the input as it was when
// each slot was read.
constexpr int SLOTS = 4;

// A new T, or null when there is no memory for it, so that nothing throws
// once a file is open.
template <typename T, typename... Arguments>
std::unique_ptr<T> make_or_null(Arguments&&... arguments) {
  try {
    return std::make_unique<T>(std::forward<Arguments>(arguments)...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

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

// Whether `path` itself (not what it leads to) is a symbolic link.
bool is_symbolic_link(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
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

// open(2), with the one retry after raising the open-file limit. A missing
// directory is told from a missing file as ENOTDIR.
int open_with_retry(const std::string& path, int flags, uint32_t permissions,
                    int* fd) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    *fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
               static_cast<mode_t>(permissions));
    if (*fd >= 0) return 0;
    int error = errno;
    if ((error == EMFILE || error == ENFILE) && attempt == 0) {
      raise_open_file_limit();
      continue;
    }
    if (error == ENOENT && !directory_exists(path)) return ENOTDIR;
    return error;
  }
  return EMFILE;
}

class LinuxFileSystem : public FileSystem {
 public:
  explicit LinuxFileSystem(const stop::Stop* stop) : stop_(stop) {}

  int open_input(const std::string& path, FileHandle* handle) override {
    int fd = -1;
    if (int error = open_with_retry(path, O_RDONLY, 0, &fd)) return error;
    if (int error = hold(fd, LOCK_SH)) return error;
    const uint64_t length = file(fd).length_at_open;
    file(fd).reading = make_or_null<ReadAhead>(
        fd, length, LINUX_SLOT_SIZE, SLOTS, SPAN_SLACK, &threads_, &slots_);
    if (!file(fd).reading || !file(fd).reading->usable()) {
      forget(fd);
      return ENOMEM;
    }
    *handle = fd;
    return 0;
  }

  int open_output(const std::string& path, uint32_t permissions,
                  uint64_t expected_length, FileHandle* handle) override {
    // Not O_TRUNC: the file is emptied only once it is held and known not
    // to be one of our open files under another name. An empty file is not
    // truncated at all: on ext4 a truncate to zero makes the close start
    // writing the whole new output back.
    // Not through a symbolic link either (O_NOFOLLOW, which refuses a
    // dangling one too rather than creating its target): a link planted
    // under the output's name in a shared directory would have the run empty
    // and overwrite whatever it leads to.
    int fd = -1;
    if (int error = open_with_retry(path, O_RDWR | O_CREAT | O_NOFOLLOW,
                                    permissions & 0777, &fd)) {
      return error == ELOOP && is_symbolic_link(path) ? EACCES : error;
    }
    if (int error = hold(fd, LOCK_EX)) return error;
    // The slots beyond a file's first are taken only once its thread starts,
    // so that the input's ring leaves the output its first slot.
    file(fd).writing =
        make_or_null<WriteBehind>(fd, expected_length, LINUX_SLOT_SIZE, SLOTS,
                                  SPAN_SLACK, &threads_, &slots_);
    if (!file(fd).writing || !file(fd).writing->usable()) {
      forget(fd);
      return ENOMEM;
    }
    if (file(fd).length_at_open > 0 && ftruncate(fd, 0) != 0) {
      int error = errno;
      forget(fd);
      return error;
    }
    *handle = fd;
    return 0;
  }

  int read_slot(FileHandle handle, uint64_t position, const uint8_t** bytes,
                size_t* got) override {
    return file(handle).reading->read(position, bytes, got);
  }

  uint8_t* slot_for_writing(FileHandle handle, uint64_t position,
                            size_t* room) override {
    return file(handle).writing->space(position, room);
  }

  int store_slot(FileHandle handle, uint64_t position, size_t length) override {
    return file(handle).writing->store(position, length);
  }

  int flush(FileHandle handle) override {
    return file(handle).writing->flush();
  }

  int permissions(FileHandle handle, uint32_t* permissions) override {
    *permissions = file(handle).permissions;
    return 0;
  }

  int length(FileHandle handle, uint64_t* length) override {
    struct stat st;
    if (fstat(handle, &st) != 0) return errno;
    *length = static_cast<uint64_t>(st.st_size);
    return 0;
  }

  int set_length(FileHandle handle, uint64_t length) override {
    // A file that has the length already is left alone: a truncate costs
    // the file system work at the close even when it changes nothing.
    struct stat st;
    if (fstat(handle, &st) == 0 &&
        static_cast<uint64_t>(st.st_size) == length) {
      return 0;
    }
    if (ftruncate(handle, static_cast<off_t>(length)) != 0) return errno;
    return 0;
  }

  int close(FileHandle handle) override {
    forget_file(handle);
    if (::close(handle) != 0 && errno != EINTR) return errno;
    return 0;
  }

  bool console_is_terminal() override { return isatty(STDIN_FILENO) == 1; }

  int read_console(uint8_t* buffer, size_t capacity, size_t* got) override {
    while (true) {
      // A break noted since the last read is not kept waiting for a line.
      if (stopping()) {
        *got = 0;
        return 0;
      }
      wait_for_console_input();
      ssize_t n = read(STDIN_FILENO, buffer, capacity);
      if (n >= 0) {
        *got = static_cast<size_t>(n);
        return 0;
      }
      if (errno == EINTR) continue;
      // No standard input at all reads as an empty console.
      if (errno == EBADF) {
        *got = 0;
        return 0;
      }
      return errno;
    }
  }

 private:
  struct Identity {
    dev_t device;
    ino_t inode;
  };
  struct LinuxFile {
    Identity identity;
    uint32_t permissions;
    uint64_t length_at_open;
    // One of them, as the file is open for reading or for writing.
    std::unique_ptr<ReadAhead> reading;
    std::unique_ptr<WriteBehind> writing;
  };

  bool stopping() const { return stop_ != nullptr && stop_->noted(); }

  // Checks that `fd` is a regular file that is not already open here under
  // another name, locks it with `lock` and returns it to blocking mode.
  // Closes it on failure.
  int hold(int fd, int lock) {
    struct stat st;
    if (fstat(fd, &st) != 0) return give_up(fd, errno);
    // Anything but a regular file is refused as access denied; a directory
    // says what it is, as the kernel says for one opened for writing.
    if (S_ISDIR(st.st_mode)) return give_up(fd, EISDIR);
    if (!S_ISREG(st.st_mode)) return give_up(fd, EACCES);
    for (const std::unique_ptr<LinuxFile>& open : open_files_) {
      if (open && open->identity.device == st.st_dev &&
          open->identity.inode == st.st_ino) {
        return give_up(fd, EACCES);
      }
    }
    while (flock(fd, lock | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      return give_up(fd, errno);
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      return give_up(fd, errno);
    }
    std::unique_ptr<LinuxFile> open = make_or_null<LinuxFile>();
    if (!open) return give_up(fd, ENOMEM);
    open->identity = Identity{st.st_dev, st.st_ino};
    open->permissions = static_cast<uint32_t>(st.st_mode) & 0777;
    open->length_at_open = static_cast<uint64_t>(st.st_size);
    if (open_files_.size() <= static_cast<size_t>(fd)) {
      try {
        open_files_.resize(static_cast<size_t>(fd) + 1);
      } catch (const std::bad_alloc&) {
        return give_up(fd, ENOMEM);
      }
    }
    open_files_[static_cast<size_t>(fd)] = std::move(open);
    return 0;
  }

  static int give_up(int fd, int error) {
    ::close(fd);
    return error;
  }

  void forget(int fd) {
    forget_file(fd);
    ::close(fd);
  }

  // An open handle's file (one this file system opened).
  LinuxFile& file(int fd) { return *open_files_[static_cast<size_t>(fd)]; }

  void forget_file(int fd) {
    if (fd >= 0 && static_cast<size_t>(fd) < open_files_.size()) {
      open_files_[static_cast<size_t>(fd)].reset();
    }
  }

  const stop::Stop* stop_;
  // Whether a file is read ahead or stored behind on a thread.
  threads::ThreadPolicy threads_;
  // The memory of the files' whole slots; it outlives them.
  SlotPool slots_{LINUX_SLOT_SIZE, SPAN_SLACK};
  // Indexed by file descriptor; null where none of ours is open.
  std::vector<std::unique_ptr<LinuxFile>> open_files_;
};

}  // namespace

std::unique_ptr<FileSystem> new_linux_file_system(const stop::Stop* stop) {
  return std::make_unique<LinuxFileSystem>(stop);
}

}  // namespace tirmo::storage
