# Read by cpack before it packs: the timestamps of every file and archive
# member in the package are the release date (packaging.cmake), unless the
# caller chose another with SOURCE_DATE_EPOCH.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_TIRMO_SOURCE_DATE_EPOCH}")
endif()
