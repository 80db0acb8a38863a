// Memory that runs out: the one place where the program catches the
// failure of an allocation and turns it into the error it is.
#ifndef TIRMO_DRIVER_MEMORY_FAILURE_H_
#define TIRMO_DRIVER_MEMORY_FAILURE_H_

#include <new>

#include "recfile/error_number.h"

namespace tirmo::driver {

// Runs `step` and returns ERROR_NONE; or, when an allocation in it fails
// (std::bad_alloc, which operator new throws once even the memory reserve
// is spent), ends the step there and returns ERROR_NO_MEMORY. The record
// files return every failure of their own as a status, so that this is
// only the failure of memory that nothing below could return one for.
template <typename Step>
recfile::ErrorNumber memory_failure_of(Step&& step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
    return recfile::ERROR_NO_MEMORY;
  }
  return recfile::ERROR_NONE;
}

}  // namespace tirmo::driver

#endif  // TIRMO_DRIVER_MEMORY_FAILURE_H_
