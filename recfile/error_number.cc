// What a file system's failures mean to a record file: the one table from
// errno values to error numbers.
#include "recfile/error_number.h"

#include <cerrno>

namespace tirmo::recfile {
namespace {

struct Meaning {
  int result;
  ErrorNumber number;
  Refusal::Kind refusal;  // what an open refused so found
};

// Failures to open, and the few that mean the same wherever they arise.
constexpr Meaning MEANINGS[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND, Refusal::NO_SUCH_FILE},
    {ENOTDIR, ERROR_PATH_NOT_FOUND, Refusal::NO_SUCH_DIRECTORY},
    {EACCES, ERROR_ACCESS_DENIED, Refusal::NONE},
    {EPERM, ERROR_ACCESS_DENIED, Refusal::NONE},
    // A directory is not a file to open.
    {EISDIR, ERROR_ACCESS_DENIED, Refusal::DIRECTORY},
    // A socket, or a device with nothing behind it.
    {ENXIO, ERROR_ACCESS_DENIED, Refusal::NONE},
    // Another process holds the file.
    {EWOULDBLOCK, ERROR_ACCESS_DENIED, Refusal::HELD},
    {EROFS, ERROR_WRITE_PROTECTED, Refusal::NONE},
    {ENAMETOOLONG, ERROR_ILLEGAL_NAME, Refusal::NAME_TOO_LONG_FOR_SYSTEM},
    {EMFILE, ERROR_TOO_MANY_FILES, Refusal::NONE},
    {ENFILE, ERROR_TOO_MANY_FILES, Refusal::NONE},
    {ENOMEDIUM, ERROR_DRIVE_NOT_READY, Refusal::NONE},
    {ENOMEM, ERROR_NO_MEMORY, Refusal::NONE},
    {ENOSPC, ERROR_DISK_FULL, Refusal::NONE},
    {EDQUOT, ERROR_DISK_FULL, Refusal::NONE},
    {EFBIG, ERROR_DISK_FULL, Refusal::NONE},  // the file-size limit
    {EIO, ERROR_OTHER, Refusal::NONE},
};

const Meaning* find_meaning(int result) {
  for (const Meaning& meaning : MEANINGS) {
    if (meaning.result == result) return &meaning;
  }
  return nullptr;
}

ErrorNumber meaning_of(int result) {
  const Meaning* meaning = find_meaning(result);
  return meaning != nullptr ? meaning->number : ERROR_OTHER;
}

struct Words {
  ErrorNumber number;
  const char* words;
};

// What each number means to the user: the man page's list, shortened.
constexpr Words NUMBER_WORDS[] = {
    {ERROR_NONE, "no failure"},
    {ERROR_NO_MEMORY, "no memory"},
    {ERROR_NOT_OPEN, "a file read or written while not open"},
    {ERROR_ILLEGAL_NAME, "illegal file name"},
    {ERROR_DISK_FULL, "the disk is full"},
    {ERROR_PATH_NOT_FOUND, "path not found"},
    {ERROR_SAME_NAME_OPEN, "the output name is the input's"},
    {ERROR_FILE_NOT_FOUND, "file not found"},
    {ERROR_TOO_MANY_FILES, "too many open files"},
    {ERROR_NUL_AT_END,
     "the input ends in a NUL, an escape with nothing after it"},
    {ERROR_SET_LENGTH_OR_CLOSE,
     "the system refused to set the output's length or to close it"},
    {ERROR_OTHER,
     "a failure of the system in opening, reading or writing, such as an "
     "I/O error"},
    {ERROR_DEVICE_DIRECTION,
     "a device opened in a direction it does not allow"},
    {ERROR_WRITE_PROTECTED, "the file system is read-only"},
    {ERROR_DRIVE_NOT_READY, "drive not ready"},
    {ERROR_ACCESS_DENIED, "access denied"},
    {ERROR_ALREADY_OPEN, "a file opened while already open"},
    {ERROR_CLOSE_NOT_OPEN, "a file closed while not open"},
    {ERROR_NOT_80_COLUMNS, "the terminal is narrower than 80 columns"},
};

}  // namespace

ErrorNumber error_number_for(FileCall call, int result) {
  switch (call) {
    case FileCall::OPEN:
      return meaning_of(result);
    case FileCall::READ:
      return ERROR_OTHER;
    case FileCall::WRITE: {
      const ErrorNumber number = meaning_of(result);
      return number == ERROR_DISK_FULL || number == ERROR_NO_MEMORY
                 ? number
                 : ERROR_OTHER;
    }
    case FileCall::CLOSE:
      return ERROR_SET_LENGTH_OR_CLOSE;
  }
  return ERROR_OTHER;
}

Refusal::Kind refusal_for(int result) {
  const Meaning* meaning = find_meaning(result);
  return meaning != nullptr ? meaning->refusal : Refusal::NONE;
}

const char* error_meaning(ErrorNumber number) {
  for (const Words& words : NUMBER_WORDS) {
    if (words.number == number) return words.words;
  }
  return "an unknown failure";
}

}  // namespace tirmo::recfile
