// The letter lists as files, and a stand-in for a run that converts a file
// of them record by record in a letter set, for comparing with other tools
// (bench/title_speed.py):
//
//   tirmo_letter_lines make LIST SET COUNT > FILE
//     writes COUNT lines of LIST (addresses, european or cyrillic) encoded
//     for SET, each ended by LF;
//   tirmo_letter_lines convert SET IN OUT
//     reads IN's LF lines (each at most a record long), converts each as a
//     record of SET and writes it to OUT without its trailing blanks,
//     ended by LF.
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bench/letter_lines.h"
#include "convert/byte_set_case.h"
#include "convert/utf8_case.h"
#include "format/record_format.h"
#include "letters/letter_set.h"

namespace {

using tirmo::letters::LetterSet;
constexpr int RECORD = tirmo::format::RECORD_LENGTH;

int make(const std::string& list_name, LetterSet set, int count) {
  const char* const names[] = {"addresses", "european", "cyrillic"};
  for (int i = 0; i < 3; ++i) {
    if (list_name != names[i]) continue;
    std::string out;
    for (const std::string& line : tirmo::bench::letter_lines(
             static_cast<tirmo::bench::LetterList>(i), set, count)) {
      out += line + "\n";
    }
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
  }
  std::fprintf(stderr, "no list %s\n", list_name.c_str());
  return 1;
}

int convert(LetterSet set, const char* in_name, const char* out_name) {
  FILE* in = std::fopen(in_name, "rb");
  FILE* out = std::fopen(out_name, "wb");
  if (in == nullptr || out == nullptr) return 1;
  std::vector<char> text;
  char block[1 << 16];
  for (size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) {
    text.insert(text.end(), block, block + n);
  }
  std::vector<char> written;
  written.reserve(text.size() * 3 / 2);
  char record[RECORD];
  char spare[tirmo::convert::CONVERTED_RECORD_CAPACITY];
  for (size_t start = 0; start < text.size();) {
    const void* lf =
        std::memchr(text.data() + start, '\n', text.size() - start);
    const size_t end =
        lf == nullptr
            ? text.size()
            : static_cast<size_t>(static_cast<const char*>(lf) - text.data());
    const size_t length = end - start < RECORD ? end - start : RECORD;
    std::memset(record, ' ', RECORD);
    std::memcpy(record, text.data() + start, length);
    int k = RECORD;
    while (k > 0 && record[k - 1] == ' ') --k;
    if (k > 0 && set == LetterSet::UTF_8) {
      const std::span<const char> result =
          tirmo::convert::convert_utf8_record(record, k, spare);
      written.insert(written.end(), result.begin(), result.end());
    } else {
      if (k > 0) tirmo::convert::convert_byte_set_record(set, record, k);
      written.insert(written.end(), record, record + k);
    }
    written.push_back('\n');
    start = end + 1;
  }
  const bool ok =
      std::fwrite(written.data(), 1, written.size(), out) == written.size();
  return std::fclose(out) == 0 && ok ? (std::fclose(in), 0) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const std::optional<LetterSet> set =
      argc > 2 ? tirmo::letters::parse_letter_set(argv[2 + (mode == "make")])
               : std::nullopt;
  if (mode == "make" && argc == 5 && set) {
    return make(argv[2], *set, std::stoi(argv[4]));
  }
  if (mode == "convert" && argc == 5 && set) {
    return convert(*set, argv[3], argv[4]);
  }
  std::fprintf(stderr,
               "usage: tirmo_letter_lines make LIST SET COUNT\n"
               "       tirmo_letter_lines convert SET IN OUT\n");
  return 1;
}
