// Test support: thread policies that do not look at the machine.
#ifndef TIRMO_THREADS_THREAD_POLICY_FOR_TEST_H_
#define TIRMO_THREADS_THREAD_POLICY_FOR_TEST_H_

#include <cstdint>

#include "threads/thread_policy.h"

namespace tirmo::threads {

// A policy for which a file of `threads_from` bytes or more is large enough
// for threads, `free_processors` processors are free (the caller's among
// them) whenever it is asked, instead of those the machine has, and any
// helper and any part of a stretch pays, so that every helper going on
// takes one.
inline ThreadPolicy thread_policy_for_test(uint64_t threads_from,
                                           int free_processors) {
  return ThreadPolicy(threads_from, free_processors, false);
}

}  // namespace tirmo::threads

#endif  // TIRMO_THREADS_THREAD_POLICY_FOR_TEST_H_
