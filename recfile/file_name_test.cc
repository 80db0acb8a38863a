#include "recfile/file_name.h"

#include <gtest/gtest.h>

#include <string>

#include "format/record_format.h"

namespace tirmo::recfile {
namespace {

// A 20-character name field holding `text`, padded with blanks.
std::string field(const std::string& text) {
  std::string f = text.substr(0, format::NAME_LENGTH);
  f.resize(format::NAME_LENGTH, ' ');
  return f;
}

TEST(ParseFileName, AcceptedNamesAndTheirCanonicalForm) {
  const struct {
    const char* name;
    const char* canonical;
    const char* path;
  } cases[] = {
      {"ABCDEFGH", "C:ABCDEFGH", "ABCDEFGH"},
      {"data.txt", "C:DATA.TXT", "data.txt"},
      {"DATA.TXT", "C:DATA.TXT", "DATA.TXT"},
      {".\\DATA.TXT", "C:.\\DATA.TXT", "./DATA.TXT"},
      {"A.", "C:A.", "A."},
      {"..\\DATA.TXT", "C:..\\DATA.TXT", "../DATA.TXT"},
      {"C:\\WORK\\DATA.TXT", "C:\\WORK\\DATA.TXT", "/WORK/DATA.TXT"},
      {"c:data.txt", "C:DATA.TXT", "data.txt"},
      {"A/B.C", "C:A/B.C", "A/B.C"},
      {"/tmp/x.y", "C:/TMP/X.Y", "/tmp/x.y"},
      {"LONGDIRECTORYNAME\\F", "C:LONGDIRECTORYNAME\\F", "LONGDIRECTORYNAME/F"},
      {"FILE.TXT EXTRA", "C:FILE.TXT", "FILE.TXT"},
      {"D:X", "D:X", "X"},  // refused later, at open, as a missing path
      {"$&#@!%()", "C:$&#@!%()", "$&#@!%()"},
      {"-<>{}_^~", "C:-<>{}_^~", "-<>{}_^~"},
      {"|.{}", "C:|.{}", "|.{}"},
      {"`'?:.A", "C:`'?:.A", "`'?:.A"},
  };
  for (const auto& c : cases) {
    FileName name;
    Refusal refusal{Refusal::NO_NAME};
    ASSERT_EQ(parse_file_name(field(c.name).data(), 'C', &name, &refusal), 0)
        << c.name;
    EXPECT_EQ(refusal, Refusal{}) << c.name;
    EXPECT_EQ(name.device, Device::NONE) << c.name;
    EXPECT_EQ(name.canonical, c.canonical) << c.name;
    EXPECT_EQ(name.path, c.path) << c.name;
  }
}

// Each refused name with the first rule it breaks, from the left.
TEST(ParseFileName, RefusedNames) {
  const struct {
    const char* name;
    Refusal refusal;
  } cases[] = {
      {"ABCDEFGHI", {Refusal::LONG_NAME}},  // nine characters, no dot
      {"ABCDEFGHI.TXT", {Refusal::LONG_BASE}},
      {"A.TEXT", {Refusal::LONG_EXTENSION}},
      {"A.B.C", {Refusal::SECOND_DOT}},
      {"C:\\MY.DIR\\F.TXT", {Refusal::DIRECTORY_WITH_EXTENSION}},
      {".TIRATA.TXT", {Refusal::DOT_AT_START}},
      {"A//B", {Refusal::TWO_SEPARATORS}},
      {"A\\\\B", {Refusal::TWO_SEPARATORS}},
      {"1:X", {Refusal::DRIVE_NOT_A_LETTER}},
      {" DATA.TXT", {Refusal::NO_NAME}},  // a field that begins with a blank
      {"\tDATA.TXT", {Refusal::CHARACTER, '\t'}},  // a TAB is not a blank
      {"", {Refusal::NO_NAME}},
      {"C:", {Refusal::NO_FILE_PART}},
      {"DIR\\", {Refusal::NO_FILE_PART}},
      {"DIR\\.", {Refusal::DOT_AT_START}},  // "." only as a directory
      {"DIR\\..", {Refusal::DOT_AT_START}},
      {"...\\X", {Refusal::DOT_AT_START}},
      {"A*B", {Refusal::CHARACTER, '*'}},
      {"A+B", {Refusal::CHARACTER, '+'}},
      {"A,B", {Refusal::CHARACTER, ','}},
      {"A\"B", {Refusal::CHARACTER, '"'}},
      {"M\232LLER", {Refusal::BEYOND_ASCII, 0x9A}},  // bytes 128 and above
      {".", {Refusal::DOT_AT_START}},
      {"LONG.DIR.NAME\\A+B.TOOLONG", {Refusal::DIRECTORY_WITH_EXTENSION}},
  };
  for (const auto& c : cases) {
    FileName name;
    Refusal refusal;
    EXPECT_EQ(parse_file_name(field(c.name).data(), 'C', &name, &refusal),
              ERROR_ILLEGAL_NAME)
        << c.name;
    EXPECT_EQ(refusal, c.refusal) << c.name;
  }
}

TEST(ParseFileName, NulEndsTheName) {
  std::string f = field("AB");
  f[1] = '\0';
  FileName name;
  ASSERT_EQ(parse_file_name(f.data(), 'C', &name), 0);
  EXPECT_EQ(name.canonical, "C:A");
}

TEST(ParseFileName, Devices) {
  const struct {
    const char* name;
    Device device;
    bool writable;
  } cases[] = {
      {"CON", Device::CONSOLE, true},
      {"con:", Device::CONSOLE, true},
      {"KBD$", Device::CONSOLE, false},
      {"NUL", Device::EMPTY_INPUT, true},
      {"nul", Device::EMPTY_INPUT, true},
      {"AUX", Device::EMPTY_INPUT, true},
      {"COM1", Device::EMPTY_INPUT, true},
      {"COM2", Device::EMPTY_INPUT, true},
      {"RDR", Device::EMPTY_INPUT, false},
      {"clock$", Device::EMPTY_INPUT, false},
      {"PRN", Device::WRITE_ONLY, true},
      {"LPT", Device::WRITE_ONLY, true},
      {"LST", Device::WRITE_ONLY, true},
      {"LPT1", Device::WRITE_ONLY, true},
      {"lpt2", Device::WRITE_ONLY, true},
      {"LPT3", Device::WRITE_ONLY, true},
      {"SCREEN$", Device::WRITE_ONLY, true},
      {"POINTER$:", Device::WRITE_ONLY, true},
      {"PUN", Device::WRITE_ONLY, true},
  };
  for (const auto& c : cases) {
    FileName name;
    ASSERT_EQ(parse_file_name(field(c.name).data(), 'C', &name), 0) << c.name;
    EXPECT_EQ(name.device, c.device) << c.name;
    EXPECT_EQ(name.device_writable, c.writable) << c.name;
  }
  // Not devices: an extension, a drive, a doubled colon.
  for (const char* c : {"CON.TXT", "C:CON", "NUL::", "COM3", "N"}) {
    FileName name;
    EXPECT_EQ(parse_file_name(field(c).data(), 'C', &name), ERROR_NONE) << c;
    EXPECT_EQ(name.device, Device::NONE) << c;
  }
}

}  // namespace
}  // namespace tirmo::recfile
