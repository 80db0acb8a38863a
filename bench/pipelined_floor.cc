// The floor of a pipelined tirmo: a file of clean DOS lines (every line one
// record whose written form is the line itself) read into a ring of slots
// by one thread, converted in place by the main thread and `helpers` more,
// each taking a part of the slot cut at a line start, and written from the
// same place by a third thread, in order. Nothing else: no record files,
// no counting. It shows how close to a plain copy the conversion can come
// on this machine; with `helpers` 0 and no threads (--serial) it is the
// same work in one loop. With --copy nothing is converted: the floor of the
// reading and writing alone. The output's disk space is reserved for the
// input's length first, as tirmo reserves it ahead of its stores.
//
// usage: tirmo_pipelined_floor [--serial] [--copy] [--helpers=N]
//                              [--slot-kib=K] IN OUT
// Exits with 2 when the input holds a line that is not clean.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "convert/proper_case.h"
#include "storage/file_system.h"
#include "storage/slot_memory.h"

namespace {

constexpr int SLOTS = 4;
// Room before each slot for the part of a line the last slot ended with.
constexpr size_t CARRY_ROOM = 4096;

struct Slot {
  tirmo::storage::SlotMemory memory;  // page-aligned
  char* data = nullptr;               // CARRY_ROOM into memory
  size_t fill = 0;                    // bytes read into data
  size_t begin = 0;                   // the slot's lines start at data - carry
  size_t end = 0;                     // and end here (after the last LF)
  enum { FREE, READ, CONVERTED } state = FREE;
  bool last = false;
};

struct Ring {
  std::vector<Slot> slots;
  std::mutex mutex;
  std::condition_variable changed;
};

bool write_all(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

ssize_t read_full(int fd, char* to, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = read(fd, to + done, length - done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// Converts the clean lines of `length` bytes at `text` in place, cut into
// `parts` at line starts, the first parts on their own threads. False when
// a line is not clean.
bool convert_in_parts(char* text, size_t length, int parts) {
  std::vector<std::thread> threads;
  std::vector<char> clean(static_cast<size_t>(parts), 1);
  size_t start = 0;
  auto work = [&](int k, size_t from, size_t to) {
    const tirmo::convert::CleanLines lines =
        tirmo::convert::convert_clean_lines(text + from, to - from, text + from,
                                            tirmo::format::LineEnd::CR_LF);
    if (lines.length != to - from) clean[static_cast<size_t>(k)] = 0;
  };
  for (int k = 1; k < parts; ++k) {
    const size_t near =
        length / static_cast<size_t>(parts) * static_cast<size_t>(k);
    const void* lf =
        near > start ? std::memchr(text + near, '\n', length - near) : nullptr;
    if (lf == nullptr) break;
    const size_t cut =
        static_cast<size_t>(static_cast<const char*>(lf) + 1 - text);
    threads.emplace_back(work, k - 1, start, cut);
    start = cut;
  }
  work(parts - 1, start, length);
  for (std::thread& t : threads) t.join();
  for (char c : clean) {
    if (!c) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool serial = false;
  bool copy = false;
  int helpers = 0;
  size_t slot_size = tirmo::storage::LINUX_SLOT_SIZE;
  int arg = 1;
  for (; arg < argc && std::strncmp(argv[arg], "--", 2) == 0; ++arg) {
    const std::string a = argv[arg];
    if (a == "--serial")
      serial = true;
    else if (a == "--copy")
      copy = true;
    else if (a.rfind("--helpers=", 0) == 0)
      helpers = std::atoi(a.c_str() + 10);
    else if (a.rfind("--slot-kib=", 0) == 0)
      slot_size = static_cast<size_t>(std::atoi(a.c_str() + 11)) * 1024;
  }
  if (argc - arg != 2) {
    std::fprintf(
        stderr,
        "usage: %s [--serial] [--copy] [--helpers=N] [--slot-kib=K] IN OUT\n",
        argv[0]);
    return 1;
  }
  const int in = open(argv[arg], O_RDONLY);
  const int out = open(argv[arg + 1], O_WRONLY | O_CREAT, 0644);
  if (in < 0 || out < 0) return 1;
  // The output's disk space reserved at once for the input's length, as
  // tirmo reserves it in pieces: the cheapest the file system can make it.
  struct stat input;
  const bool reserved =
      fstat(in, &input) == 0 &&
      fallocate(out, FALLOC_FL_KEEP_SIZE, 0, input.st_size) == 0;

  Ring ring;
  ring.slots.resize(SLOTS);
  for (Slot& slot : ring.slots) {
    slot.memory = tirmo::storage::allocate_slot(CARRY_ROOM + slot_size, 64);
    slot.data = reinterpret_cast<char*>(slot.memory.get()) + CARRY_ROOM;
  }
  bool unclean = false;

  auto reader = [&] {
    for (int k = 0;; k = (k + 1) % SLOTS) {
      Slot& slot = ring.slots[static_cast<size_t>(k)];
      {
        std::unique_lock<std::mutex> lock(ring.mutex);
        ring.changed.wait(lock, [&] { return slot.state == Slot::FREE; });
      }
      const ssize_t n = read_full(in, slot.data, slot_size);
      std::lock_guard<std::mutex> lock(ring.mutex);
      slot.fill = n > 0 ? static_cast<size_t>(n) : 0;
      slot.last = slot.fill < slot_size;
      slot.state = Slot::READ;
      ring.changed.notify_all();
      if (slot.last) return;
    }
  };
  auto writer = [&] {
    for (int k = 0;; k = (k + 1) % SLOTS) {
      Slot& slot = ring.slots[static_cast<size_t>(k)];
      {
        std::unique_lock<std::mutex> lock(ring.mutex);
        ring.changed.wait(lock, [&] { return slot.state == Slot::CONVERTED; });
      }
      write_all(out, slot.data - slot.begin, slot.end + slot.begin);
      std::lock_guard<std::mutex> lock(ring.mutex);
      const bool last = slot.last;
      slot.state = Slot::FREE;
      ring.changed.notify_all();
      if (last) return;
    }
  };

  // The main thread: each slot's lines, the carried part of a line first,
  // converted in place.
  auto convert_slot = [&](Slot& slot, std::string& carry) {
    std::memcpy(slot.data - carry.size(), carry.data(), carry.size());
    slot.begin = carry.size();
    const char* last_lf =
        slot.fill
            ? static_cast<const char*>(memrchr(slot.data, '\n', slot.fill))
            : nullptr;
    slot.end = last_lf ? static_cast<size_t>(last_lf + 1 - slot.data) : 0;
    if (slot.last) slot.end = slot.fill;
    carry.assign(slot.data + slot.end, slot.fill - slot.end);
    if (!copy && !convert_in_parts(slot.data - slot.begin,
                                   slot.begin + slot.end, helpers + 1)) {
      unclean = true;
    }
  };

  std::string carry;
  if (serial) {
    Slot& slot = ring.slots[0];
    do {
      const ssize_t n = read_full(in, slot.data, slot_size);
      slot.fill = n > 0 ? static_cast<size_t>(n) : 0;
      slot.last = slot.fill < slot_size;
      convert_slot(slot, carry);
      write_all(out, slot.data - slot.begin, slot.end + slot.begin);
    } while (!slot.last);
  } else {
    std::thread reading(reader), writing(writer);
    for (int k = 0;; k = (k + 1) % SLOTS) {
      Slot& slot = ring.slots[static_cast<size_t>(k)];
      {
        std::unique_lock<std::mutex> lock(ring.mutex);
        ring.changed.wait(lock, [&] { return slot.state == Slot::READ; });
      }
      convert_slot(slot, carry);
      std::lock_guard<std::mutex> lock(ring.mutex);
      slot.state = Slot::CONVERTED;
      ring.changed.notify_all();
      if (slot.last) break;
    }
    reading.join();
    writing.join();
  }
  close(in);
  struct stat written;
  if (reserved && fstat(out, &written) == 0 &&
      ftruncate(out, written.st_size) != 0) {
    return 1;
  }
  close(out);
  return unclean ? 2 : 0;
}
