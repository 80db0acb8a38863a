# CPack pre-build script for the Debian package: brings the staging tree to
# what Debian policy asks before it is packed.
#   - Programs are stripped as Debian's own tools strip them, the .comment
#     and .note sections included (CPack's plain strip keeps them).
#   - Man pages and the changelog are compressed with gzip -9n (no file name
#     or time stamp inside, so the package is reproducible).
set(root "${CPACK_TEMPORARY_DIRECTORY}")

if(CPACK_TIRMO_STRIP)
  file(GLOB programs LIST_DIRECTORIES false "${root}/*/bin/*" "${root}/bin/*")
  foreach(program IN LISTS programs)
    execute_process(
      COMMAND ${CPACK_TIRMO_STRIP} --remove-section=.comment
              --remove-section=.note --strip-unneeded ${program}
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "strip failed on ${program}")
    endif()
  endforeach()
endif()

find_program(GZIP_PROGRAM gzip)
if(NOT GZIP_PROGRAM)
  message(FATAL_ERROR "gzip is needed to build the Debian package")
endif()
file(GLOB_RECURSE compressed LIST_DIRECTORIES false
     "${root}/*/share/man/man[1-9]/*.[1-9]"
     "${root}/*/share/doc/*/changelog.Debian")
foreach(file IN LISTS compressed)
  execute_process(COMMAND ${GZIP_PROGRAM} -9nf ${file}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${file}")
  endif()
endforeach()
