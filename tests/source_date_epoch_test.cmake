# The release date's Unix time, as the package's timestamps take it, for a
# table of dates whose times GNU date gave (date -d DATE +%s).
#
#   cmake -DSOURCE_DIR=<source tree> -P tests/source_date_epoch_test.cmake
include(${SOURCE_DIR}/cmake/source_date_epoch.cmake)

set(cases
    "Thu, 01 Jan 1970 00:00:00 +0000=0"
    "Fri, 31 Dec 1999 23:59:59 +0000=946684799"
    "Tue, 29 Feb 2028 23:59:59 -0130=1835486999"
    "Sat, 1 Mar 2025 08:09:07 +0200=1740809347"
    "Wed, 23 Dec 2026 12:00:00 +0000=1798027200"
    "Mon, 01 Jan 2100 09:08:07 +0000=4102477687")
set(failures 0)
foreach(case IN LISTS cases)
  string(REGEX MATCH "^(.*)=(.*)$" _ "${case}")
  set(date "${CMAKE_MATCH_1}")
  set(expected "${CMAKE_MATCH_2}")
  tirmo_source_date_epoch("${date}" epoch)
  if(NOT epoch STREQUAL expected)
    message(SEND_ERROR "${date}: ${epoch}, expected ${expected}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} dates read wrong")
endif()
