# tirmo_source_date_epoch(<date> <variable>): sets <variable> to the Unix
# time of <date>, a date in the form Debian changelogs use,
# "Wed, 23 Dec 2026 12:00:00 +0000" (RFC 5322), so that the archive
# timestamps of a package come from the release date and two builds of one
# commit give the same bytes. Stops the configuration on any other form.
function(tirmo_source_date_epoch date variable)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  if(NOT date MATCHES
     "^[A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "not a date of the form \"Wed, 23 Dec 2026 12:00:00 +0000\": ${date}")
  endif()
  set(day ${CMAKE_MATCH_1})
  set(month_name ${CMAKE_MATCH_2})
  set(year ${CMAKE_MATCH_3})
  set(sign ${CMAKE_MATCH_7})
  set(numbers ${CMAKE_MATCH_4} ${CMAKE_MATCH_5} ${CMAKE_MATCH_6}
              ${CMAKE_MATCH_8} ${CMAKE_MATCH_9})
  # One leading zero off each two-digit number, which math() would read as
  # octal.
  list(TRANSFORM numbers REPLACE "^0([0-9])$" "\\1")
  list(GET numbers 0 hour)
  list(GET numbers 1 minute)
  list(GET numbers 2 second)
  list(GET numbers 3 offset_hours)
  list(GET numbers 4 offset_minutes)
  string(REGEX REPLACE "^0([0-9])$" "\\1" day "${day}")
  list(FIND months ${month_name} month)
  if(month LESS 0)
    message(FATAL_ERROR "no such month in ${date}")
  endif()
  # Days from 1970-01-01 to the date in the proleptic Gregorian calendar,
  # counted in years that begin on 1 March so that a leap day is the last
  # day of its year.
  math(EXPR month "${month} + 1")
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month_from_march "${month} + 9")
  else()
    math(EXPR month_from_march "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${month_from_march} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  math(EXPR offset "${sign}(${offset_hours} * 3600 + ${offset_minutes} * 60)")
  math(EXPR epoch "${days} * 86400 + ${hour} * 3600 + ${minute} * 60 + ${second} - (${offset})")
  set(${variable} ${epoch} PARENT_SCOPE)
endfunction()
