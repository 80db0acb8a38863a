# The C++ runtime (libstdc++) and the compiler's support library (libgcc)
# linked into the tirmo program itself. A run on a small file is mostly
# start-up, and most of that start-up was the dynamic loader mapping these
# two libraries and binding their symbols (the build binds every symbol at
# start, for relro), and libgcc_s's detection of the processor, which runs
# at load whether or not anything asks: on a 1 KB file the program took 1.6
# times as long as `dd bs=128K` copying it, and 1.03 times linked this way
# (bench/sizes_ladder.sh). glibc and the terminal library stay shared:
# they are the system's, updated with it, and the terminal library reads
# the system's terminal descriptions.
#
# Sanitizer and fuzzer builds keep the shared runtime, which their own
# runtimes expect to interpose on.
option(TIRMO_STATIC_CXX_RUNTIME
       "Link libstdc++ and libgcc into the tirmo program" ON)
# tirmo_cxx_runtime_linked_in tells the packaging whether the package
# depends on the shared runtime.
set(tirmo_cxx_runtime_linked_in OFF)
if(TIRMO_STATIC_CXX_RUNTIME AND NOT TIRMO_SANITIZE AND NOT TIRMO_SANITIZE_THREAD
   AND NOT TIRMO_FUZZ AND TARGET tirmo)
  target_link_options(tirmo PRIVATE -static-libstdc++ -static-libgcc)
  set(tirmo_cxx_runtime_linked_in ON)
endif()
