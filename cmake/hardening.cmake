# Hardening of optimised builds (Release, RelWithDebInfo, MinSizeRel), the
# ones a package is made from: fortified library calls, the stack
# protector, and relocations made read-only and bound at start (relro,
# bindnow). The flags are the ones Debian's dpkg-buildflags gives with every
# hardening feature on, less its debugging, optimisation and path-mapping
# flags, which the build type sets; without dpkg-buildflags the same
# flags are used as written here. Sanitizer and fuzzer builds are left
# alone: fortified calls and sanitizers do not go together.
option(TIRMO_HARDENING "Harden optimised builds with dpkg-buildflags' flags" ON)
if(NOT TIRMO_HARDENING OR TIRMO_SANITIZE OR TIRMO_FUZZ)
  return()
endif()

set(tirmo_hardening_compile -D_FORTIFY_SOURCE=2 -fstack-protector-strong
                            -Wformat -Werror=format-security)
set(tirmo_hardening_link -Wl,-z,relro -Wl,-z,now)

find_program(TIRMO_DPKG_BUILDFLAGS dpkg-buildflags)
mark_as_advanced(TIRMO_DPKG_BUILDFLAGS)
if(TIRMO_DPKG_BUILDFLAGS)
  # Prints the flags of one kind (CPPFLAGS, CXXFLAGS, LDFLAGS) into `out`
  # as a list, without the flags the build type owns.
  function(tirmo_dpkg_buildflags kind out)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${TIRMO_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0)
      set(${out} "" PARENT_SCOPE)
      return()
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX
         "^-(g.*|O.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
    set(${out} "${flags}" PARENT_SCOPE)
  endfunction()
  tirmo_dpkg_buildflags(CPPFLAGS cppflags)
  tirmo_dpkg_buildflags(CXXFLAGS cxxflags)
  tirmo_dpkg_buildflags(LDFLAGS ldflags)
  if(cxxflags AND ldflags)
    set(tirmo_hardening_compile ${cppflags} ${cxxflags})
    set(tirmo_hardening_link ${ldflags})
  endif()
endif()

set(tirmo_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
foreach(flag IN LISTS tirmo_hardening_compile)
  add_compile_options("$<${tirmo_optimised}:${flag}>")
endforeach()
foreach(flag IN LISTS tirmo_hardening_link)
  add_link_options("$<${tirmo_optimised}:${flag}>")
endforeach()
message(STATUS "tirmo: optimised builds hardened with "
               "${tirmo_hardening_compile} ${tirmo_hardening_link}")
