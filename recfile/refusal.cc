// The words of every refusal of an open, in one table.
#include "recfile/refusal.h"

namespace tirmo::recfile {
namespace {

struct Words {
  Refusal::Kind kind;
  const char* words;
};

constexpr Words WORDS[] = {
    {Refusal::NONE, ""},
    {Refusal::NO_NAME, "a blank before the name"},
    {Refusal::DRIVE_NOT_A_LETTER, "a drive that is not a letter"},
    {Refusal::TWO_SEPARATORS, "two separators in a row"},
    {Refusal::NO_FILE_PART, "no file name after the drive or the separator"},
    {Refusal::DOT_AT_START, "a part that begins with a dot"},
    {Refusal::SECOND_DOT, "more than one dot"},
    {Refusal::DIRECTORY_WITH_EXTENSION, "a directory with an extension"},
    {Refusal::LONG_NAME, "more than 8 characters"},
    {Refusal::LONG_BASE, "more than 8 characters before the dot"},
    {Refusal::LONG_EXTENSION, "more than 3 characters after the dot"},
    {Refusal::CHARACTER, "a character not allowed in a name:"},
    {Refusal::BEYOND_ASCII,
     "a byte above 127 (an accented letter, or any UTF-8 character)"},
    {Refusal::NAME_TOO_LONG_FOR_SYSTEM, "the system says the name is too long"},
    {Refusal::OTHER_DRIVE, "a drive other than C:"},
    {Refusal::NO_SUCH_DIRECTORY, "no such directory"},
    {Refusal::NO_SUCH_FILE, "no such file"},
    {Refusal::DIRECTORY, "a directory"},
    {Refusal::HELD, "held by another process"},
    {Refusal::WRITE_ONLY_DEVICE, "a device that can only be written"},
    {Refusal::READ_ONLY_DEVICE, "a device that can only be read"},
};

}  // namespace

const char* refusal_words(Refusal::Kind kind) {
  for (const Words& words : WORDS) {
    if (words.kind == kind) return words.words;
  }
  return "";
}

}  // namespace tirmo::recfile
