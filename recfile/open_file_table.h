// The open files of a run, by canonical name.
#ifndef TIRMO_RECFILE_OPEN_FILE_TABLE_H_
#define TIRMO_RECFILE_OPEN_FILE_TABLE_H_

#include <string>

namespace tirmo::recfile {

// The canonical names of the run's open disk files with their modes, so
// that a second open of one file is refused.
struct OpenFileTable {
  static constexpr int CAPACITY = 8;
  struct Entry {
    bool in_use = false;
    bool for_input = false;
    std::string canonical;
  };
  Entry entries[CAPACITY];
};

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_OPEN_FILE_TABLE_H_
