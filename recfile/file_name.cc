// Name fields to canonical names: device names, the drive and the 8.3 path
// rules.
#include "recfile/file_name.h"

#include <cstring>
#include <string_view>

#include "format/record_format.h"

namespace tirmo::recfile {
namespace {

struct DeviceName {
  const char* name;
  Device device;
  bool writable;
};

constexpr DeviceName DEVICE_NAMES[] = {
    {"CON", Device::CONSOLE, true},
    {"NUL", Device::EMPTY_INPUT, true},
    {"AUX", Device::EMPTY_INPUT, true},
    {"COM1", Device::EMPTY_INPUT, true},
    {"COM2", Device::EMPTY_INPUT, true},
    {"KBD$", Device::CONSOLE, false},
    {"CLOCK$", Device::EMPTY_INPUT, false},
    {"RDR", Device::EMPTY_INPUT, false},
    {"PRN", Device::WRITE_ONLY, true},
    {"LPT", Device::WRITE_ONLY, true},
    {"LST", Device::WRITE_ONLY, true},
    {"LPT1", Device::WRITE_ONLY, true},
    {"LPT2", Device::WRITE_ONLY, true},
    {"LPT3", Device::WRITE_ONLY, true},
    {"SCREEN$", Device::WRITE_ONLY, true},
    {"POINTER$", Device::WRITE_ONLY, true},
    {"PUN", Device::WRITE_ONLY, true},
};

char to_capital(char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Characters a path component may hold besides '.' and the separators.
bool is_name_character(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
      (c >= '0' && c <= '9')) {
    return true;
  }
  return std::strchr(":?$&#@!%()-<>{}_^~|`'", c) != nullptr && c != 0;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (to_capital(a[i]) != to_capital(b[i])) return false;
  }
  return true;
}

const DeviceName* find_device(std::string_view name) {
  if (name.size() < 2 || name[1] == ':') return nullptr;
  if (name.back() == ':') name.remove_suffix(1);
  if (name.size() > 8) return nullptr;
  for (const DeviceName& device : DEVICE_NAMES) {
    if (same_ignoring_case(name, device.name)) return &device;
  }
  return nullptr;
}

// Checks one component of a path; `last` is the file's own name. Returns
// the first rule it breaks, NONE when it keeps them all.
Refusal component_refusal(std::string_view component, bool last) {
  if (component.empty()) {
    return Refusal{last ? Refusal::NO_FILE_PART : Refusal::TWO_SEPARATORS};
  }
  if (!last && (component == "." || component == "..")) return Refusal{};
  if (component[0] == '.') return Refusal{Refusal::DOT_AT_START};
  size_t dot = std::string_view::npos;
  for (size_t i = 0; i < component.size(); ++i) {
    unsigned char c = component[i];
    if (c == '.') {
      if (!last) return Refusal{Refusal::DIRECTORY_WITH_EXTENSION};
      if (dot != std::string_view::npos) return Refusal{Refusal::SECOND_DOT};
      dot = i;
    } else if (c >= 0x80) {
      return Refusal{Refusal::BEYOND_ASCII, c};
    } else if (!is_name_character(c)) {
      return Refusal{Refusal::CHARACTER, c};
    }
  }
  if (!last) return Refusal{};
  if (dot == std::string_view::npos) {
    return Refusal{component.size() > 8 ? Refusal::LONG_NAME : Refusal::NONE};
  }
  if (dot > 8) return Refusal{Refusal::LONG_BASE};
  if (component.size() - dot - 1 > 3) return Refusal{Refusal::LONG_EXTENSION};
  return Refusal{};
}

Refusal path_refusal(std::string_view path) {
  if (path.empty()) return Refusal{Refusal::NO_FILE_PART};
  size_t start = is_separator(path[0]) ? 1 : 0;
  while (true) {
    size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    bool last = end == path.size();
    const Refusal refusal =
        component_refusal(path.substr(start, end - start), last);
    if (refusal.kind != Refusal::NONE || last) return refusal;
    start = end + 1;
  }
}

}  // namespace

std::string_view name_in_field(const char* name_field) {
  size_t length = 0;
  while (length < format::NAME_LENGTH && name_field[length] != ' ' &&
         name_field[length] != '\0') {
    ++length;
  }
  return {name_field, length};
}

ErrorNumber parse_file_name(const char* name_field, char current_drive,
                            FileName* name, Refusal* refusal) {
  Refusal ignored;
  if (refusal == nullptr) refusal = &ignored;
  *refusal = Refusal{};
  const std::string_view text = name_in_field(name_field);
  *name = FileName();
  if (text.empty()) {
    *refusal = Refusal{Refusal::NO_NAME};
    return ERROR_ILLEGAL_NAME;
  }

  if (const DeviceName* device = find_device(text)) {
    name->device = device->device;
    name->device_writable = device->writable;
    return ERROR_NONE;
  }

  std::string_view path = text;
  char drive = current_drive;
  if (text.size() >= 2 && text[1] == ':') {
    char letter = to_capital(text[0]);
    if (letter < 'A' || letter > 'Z') {
      *refusal = Refusal{Refusal::DRIVE_NOT_A_LETTER};
      return ERROR_ILLEGAL_NAME;
    }
    drive = letter;
    path = text.substr(2);
  }
  *refusal = path_refusal(path);
  if (refusal->kind != Refusal::NONE) return ERROR_ILLEGAL_NAME;

  name->drive = drive;
  name->canonical.assign(1, drive);
  name->canonical += ':';
  for (char c : path) name->canonical += to_capital(c);
  name->path.assign(path);
  for (char& c : name->path) {
    if (c == '\\') c = '/';
  }
  return ERROR_NONE;
}

}  // namespace tirmo::recfile
