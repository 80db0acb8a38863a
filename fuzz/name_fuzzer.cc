// Arbitrary name fields through the name rules, and arbitrary argument
// texts through the input-name and output-name derivation.
//
// Input: its first 20 bytes (padded with blanks) are a name field; the
// whole input, split at its NUL bytes, is the argument words of a run, and
// its first 127 bytes are also taken as a raw command tail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "recfile/file_name.h"

namespace {

using tirmo::format::NAME_LENGTH;
using tirmo::recfile::Device;
using tirmo::recfile::FileName;

void check(bool condition) {
  if (!condition) std::abort();
}

char to_capital(char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// A name field in a heap block of exactly NAME_LENGTH bytes.
std::unique_ptr<char[]> name_field(const char* bytes, size_t size) {
  std::unique_ptr<char[]> field(new char[NAME_LENGTH]);
  std::memset(field.get(), ' ', NAME_LENGTH);
  std::memcpy(field.get(), bytes, size < NAME_LENGTH ? size : NAME_LENGTH);
  return field;
}

// Parses `field` and checks what holds for every result; returns it.
int parse_and_check(const char* field, FileName* name) {
  int error = tirmo::recfile::parse_file_name(field, 'C', name);
  check(error == 0 || error == tirmo::recfile::ERROR_ILLEGAL_NAME);
  if (error != 0) return error;
  if (name->device != Device::NONE) {
    check(name->canonical.empty() && name->path.empty());
    return error;
  }
  check(!name->canonical.empty() && !name->path.empty());
  // The name as typed: up to the first blank or NUL, less the drive.
  std::string typed(field, NAME_LENGTH);
  typed.resize(typed.find_first_of(std::string(" \0", 2)) == std::string::npos
                   ? typed.size()
                   : typed.find_first_of(std::string(" \0", 2)));
  std::string rest =
      typed.size() >= 2 && typed[1] == ':' ? typed.substr(2) : typed;
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  check(name->path == rest);
  const std::string& canonical = name->canonical;
  check(canonical.size() == name->path.size() + 2);
  check(canonical[0] >= 'A' && canonical[0] <= 'Z' && canonical[1] == ':');
  check(canonical[0] == name->drive);
  for (size_t i = 0; i < name->path.size(); ++i) {
    char c = name->path[i];
    char k = canonical[i + 2];
    check(!(k >= 'a' && k <= 'z'));
    check(c != '\\');
    check(c == '/' ? (k == '/' || k == '\\') : k == to_capital(c));
  }
  return error;
}

void check_name_field(const char* field) {
  FileName name;
  int error = parse_and_check(field, &name);
  // Case does not matter to the rules: the field in capitals gives the
  // same result and the same canonical name.
  std::unique_ptr<char[]> capitals = name_field(field, NAME_LENGTH);
  for (int i = 0; i < NAME_LENGTH; ++i) capitals[i] = to_capital(field[i]);
  FileName capital_name;
  check(parse_and_check(capitals.get(), &capital_name) == error);
  check(capital_name.device == name.device);
  check(capital_name.canonical == name.canonical);
}

// Derives the output name from `in_name` and checks it.
void check_out_name(const char* in_name) {
  std::unique_ptr<char[]> out_name(new char[NAME_LENGTH]);
  tirmo::driver::derive_out_name(in_name, out_name.get());
  int n = NAME_LENGTH;  // 1-based
  for (int i = 1; i <= NAME_LENGTH; ++i) {
    if (in_name[i - 1] == '.' || in_name[i - 1] == ' ') {
      n = i;
      break;
    }
  }
  if (n > 16) n = 17;
  check(std::memcmp(out_name.get() + n - 1, ".TIR", 4) == 0);
  for (int i = 1; i <= NAME_LENGTH; ++i) {
    if (i < n || i > n + 3) check(out_name[i - 1] == in_name[i - 1]);
  }
  FileName name;
  int error = parse_and_check(out_name.get(), &name);
  check(name.device == Device::NONE);  // ".TIR" is never a device
  if (error == 0) check(name.canonical.find(".TIR") != std::string::npos);
  check_name_field(out_name.get());
}

// The input name from a command tail: one leading blank dropped, then the
// bytes up to a NUL, at most 20, padded with blanks.
void check_in_name(const std::string& tail) {
  std::unique_ptr<char[]> in_name(new char[NAME_LENGTH]);
  tirmo::driver::take_in_name(tail, in_name.get());
  size_t from = !tail.empty() && tail[0] == ' ' ? 1 : 0;
  bool ended = false;
  for (size_t i = 0; i < NAME_LENGTH; ++i) {
    ended = ended || from + i >= tail.size() || tail[from + i] == '\0';
    check(in_name[i] == (ended ? ' ' : tail[from + i]));
  }
  check_name_field(in_name.get());
  check_out_name(in_name.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  check_name_field(name_field(bytes, size).get());

  // The argument words: the input split at NUL bytes.
  std::vector<std::string> words(1, "tirmo");
  words.emplace_back();
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] == '\0') {
      words.emplace_back();
    } else {
      words.back().push_back(bytes[i]);
    }
  }
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  std::string tail = tirmo::driver::build_command_tail(
      static_cast<int>(words.size()), argv.data());
  check(tail.size() <= tirmo::driver::COMMAND_TAIL_LIMIT);
  check(!tail.empty() && tail[0] == ' ');
  check(tail.find('\0') == std::string::npos);
  check_in_name(tail);

  size_t raw = size < tirmo::driver::COMMAND_TAIL_LIMIT
                   ? size
                   : tirmo::driver::COMMAND_TAIL_LIMIT;
  check_in_name(std::string(bytes, raw));
  return 0;
}
