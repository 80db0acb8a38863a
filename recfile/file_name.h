// File names: a name field taken apart into a device or a disk file.
#ifndef TIRMO_RECFILE_FILE_NAME_H_
#define TIRMO_RECFILE_FILE_NAME_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "recfile/error_number.h"
#include "recfile/refusal.h"

namespace tirmo::recfile {

// A device a name can stand for instead of a disk file.
enum class Device : uint8_t {
  NONE,
  CONSOLE,      // CON, KBD$: lines typed on standard input
  EMPTY_INPUT,  // NUL, AUX, COM1, COM2, RDR, CLOCK$: read as empty
  WRITE_ONLY,   // PRN, LPT, LST, LPT1-3, SCREEN$, POINTER$, PUN
};

// A name field taken apart: either a device, or a disk file with its
// canonical name (drive, ':', path in capitals) and the path to open.
struct FileName {
  Device device = Device::NONE;
  // True for a device that may be opened for writing: NUL, CON, AUX, COM1
  // and COM2, which may be read too, and every WRITE_ONLY one.
  bool device_writable = false;
  char drive = 'C';
  std::string canonical;
  // The path as typed, with '/' separators, relative unless it began with
  // a separator.
  std::string path;
};

// The name a 20-character name field holds: its bytes up to the first
// blank or NUL.
std::string_view name_in_field(const char* name_field);

// Takes the 20-character name field apart: the name is its bytes up to the
// first blank or NUL. Returns ERROR_NONE, or ERROR_ILLEGAL_NAME for an empty
// name or one that breaks the path rules, with the first rule it breaks
// (from the left) in *refusal when that is not null. `current_drive` fills
// in a missing drive.
ErrorNumber parse_file_name(const char* name_field, char current_drive,
                            FileName* name, Refusal* refusal = nullptr);

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_FILE_NAME_H_
