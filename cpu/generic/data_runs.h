// The runs of data bytes of a text copied a stride at a time, written once
// over a way's vectors: each stride is stored whole as it is loaded, and
// its control bytes say where the run ends. The way defines TIRMO_WAY and
// its vector type, then includes this and instantiates copy_data_run with
// it.
#ifndef TIRMO_CPU_GENERIC_DATA_RUNS_H_
#define TIRMO_CPU_GENERIC_DATA_RUNS_H_

#if !defined(TIRMO_WAY)
#error "a way defines TIRMO_WAY, its namespace, before including this"
#endif

#include <cstddef>
#include <cstdint>

#include "cpu/generic/stride.h"
#include "cpu/way.h"
#include "format/record_format.h"

namespace tirmo::cpu::TIRMO_WAY {

// A DataRunCopy of cpu/way.h.
template <typename Bytes>
size_t copy_data_run(const char* from, char* to, size_t limit) {
  using S = Stride<Bytes>;
  for (size_t n = 0; n < limit; n += STRIDE) {
    const S v = S::load(from + n);
    v.store(to + n);
    const uint64_t controls =
        at_most(v, static_cast<char>(format::FIRST_DATA_BYTE - 1)).bits();
    if (controls != 0) {
      const size_t run = n + static_cast<size_t>(__builtin_ctzll(controls));
      return run < limit ? run : limit;
    }
  }
  return limit;
}

}  // namespace tirmo::cpu::TIRMO_WAY

#endif  // TIRMO_CPU_GENERIC_DATA_RUNS_H_
