// Test-only: preloaded into tirmo (LD_PRELOAD), it makes the terminal
// library impossible to load, as on a system without it: dlopen of any
// library whose name holds "tinfo" or "ncurses" fails. Every other dlopen
// goes through.
#include <dlfcn.h>

#include <cstring>

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" void* dlopen(const char* name, int flags) {
  using Dlopen = void* (*)(const char*, int);
  static const Dlopen real =
      reinterpret_cast<Dlopen>(dlsym(RTLD_NEXT, "dlopen"));
  if (name != nullptr && (std::strstr(name, "tinfo") != nullptr ||
                          std::strstr(name, "ncurses") != nullptr)) {
    return nullptr;
  }
  return real(name, flags);
}
