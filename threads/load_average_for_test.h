// Test support: the reading of /proc/loadavg behind free_processors
// (threads/quiet_thread.h), as a function a test can give lines to.
#ifndef TIRMO_THREADS_LOAD_AVERAGE_FOR_TEST_H_
#define TIRMO_THREADS_LOAD_AVERAGE_FOR_TEST_H_

namespace tirmo::threads {

// How many of `usable` processors (at least 1) are free by
// `load_average`, a line as /proc/loadavg holds it ("0.52 0.58 0.59 3/1024
// 12345"): `usable` less the tasks running or ready to run besides the
// caller and `also_ours` more of its own (the count before the slash of
// the fourth field), at least 1; all `usable` when the line has no such
// count or it is below 1.
int free_processors_in(const char* load_average, int usable, int also_ours = 0);

}  // namespace tirmo::threads

#endif  // TIRMO_THREADS_LOAD_AVERAGE_FOR_TEST_H_
