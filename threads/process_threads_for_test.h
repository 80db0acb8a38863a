// Test support: this process's threads as the kernel lists them
// (/proc/self/task), so that a test can tell that a thread was started,
// whether it sleeps, and that it is gone once joined.
#ifndef TIRMO_THREADS_PROCESS_THREADS_FOR_TEST_H_
#define TIRMO_THREADS_PROCESS_THREADS_FOR_TEST_H_

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

namespace tirmo::threads {

// The ids of this process's threads now.
inline std::set<pid_t> process_threads() {
  std::set<pid_t> ids;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/self/task", error)) {
    ids.insert(static_cast<pid_t>(std::atoi(entry.path().filename().c_str())));
  }
  return ids;
}

// The one thread in `after` that is not in `before`; 0 when there is not
// exactly one.
inline pid_t new_thread(const std::set<pid_t>& before,
                        const std::set<pid_t>& after) {
  pid_t found = 0;
  for (const pid_t id : after) {
    if (before.count(id) != 0) continue;
    if (found != 0) return 0;
    found = id;
  }
  return found;
}

// Waits up to 5 s for thread `id` of this process to be gone. A joined
// thread leaves the list a moment after the join returns: the kernel lets
// the joiner go before it takes the thread's entry away.
inline bool gone_soon(pid_t id) {
  const std::string entry = "/proc/self/task/" + std::to_string(id);
  for (int waited_ms = 0; waited_ms < 5000; ++waited_ms) {
    if (!std::filesystem::exists(entry)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The state of thread `id` of this process as the kernel shows it: 'R'
// running or ready, 'S' asleep in a wait, and so on; 0 when it is gone.
inline char thread_state(pid_t id) {
  std::ifstream in("/proc/self/task/" + std::to_string(id) + "/stat");
  const std::string stat(std::istreambuf_iterator<char>(in), {});
  // After the name in parentheses, which may hold anything.
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= stat.size()) return 0;
  return stat[name_end + 2];
}

// How many times thread `id` of this process has given up its processor
// to wait (voluntary_ctxt_switches): it goes up at every sleep, and stays
// put while the thread sleeps on; -1 when the thread is gone.
inline long voluntary_switches(pid_t id) {
  std::ifstream in("/proc/self/task/" + std::to_string(id) + "/status");
  std::string line;
  const std::string key = "voluntary_ctxt_switches:";
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) == 0) {
      return std::atol(line.c_str() + key.size());
    }
  }
  return -1;
}

}  // namespace tirmo::threads

#endif  // TIRMO_THREADS_PROCESS_THREADS_FOR_TEST_H_
