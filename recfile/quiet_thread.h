// Threads that never take a signal: the main thread alone is interrupted,
// so that a noted break or signal is seen where the run looks for it.
#ifndef TIRMO_RECFILE_QUIET_THREAD_H_
#define TIRMO_RECFILE_QUIET_THREAD_H_

#include <functional>
#include <thread>

namespace tirmo::recfile {

// Starts `body` on a thread of its own with every signal blocked. Returns
// false, with `*thread` left unjoinable, when the system cannot start one
// (no memory for its stack, a process limit): the caller then does the work
// itself.
bool start_quiet_thread(std::function<void()> body, std::thread* thread);

// How many processors this process may run on (at least 1), so that no
// more threads are kept busy than there are processors for them.
int usable_processors();

}  // namespace tirmo::recfile

#endif  // TIRMO_RECFILE_QUIET_THREAD_H_
