// The run's record count: five decimal digits, owned by the run driver,
// which hands its values to the progress events to show.
#ifndef TIRMO_DRIVER_RECORD_COUNT_H_
#define TIRMO_DRIVER_RECORD_COUNT_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tirmo::driver {

// A count of records from 0 to 99,999 that starts at 0. One more than
// 99,999 is 0: the digit that would carry out of the five is dropped and
// nothing is reported.
class RecordCount {
 public:
  // The number of values the count takes; after MODULUS - 1 comes 0.
  static constexpr uint32_t MODULUS = 100000;

  // The count, 0 to MODULUS - 1.
  constexpr uint32_t value() const { return value_; }

  // The value that next() gives: one more, or 0 after MODULUS - 1.
  constexpr uint32_t following() const {
    return value_ + 1 == MODULUS ? 0 : value_ + 1;
  }

  // Counts one record.
  constexpr void next() { value_ = following(); }

  // Counts `records` records at once: the value that as many calls of
  // next() would leave.
  constexpr void add(size_t records) {
    value_ = static_cast<uint32_t>((value_ + records % MODULUS) % MODULUS);
  }

  // How many of `records` records about to be counted take the values
  // following(), following() + 1, ... without a wrap among them: all of
  // them, or those up to the one counted as MODULUS - 1. At least 1 when
  // `records` is not 0.
  constexpr size_t records_before_wrap(size_t records) const {
    return std::min<size_t>(records, MODULUS - following());
  }

 private:
  uint32_t value_ = 0;
};

}  // namespace tirmo::driver

#endif  // TIRMO_DRIVER_RECORD_COUNT_H_
