// What a file system's failures mean to a record file: the one table from
// errno values to error numbers.
#include "recfile/error_number.h"

#include <cerrno>

namespace tirmo::recfile {
namespace {

struct Meaning {
  int result;
  ErrorNumber number;
};

// Failures to open, and the few that mean the same wherever they arise.
constexpr Meaning MEANINGS[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},       // a directory is not a file to open
    {ENXIO, ERROR_ACCESS_DENIED},        // a socket, or a device with nothing
    {EWOULDBLOCK, ERROR_ACCESS_DENIED},  // another process holds the file
    {EROFS, ERROR_WRITE_PROTECTED},
    {ENAMETOOLONG, ERROR_ILLEGAL_NAME},
    {EMFILE, ERROR_TOO_MANY_FILES},
    {ENFILE, ERROR_TOO_MANY_FILES},
    {ENOMEDIUM, ERROR_DRIVE_NOT_READY},
    {ENOMEM, ERROR_NO_MEMORY},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {EFBIG, ERROR_DISK_FULL},  // the file-size limit
    {EIO, ERROR_OTHER},
};

ErrorNumber meaning_of(int result) {
  for (const Meaning& meaning : MEANINGS) {
    if (meaning.result == result) return meaning.number;
  }
  return ERROR_OTHER;
}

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

}  // namespace tirmo::recfile
