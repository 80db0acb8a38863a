// What each failure of the platform means to a record file, written out
// row by row: every errno the table names, under every kind of call, and
// a few it does not name.
#include "recfile/error_number.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tirmo::recfile {
namespace {

TEST(ErrorNumberFor, EveryRowOfTheTable) {
  const struct {
    FileCall call;
    int result;
    int number;
  } rows[] = {
      // Opening: each cause its own number.
      {FileCall::OPEN, ENOENT, 13},       // file not found
      {FileCall::OPEN, ENOTDIR, 9},       // path not found
      {FileCall::OPEN, EACCES, 65},       // access denied
      {FileCall::OPEN, EPERM, 65},        //
      {FileCall::OPEN, EISDIR, 65},       // a directory
      {FileCall::OPEN, ENXIO, 65},        // a socket, a device with nothing
      {FileCall::OPEN, EWOULDBLOCK, 65},  // held by another process
      {FileCall::OPEN, EROFS, 30},        // write-protected
      {FileCall::OPEN, ENAMETOOLONG, 4},  // the name too long
      {FileCall::OPEN, EMFILE, 14},       // too many open files
      {FileCall::OPEN, ENFILE, 14},       //
      {FileCall::OPEN, ENOMEDIUM, 33},    // drive not ready
      {FileCall::OPEN, ENOMEM, 1},        // no memory
      {FileCall::OPEN, ENOSPC, 7},        // disk full
      {FileCall::OPEN, EDQUOT, 7},        //
      {FileCall::OPEN, EFBIG, 7},         // the file-size limit
      {FileCall::OPEN, EIO, 24},          // any other failure
      {FileCall::OPEN, EINVAL, 24},       //
      {FileCall::OPEN, ELOOP, 24},        //
      // Reading: every failure is 24.
      {FileCall::READ, EIO, 24},
      {FileCall::READ, ENOENT, 24},
      {FileCall::READ, EACCES, 24},
      {FileCall::READ, ENOMEM, 24},
      {FileCall::READ, ENOSPC, 24},
      // Writing: a full disk is 7, no memory 1, anything else 24.
      {FileCall::WRITE, ENOSPC, 7},
      {FileCall::WRITE, EDQUOT, 7},
      {FileCall::WRITE, EFBIG, 7},
      {FileCall::WRITE, ENOMEM, 1},
      {FileCall::WRITE, EIO, 24},
      {FileCall::WRITE, EACCES, 24},
      {FileCall::WRITE, EROFS, 24},
      {FileCall::WRITE, ENOENT, 24},
      {FileCall::WRITE, EBADF, 24},
      // Setting the length or closing: every failure is 23.
      {FileCall::CLOSE, EIO, 23},
      {FileCall::CLOSE, ENOSPC, 23},
      {FileCall::CLOSE, EDQUOT, 23},
      {FileCall::CLOSE, EBADF, 23},
      {FileCall::CLOSE, ENOMEM, 23},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(error_number_for(row.call, row.result), row.number)
        << "call " << static_cast<int>(row.call) << ", errno " << row.result;
  }
}

// Of a refused open, what the user is told beyond the number: only these
// causes say more than it.
TEST(RefusalFor, TheCausesThatSayMore) {
  const struct {
    int result;
    Refusal::Kind refusal;
  } rows[] = {
      {ENOENT, Refusal::NO_SUCH_FILE},
      {ENOTDIR, Refusal::NO_SUCH_DIRECTORY},
      {EISDIR, Refusal::DIRECTORY},
      {EWOULDBLOCK, Refusal::HELD},
      {ENAMETOOLONG, Refusal::NAME_TOO_LONG_FOR_SYSTEM},
      {EACCES, Refusal::NONE},
      {ENXIO, Refusal::NONE},
      {EMFILE, Refusal::NONE},
      {EIO, Refusal::NONE},
      {EINVAL, Refusal::NONE},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(refusal_for(row.result), row.refusal) << "errno " << row.result;
  }
}

}  // namespace
}  // namespace tirmo::recfile
