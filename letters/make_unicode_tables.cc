// Makes letters/unicode_tables_generated.h from the Unicode Character
// Database as Debian's unicode-data package installs it: for every code
// point its letter class (Lu and Lt capitals, Ll small letters, Mn, Mc and
// Me marks, everything else neither) and, for a capital, its simple
// lower-case mapping, as two-level tables; and the Unicode version the data
// is of. A host tool of the build:
//
//   make_unicode_tables UnicodeData.txt DerivedAge.txt OUTPUT
//
// writes OUTPUT (exit 0), or says on standard error why it cannot (exit 1).
// With --check before the arguments it writes nothing, and compares what
// it would write with OUTPUT: 0 when they are the same bytes, 1 when not,
// 77 when there is no data or it is of another Unicode version than OUTPUT.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t CODE_POINTS = 0x110000;
// Code points a block of the second level holds: 1 << BLOCK_BITS.
constexpr int BLOCK_BITS = 7;
constexpr uint32_t BLOCK = 1u << BLOCK_BITS;

// The classes, as letters/letter_class.h numbers them.
enum Class : uint8_t { NEITHER = 0, CAPITAL = 1, SMALL = 2, MARK = 3 };

struct Properties {
  Class letter_class = NEITHER;
  int32_t delta = 0;  // lower-case mapping less the code point (capitals)
};

Class class_of(const std::string& category) {
  if (category == "Lu" || category == "Lt") return CAPITAL;
  if (category == "Ll") return SMALL;
  if (category == "Mn" || category == "Mc" || category == "Me") return MARK;
  return NEITHER;
}

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ';')) fields.push_back(field);
  if (!line.empty() && line.back() == ';') fields.emplace_back();
  return fields;
}

bool read_properties(const char* path, std::vector<Properties>* table) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  uint32_t range_first = 0;
  bool in_range = false;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = fields_of(line);
    if (f.size() < 14) continue;
    const uint32_t code = std::stoul(f[0], nullptr, 16);
    if (code >= CODE_POINTS) continue;
    Properties p;
    p.letter_class = class_of(f[2]);
    if (p.letter_class == CAPITAL && !f[13].empty()) {
      p.delta = static_cast<int32_t>(std::stoul(f[13], nullptr, 16)) -
                static_cast<int32_t>(code);
    }
    // A range is given by its first and last lines, named <..., First>
    // and <..., Last>.
    if (f[1].size() > 8 && f[1].compare(f[1].size() - 8, 8, ", First>") == 0) {
      range_first = code;
      in_range = true;
      continue;
    }
    const uint32_t first = in_range ? range_first : code;
    in_range = false;
    for (uint32_t c = first; c <= code; ++c) (*table)[c] = p;
  }
  return true;
}

// The version in the first line of DerivedAge.txt: "# DerivedAge-15.0.0.txt".
std::string read_version(const char* path) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return "";
  const std::string prefix = "# DerivedAge-";
  const size_t end = line.rfind(".txt");
  if (line.compare(0, prefix.size(), prefix) != 0 || end == std::string::npos ||
      end <= prefix.size()) {
    return "";
  }
  return line.substr(prefix.size(), end - prefix.size());
}

int utf8_length(uint32_t code) {
  return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

// Prints `values` as the body of a C++ array, sixteen to a line.
template <typename T>
void print_values(std::ostream& out, const std::vector<T>& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    out << (i % 16 == 0 ? "\n    " : " ") << static_cast<int64_t>(values[i])
        << ",";
  }
  out << "\n";
}

std::string make_header(const std::vector<Properties>& table,
                        const std::string& version) {
  // The distinct properties, each a kind; and the distinct blocks of kinds.
  std::map<std::pair<int, int32_t>, int> kind_of;
  std::vector<uint8_t> kind_class;
  std::vector<int32_t> kind_delta;
  std::map<std::vector<uint8_t>, int> block_of;
  std::vector<uint8_t> blocks;
  std::vector<int> block_index;
  std::array<int, 5> longest_lowered{0, 0, 0, 0, 0};
  for (uint32_t start = 0; start < CODE_POINTS; start += BLOCK) {
    std::vector<uint8_t> block(BLOCK);
    for (uint32_t i = 0; i < BLOCK; ++i) {
      const Properties& p = table[start + i];
      const auto key = std::make_pair(int{p.letter_class}, p.delta);
      auto found = kind_of.find(key);
      if (found == kind_of.end()) {
        found = kind_of.emplace(key, static_cast<int>(kind_class.size())).first;
        kind_class.push_back(p.letter_class);
        kind_delta.push_back(p.delta);
      }
      block[i] = static_cast<uint8_t>(found->second);
      if (p.letter_class == CAPITAL) {
        const int from = utf8_length(start + i);
        const int to = utf8_length(
            static_cast<uint32_t>(static_cast<int32_t>(start + i) + p.delta));
        if (to > longest_lowered[from]) longest_lowered[from] = to;
      }
    }
    auto found = block_of.find(block);
    if (found == block_of.end()) {
      found = block_of.emplace(block, static_cast<int>(block_of.size())).first;
      blocks.insert(blocks.end(), block.begin(), block.end());
    }
    block_index.push_back(found->second);
  }
  if (kind_class.size() > 256 || block_of.size() > 65536) return "";

  std::ostringstream out;
  out << "// Made by letters/make_unicode_tables.cc from the Unicode "
         "Character\n"
         "// Database "
      << version
      << " (Debian's unicode-data): do not edit. Included by\n"
         "// the letters library's sources alone.\n"
         "// clang-format off\n"
         "#ifndef TIRMO_LETTERS_UNICODE_TABLES_GENERATED_H_\n"
         "#define TIRMO_LETTERS_UNICODE_TABLES_GENERATED_H_\n\n"
         "#include <cstdint>\n\n"
         "namespace tirmo::letters::unicode_tables {\n\n"
         "// The version of Unicode the tables are of.\n"
         "inline constexpr char VERSION[] = \""
      << version
      << "\";\n\n"
         "// A code point's kind is KINDS[BLOCK_INDEX[c >> BLOCK_BITS] << "
         "BLOCK_BITS\n"
         "// | (c & (1 << BLOCK_BITS) - 1)]: its class is KIND_CLASS[kind], "
         "and a\n"
         "// capital's lower-case mapping is c + KIND_DELTA[kind].\n"
         "constexpr int BLOCK_BITS = "
      << BLOCK_BITS
      << ";\n\n"
         "// The most bytes the lower-case mapping of a capital of n bytes "
         "takes in\n"
         "// UTF-8, by n (0 unused).\n"
         "inline constexpr int LONGEST_LOWERED[5] = {";
  for (size_t n = 0; n < longest_lowered.size(); ++n) {
    out << (n ? ", " : "") << longest_lowered[n];
  }
  out << "};\n\ninline constexpr uint8_t KIND_CLASS[" << kind_class.size()
      << "] = {";
  print_values(out, kind_class);
  out << "};\n\ninline constexpr int32_t KIND_DELTA[" << kind_delta.size()
      << "] = {";
  print_values(out, kind_delta);
  // The first level in bytes when the blocks are few enough.
  out << "};\n\ninline constexpr "
      << (block_of.size() <= 256 ? "uint8_t" : "uint16_t") << " BLOCK_INDEX["
      << block_index.size() << "] = {";
  print_values(out, block_index);
  out << "};\n\ninline constexpr uint8_t KINDS[" << blocks.size() << "] = {";
  print_values(out, blocks);
  out << "};\n\n}  // namespace tirmo::letters::unicode_tables\n\n"
         "// clang-format on\n"
         "#endif  // TIRMO_LETTERS_UNICODE_TABLES_GENERATED_H_\n";
  return out.str();
}

// The version named in an existing header's VERSION line, or "".
std::string version_in(const std::string& header) {
  const std::string key = "VERSION[] = \"";
  const size_t at = header.find(key);
  if (at == std::string::npos) return "";
  const size_t end = header.find('"', at + key.size());
  return header.substr(at + key.size(), end - at - key.size());
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 5 && std::string(argv[1]) == "--check";
  if (argc != 4 && !check) {
    std::cerr << "usage: make_unicode_tables [--check] UnicodeData.txt "
                 "DerivedAge.txt OUTPUT\n";
    return 1;
  }
  char** args = argv + (check ? 2 : 1);
  std::vector<Properties> table(CODE_POINTS);
  if (!read_properties(args[0], &table)) {
    std::cerr << "make_unicode_tables: " << args[0] << ": cannot be read\n";
    return check ? 77 : 1;
  }
  const std::string version = read_version(args[1]);
  if (version.empty()) {
    std::cerr << "make_unicode_tables: " << args[1]
              << ": no Unicode version in its first line\n";
    return 1;
  }
  const std::string header = make_header(table, version);
  if (header.empty()) {
    std::cerr << "make_unicode_tables: too many kinds or blocks\n";
    return 1;
  }
  if (check) {
    std::ifstream in(args[2], std::ios::binary);
    std::ostringstream existing;
    existing << in.rdbuf();
    if (version_in(existing.str()) != version) {
      std::cerr << "make_unicode_tables: " << args[2] << " is of Unicode "
                << version_in(existing.str()) << ", the data of " << version
                << "\n";
      return 77;
    }
    if (existing.str() == header) return 0;
    std::cerr << "make_unicode_tables: " << args[2]
              << " is not what the data gives: make it again\n";
    return 1;
  }
  std::ofstream out(args[2], std::ios::binary);
  out << header;
  out.close();
  if (!out) {
    std::cerr << "make_unicode_tables: " << args[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
