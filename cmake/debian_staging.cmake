# CPack pre-build script for the Debian package: brings the staging tree to
# what Debian policy asks before it is packed.
#   - Programs are stripped as Debian's own tools strip them, the .comment
#     and .note sections included (CPack's plain strip keeps them).
#   - The copyright file, the changelog and the lintian override, which
#     only the package carries, are added.
#   - Man pages and the changelog are compressed with gzip -9n (no file name
#     or time stamp inside, so the package is reproducible).
#   - Every directory is made rwxr-xr-x, whatever the umask.
set(root "${CPACK_TEMPORARY_DIRECTORY}")
set(usr "${root}${CPACK_PACKAGING_INSTALL_PREFIX}")

set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(COPY ${CPACK_TIRMO_COPYRIGHT} ${CPACK_TIRMO_CHANGELOG}
     DESTINATION "${usr}/share/doc/${CPACK_PACKAGE_NAME}"
     FILE_PERMISSIONS ${readable})
file(COPY ${CPACK_TIRMO_LINTIAN_OVERRIDES}
     DESTINATION "${usr}/share/lintian/overrides"
     FILE_PERMISSIONS ${readable})
file(RENAME "${usr}/share/lintian/overrides/lintian-overrides"
     "${usr}/share/lintian/overrides/${CPACK_PACKAGE_NAME}")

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

# Every directory of the package as Debian has them, rwxr-xr-x, whatever
# the umask of the build was.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${usr}/*")
foreach(entry IN LISTS usr entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    file(CHMOD "${entry}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE
         OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
