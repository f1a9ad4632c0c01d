# What `cmake --install` puts where, and the Debian package built from it
# (`cpack -G DEB` in the build folder). Included at the end of the top-level
# CMakeLists.txt: the front ends' targets are only installed when they exist.
#
# Layout under the prefix (GNUInstallDirs, games defaults set at the top):
#   games/                          tevra, tevra-uci, tevra-web (side by side:
#                                   tevra-web starts tevra from its own folder)
#   share/games/tevra/web/          the page tevra-web serves
#   share/games/plugins/xboard/     registration files that xboard reads at start
#   share/games/plugins/uci/
#   share/man/man6/                 manual pages
#   share/doc/tevra/                README (and the licence text, when there is one)
# Nothing else: no tools, tests or test libraries.

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(TEVRA_PROGRAMS tevra)
foreach(front_end tevra-uci tevra-web)
  if(TARGET ${front_end})
    list(APPEND TEVRA_PROGRAMS ${front_end})
  endif()
endforeach()
install(TARGETS ${TEVRA_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages, gzipped as Debian ships them (man reads them either way).
set(TEVRA_MAN_GZ)
foreach(program ${TEVRA_PROGRAMS})
  set(page ${CMAKE_SOURCE_DIR}/man/${program}.6)
  set(page_gz ${CMAKE_BINARY_DIR}/man/${program}.6.gz)
  add_custom_command(OUTPUT ${page_gz}
    COMMAND ${CMAKE_COMMAND} -E copy ${page} ${CMAKE_BINARY_DIR}/man/${program}.6
    COMMAND gzip -9 -n -f ${CMAKE_BINARY_DIR}/man/${program}.6
    DEPENDS ${page}
    COMMENT "Compressing the manual page ${program}(6)"
    VERBATIM)
  list(APPEND TEVRA_MAN_GZ ${page_gz})
endforeach()
add_custom_target(tevra-man ALL DEPENDS ${TEVRA_MAN_GZ})
install(FILES ${TEVRA_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# xboard lists the engines registered here (its plugin file format) in its engine
# menu; a file under plugins/uci is loaded through its UCI adapter (-fUCI).
install(FILES ${CMAKE_SOURCE_DIR}/packaging/plugins/xboard/tevra.eng
  DESTINATION ${CMAKE_INSTALL_DATADIR}/plugins/xboard)
if(TARGET tevra-uci)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/plugins/uci/tevra-uci.eng
    DESTINATION ${CMAKE_INSTALL_DATADIR}/plugins/uci)
endif()

# The page, where the installed tevra-web looks for it (its path relative to
# the programs' folder is compiled into tevra-web).
if(TARGET tevra-web AND EXISTS ${CMAKE_SOURCE_DIR}/web)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/web/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tevra/web
    PATTERN node_modules EXCLUDE
    PATTERN package.json EXCLUDE
    PATTERN package-lock.json EXCLUDE
    PATTERN .gitignore EXCLUDE)
endif()

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# A Debian package carries its changelog (Debian's format, gzipped).
set(TEVRA_PACKAGE_MAINTAINER "TEVRA developers <tevra@example.invalid>"
  CACHE STRING "Maintainer of the Debian package")
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND gzip -9 -n -f -k ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog
  VERBATIM)
add_custom_target(tevra-changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Who holds the rights to what the package ships, the vendored board widget's
# licence included.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Each install into a prefix records its files in the build folder (not for a
# staged DESTDIR install such as cpack's, nor in install_manifest.txt, which
# the next install anywhere replaces); the uninstall target takes back the
# install into the configured prefix.
set(record_code [[
  if("$ENV{DESTDIR}" STREQUAL "")
    string(REGEX REPLACE "(.)/+$" "\\1" prefix "${CMAKE_INSTALL_PREFIX}")
    string(MAKE_C_IDENTIFIER "${prefix}" prefix_key)
    list(JOIN CMAKE_INSTALL_MANIFEST_FILES "\n" installed_files)
    file(WRITE "@CMAKE_BINARY_DIR@/installed/${prefix_key}.txt" "${installed_files}\n")
  endif()
]])
string(CONFIGURE "${record_code}" record_code @ONLY)
install(CODE "${record_code}")
# The folders that uninstall leaves even when empty (a system has them).
set(TEVRA_KEEP_FOLDERS ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_DATAROOTDIR} ${CMAKE_INSTALL_FULL_MANDIR})
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DPREFIX=${CMAKE_INSTALL_PREFIX} "-DKEEP=${TEVRA_KEEP_FOLDERS}"
          -P ${CMAKE_CURRENT_LIST_DIR}/Uninstall.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Removing the installed files"
  VERBATIM)

# The test of all this (with the suite's tests): installs into a temporary
# prefix and runs the installed programs from another folder; the front ends
# are checked when they are targets of this build.
if(BUILD_TESTING)
  add_test(NAME install.prefix
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh
      --cmake ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --source ${CMAKE_SOURCE_DIR}
      --bindir ${CMAKE_INSTALL_BINDIR} --datadir ${CMAKE_INSTALL_DATADIR}
      --mandir ${CMAKE_INSTALL_MANDIR} --docdir ${CMAKE_INSTALL_DOCDIR}
      --uci $<TARGET_EXISTS:tevra-uci> --web $<TARGET_EXISTS:tevra-web>)
  set_tests_properties(install.prefix PROPERTIES TIMEOUT 120)
endif()

# --- Debian package ----------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tevra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "TEVRA")
set(CPACK_PACKAGE_CONTACT ${TEVRA_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess program for the console and chess GUIs")
set(TEVRA_PACKAGE_DESCRIPTION
"TEVRA plays chess against a person typing moves in coordinate notation at the
console (an Italian dialogue) or against a graphical front end speaking the
xboard engine protocol, version 1. It accepts only legal moves and answers
with a fixed-depth alpha-beta search over material and piece-square tables.")
if(TARGET tevra-uci OR TARGET tevra-web)
  string(APPEND TEVRA_PACKAGE_DESCRIPTION "\n")
endif()
if(TARGET tevra-uci)
  string(APPEND TEVRA_PACKAGE_DESCRIPTION "\ntevra-uci: the same engine for UCI chess GUIs.")
endif()
if(TARGET tevra-web)
  string(APPEND TEVRA_PACKAGE_DESCRIPTION "\ntevra-web: a local web server on which a person plays it in a browser.")
endif()
string(APPEND TEVRA_PACKAGE_DESCRIPTION "\nThe engines are registered in xboard's engine list.")
set(CPACK_PACKAGE_DESCRIPTION ${TEVRA_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xboard, polyglot")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
