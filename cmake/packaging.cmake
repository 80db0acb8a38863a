# Install rules and the Debian package.
#
#   cmake --install <build> --prefix <dir>   bin/tirmo, share/man/man1/tirmo.1
#   cpack -G DEB  (in <build>)               tirmo_<version>-1_<arch>.deb
#
# The package holds the same two files under /usr, the binary stripped and
# the man page compressed, and besides them what only a Debian package
# carries: its copyright file, its compressed changelog and its lintian
# override, as Debian policy asks. Every timestamp in the package is the
# release date, so two packages built from one commit are the same bytes.
# The version, maintainer and release date come from the top-level
# CMakeLists.txt.

include(GNUInstallDirs)

set(TIRMO_PACKAGE_RELEASE 1)
set(TIRMO_PACKAGE_VERSION "${PROJECT_VERSION}-${TIRMO_PACKAGE_RELEASE}")

# The man page as installed: the source page with the version in its footer.
set(tirmo_man_source ${PROJECT_SOURCE_DIR}/doc/tirmo.1)
set(tirmo_man_page ${PROJECT_BINARY_DIR}/doc/tirmo.1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                       ${tirmo_man_source})
file(READ ${tirmo_man_source} tirmo_page)
string(REPLACE "\"tirmo\" \"User Commands\""
               "\"tirmo ${PROJECT_VERSION}\" \"User Commands\""
               tirmo_versioned_page "${tirmo_page}")
if(tirmo_versioned_page STREQUAL tirmo_page)
  message(FATAL_ERROR "doc/tirmo.1: .TH line without \"tirmo\" \"User Commands\"")
endif()
set(tirmo_old_page "")
if(EXISTS ${tirmo_man_page})
  file(READ ${tirmo_man_page} tirmo_old_page)
endif()
if(NOT tirmo_old_page STREQUAL tirmo_versioned_page)
  file(WRITE ${tirmo_man_page} "${tirmo_versioned_page}")
endif()

configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in
               ${PROJECT_BINARY_DIR}/doc/changelog.Debian @ONLY)

if(TARGET tirmo)
  install(TARGETS tirmo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${tirmo_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# For the pre-build script, which adds these to the package alone: a plain
# install has no use for a Debian changelog or a lintian override.
set(CPACK_TIRMO_COPYRIGHT ${PROJECT_SOURCE_DIR}/cmake/debian/copyright)
set(CPACK_TIRMO_CHANGELOG ${PROJECT_BINARY_DIR}/doc/changelog.Debian)
set(CPACK_TIRMO_LINTIAN_OVERRIDES
    ${PROJECT_SOURCE_DIR}/cmake/debian/lintian-overrides)

# The archive timestamps: the release date, unless SOURCE_DATE_EPOCH is
# already set where cpack runs.
include(${PROJECT_SOURCE_DIR}/cmake/source_date_epoch.cmake)
tirmo_source_date_epoch("${TIRMO_RELEASE_DATE}" CPACK_TIRMO_SOURCE_DATE_EPOCH)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tirmo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "tirmo")
set(CPACK_PACKAGE_CONTACT "${TIRMO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "proper-case converter for text files of names and addresses")
# CPack puts each line of this text, indented, into the package's extended
# description.
set(CPACK_PACKAGE_DESCRIPTION
    "tirmo reads a text file of CR LF or LF lines as 500-character records,
rewrites every record in proper case and writes the result to a file
with the extension .TIR: JOHN SMITH III becomes John Smith III,
NEW YORK, NY 10001 becomes New York, NY 10001 and MCDONALD becomes
McDonald, while US state codes and a few others stay in capitals.
While it works, a framed progress panel on an 80-column terminal
counts the records.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# For the pre-build script, which strips as Debian does.
set(CPACK_TIRMO_STRIP "${CMAKE_STRIP}")

set(CPACK_DEBIAN_PACKAGE_NAME tirmo)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TIRMO_PACKAGE_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TIRMO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(TIRMO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TIRMO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The terminal library is loaded when needed, not linked: dpkg-shlibdeps
  # cannot see it, and what it finds is added to this.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libtinfo6")
else()
  # What dpkg-shlibdeps would find: the C library, the terminal library
  # and, unless they are linked in (static_runtime.cmake), the C++ ones.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libtinfo6")
  if(NOT tirmo_cxx_runtime_linked_in)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libstdc++6, libgcc-s1")
  endif()
endif()

# Strips, compresses and adds the Debian files in the staging tree before
# the package is built.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_staging.cmake)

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
    PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180 LABELS readme
               ENVIRONMENT "CMAKE=${CMAKE_COMMAND};CPACK=${CMAKE_CPACK_COMMAND};CXX_RUNTIME_LINKED_IN=${tirmo_cxx_runtime_linked_in}")
  add_test(NAME release_date_as_source_date_epoch
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P
                   ${PROJECT_SOURCE_DIR}/tests/source_date_epoch_test.cmake)
endif()
