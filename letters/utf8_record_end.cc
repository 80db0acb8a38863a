// The end of a UTF-8 record: only the last three bytes of a full record
// can begin a sequence that goes on beyond it.
#include "letters/utf8_record_end.h"

#include <cstddef>

#include "format/record_format.h"
#include "letters/utf8_sequence.h"

namespace tirmo::letters {

size_t utf8_record_length(const char* bytes, size_t length) {
  constexpr size_t RECORD = format::RECORD_LENGTH;
  if (length <= RECORD) return length;
  const auto* at = reinterpret_cast<const unsigned char*>(bytes);
  const size_t readable = length < RECORD + LONGEST_SEQUENCE - 1
                              ? length
                              : RECORD + LONGEST_SEQUENCE - 1;
  // A byte of a well-formed sequence after its first is never the first of
  // one, so the sequence found here is the one the record's bytes hold.
  for (size_t start = RECORD - (LONGEST_SEQUENCE - 1); start < RECORD;
       ++start) {
    const size_t sequence =
        static_cast<size_t>(utf8_sequence_length(at + start, readable - start));
    if (start + sequence > RECORD) return start;
  }
  return RECORD;
}

}  // namespace tirmo::letters
