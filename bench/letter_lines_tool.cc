// The letter lists as files, a file of them converted in a letter set, and
// its conversion in memory in every set timed (bench/letters_speed.py):
//
//   tirmo_letter_lines make LIST SET COUNT > FILE
//     writes COUNT lines of LIST (addresses, european or cyrillic) encoded
//     for SET, each ended by LF;
//   tirmo_letter_lines convert SET IN OUT [records]
//     reads IN's LF lines (each at most a record less three bytes long),
//     converts them in SET in bulk as the record files convert ordinary
//     lines (with "records": each as a record, written without its
//     trailing blanks) and writes them to OUT.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bench/letter_lines.h"
#include "convert/byte_set_case.h"
#include "convert/proper_case.h"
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

// The lines in bulk, into `written`.
void convert_lines(LetterSet set, std::vector<char>* text,
                   std::vector<char>* written) {
  if (set == LetterSet::UTF_8) {
    written->resize(tirmo::convert::converted_lines_capacity(text->size()));
    written->resize(tirmo::convert::convert_utf8_lines_into(
        text->data(), text->size(), written->data()));
  } else if (set == LetterSet::ASCII) {
    written->resize(text->size());
    tirmo::convert::convert_lines_into(text->data(), text->size(),
                                       written->data());
  } else {
    tirmo::convert::convert_byte_set_lines(set, text->data(), text->size());
    written->swap(*text);
  }
}

// Each line as a record, into `written`.
void convert_records(LetterSet set, const std::vector<char>& text,
                     std::vector<char>* written) {
  written->reserve(text.size() * 3 / 2);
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
      written->insert(written->end(), result.begin(), result.end());
    } else {
      if (k > 0) tirmo::convert::convert_byte_set_record(set, record, k);
      written->insert(written->end(), record, record + k);
    }
    written->push_back('\n');
    start = end + 1;
  }
}

int convert(LetterSet set, const char* in_name, const char* out_name,
            bool records) {
  FILE* in = std::fopen(in_name, "rb");
  FILE* out = std::fopen(out_name, "wb");
  if (in == nullptr || out == nullptr) return 1;
  std::vector<char> text;
  char block[1 << 16];
  for (size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) {
    text.insert(text.end(), block, block + n);
  }
  std::vector<char> written;
  if (records) {
    convert_records(set, text, &written);
  } else {
    convert_lines(set, &text, &written);
  }
  const bool ok =
      std::fwrite(written.data(), 1, written.size(), out) == written.size();
  return std::fclose(out) == 0 && ok ? (std::fclose(in), 0) : 1;
}

std::vector<char> read_file(const char* name) {
  std::vector<char> text;
  FILE* in = std::fopen(name, "rb");
  if (in == nullptr) return text;
  char block[1 << 16];
  for (size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) {
    text.insert(text.end(), block, block + n);
  }
  std::fclose(in);
  return text;
}

int time_sets(const char* in_name, int rounds) {
  const std::vector<char> source = read_file(in_name);
  if (source.empty() || rounds < 1) return 1;
  std::vector<std::vector<double>> seconds(tirmo::letters::LETTER_SET_COUNT);
  std::vector<char> text;
  std::vector<char> written;
  for (int round = 0; round < rounds; ++round) {
    for (int s = 0; s < tirmo::letters::LETTER_SET_COUNT; ++s) {
      text = source;
      written.assign(tirmo::convert::converted_lines_capacity(source.size()),
                     ' ');
      const auto start = std::chrono::steady_clock::now();
      convert_lines(static_cast<LetterSet>(s), &text, &written);
      const std::chrono::duration<double> took =
          std::chrono::steady_clock::now() - start;
      seconds[s].push_back(took.count());
    }
  }
  for (int s = 0; s < tirmo::letters::LETTER_SET_COUNT; ++s) {
    std::sort(seconds[s].begin(), seconds[s].end());
    std::printf("%s %.6f\n", tirmo::letters::LETTER_SET_NAMES[s],
                seconds[s][seconds[s].size() / 2]);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "time" && argc == 4) {
    return time_sets(argv[2], std::stoi(argv[3]));
  }
  const int set_at = mode == "make" ? 3 : 2;
  const std::optional<LetterSet> set =
      argc > set_at ? tirmo::letters::parse_letter_set(argv[set_at])
                    : std::nullopt;
  if (set.has_value() && mode == "make" && argc == 5) {
    return make(argv[2], set.value(), std::stoi(argv[4]));
  }
  if (set.has_value() && mode == "convert" && (argc == 5 || argc == 6)) {
    return convert(set.value(), argv[3], argv[4],
                   argc == 6 && std::string(argv[5]) == "records");
  }
  std::fprintf(stderr,
               "usage: tirmo_letter_lines make LIST SET COUNT\n"
               "       tirmo_letter_lines convert SET IN OUT [records]\n"
               "       tirmo_letter_lines time IN ROUNDS\n");
  return 1;
}
