# Install rules and the Debian package.
#
#   cmake --install <build> --prefix <dir>   bin/tirmo, share/man/man1/tirmo.1
#   cpack -G DEB  (in <build>)               tirmo_<version>-1_<arch>.deb
#
# The package holds the same files under /usr, with the binary stripped and
# the man page compressed (tirmo.1.gz), as Debian policy asks.

include(GNUInstallDirs)

if(TARGET tirmo)
  install(TARGETS tirmo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/doc/tirmo.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(TIRMO_MAINTAINER "tirmo maintainers <tirmo@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tirmo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "tirmo")
set(CPACK_PACKAGE_CONTACT "${TIRMO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "proper-case converter for CR LF record files")
# CPack puts each line of this text, indented, into the package's extended
# description.
set(CPACK_PACKAGE_DESCRIPTION
    "tirmo reads a text file of CR LF lines as 500-character records,
rewrites every record in proper case and writes the result to a file
with the extension .TIR: JOHN SMITH III becomes John Smith III,
NEW YORK, NY 10001 becomes New York, NY 10001 and MCDONALD becomes
McDonald, while US state codes and a few others stay in capitals.
While it works, a framed progress panel on an 80-column terminal
counts the records.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME tirmo)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TIRMO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(TIRMO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TIRMO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()

# Compresses the man page in the staging tree before the package is built.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/gzip_man_pages.cmake)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "\\\\.TIR$"
                              "\\\\.tir$")

include(CPack)

if(TIRMO_TESTS)
  add_test(NAME install_and_package
           COMMAND ${PROJECT_SOURCE_DIR}/tests/install_test.sh
                   ${PROJECT_BINARY_DIR})
  set_tests_properties(
    install_and_package
    PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120
               ENVIRONMENT "CMAKE=${CMAKE_COMMAND};CPACK=${CMAKE_CPACK_COMMAND}")
endif()
