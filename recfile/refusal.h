// Why an open was refused, as finely as the user needs to be told: the
// name rule a name breaks, or what the open rules and the file system
// found in its way. The run acts on the error number alone; a refusal only
// says more about it.
#ifndef TIRMO_RECFILE_REFUSAL_H_
#define TIRMO_RECFILE_REFUSAL_H_

#include <cstdint>

namespace tirmo::recfile {

struct Refusal {
  enum Kind : uint8_t {
    NONE,  // the error number says it all
    // The name rules (ERROR_ILLEGAL_NAME).
    NO_NAME,                   // the field begins with a blank
    DRIVE_NOT_A_LETTER,        // 1:X
    TWO_SEPARATORS,            // A//B
    NO_FILE_PART,              // C:, DIR\ (nothing after the drive or a
                               // separator)
    DOT_AT_START,              // .TIRATA.TXT, DIR\.
    SECOND_DOT,                // A.B.C
    DIRECTORY_WITH_EXTENSION,  // MY.DIR\F.TXT
    LONG_NAME,                 // ABCDEFGHI: more than 8, and no dot
    LONG_BASE,                 // ABCDEFGHI.TXT
    LONG_EXTENSION,            // A.TEXT
    CHARACTER,                 // A+B: `byte` is the one refused
    BEYOND_ASCII,              // a byte of 80 hex or above
    NAME_TOO_LONG_FOR_SYSTEM,  // the system's ENAMETOOLONG
    // The open rules and the file system.
    OTHER_DRIVE,  // a drive other than C
    NO_SUCH_DIRECTORY,
    NO_SUCH_FILE,
    DIRECTORY,
    HELD,               // locked by another process
    WRITE_ONLY_DEVICE,  // PRN as the input
    READ_ONLY_DEVICE,   // KBD$ as an output
  };

  Kind kind = NONE;
  // For CHARACTER: the byte the name rules refuse.
  uint8_t byte = 0;

  bool operator==(const Refusal&) const = default;
};

// The refusal's words, as a reason shows them after its error number's
// meaning or in its place ("more than 3 characters after the dot", "a
// directory"); for CHARACTER, the words that the byte follows. Empty for
// NONE.
const char* refusal_words(Refusal::Kind kind);

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_REFUSAL_H_
