# What `cmake --install` puts where, and the packages built from it (`cpack`
# in the build folder). Included at the end of the top-level CMakeLists.txt:
# the front ends' targets are only installed when they exist.
#
# Linux, under the prefix (GNUInstallDirs, games defaults set at the top):
#   games/                          tevra, tevra-uci, tevra-web
#   share/games/tevra/web/          the page tevra-web serves
#   share/games/plugins/xboard/     registration files that xboard reads at start
#   share/games/plugins/uci/
#   share/man/man6/                 manual pages
#   share/doc/tevra/, share/doc/tevra-web/  README, copyright, changelog
# Nothing else: no tools, tests or test libraries. Two components, one Debian
# package each: `tevra` (the two engines) and `tevra-web` (server and page).
#
# Windows (a cross build, see cmake/mingw-w64-x86_64.cmake): tevra.exe,
# tevra-uci.exe, README.md, LICENSE and WINDOWS.txt in one folder, the ZIP.

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/InstallWindows.cmake)
  return()
endif()

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Which package each program goes to: the engines in `tevra`, the web server
# in `tevra-web`.
set(TEVRA_PROGRAMS tevra)
set(TEVRA_COMPONENT_tevra tevra)
set(TEVRA_COMPONENT_tevra-uci tevra)
set(TEVRA_COMPONENT_tevra-web tevra-web)
foreach(front_end tevra-uci tevra-web)
  if(TARGET ${front_end})
    list(APPEND TEVRA_PROGRAMS ${front_end})
  endif()
endforeach()
set(TEVRA_WEB_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tevra-web)

# Manual pages: version and date of this release written in, gzipped as
# Debian ships them (without a time stamp: the same bytes at every build).
set(TEVRA_MAN_GZ)
foreach(program ${TEVRA_PROGRAMS})
  set(page ${CMAKE_BINARY_DIR}/man/${program}.6)
  configure_file(${CMAKE_SOURCE_DIR}/man/${program}.6.in ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND gzip -9 -n -k -f ${page}
    DEPENDS ${page}
    COMMENT "Compressing the manual page ${program}(6)"
    VERBATIM)
  list(APPEND TEVRA_MAN_GZ ${page}.gz)
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${TEVRA_COMPONENT_${program}})
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT ${TEVRA_COMPONENT_${program}})
endforeach()
add_custom_target(tevra-man ALL DEPENDS ${TEVRA_MAN_GZ})

# xboard lists the engines registered here (its plugin file format) in its engine
# menu; a file under plugins/uci is loaded through its UCI adapter (-fUCI).
install(FILES ${CMAKE_SOURCE_DIR}/packaging/plugins/xboard/tevra.eng
  DESTINATION ${CMAKE_INSTALL_DATADIR}/plugins/xboard COMPONENT tevra)
if(TARGET tevra-uci)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/plugins/uci/tevra-uci.eng
    DESTINATION ${CMAKE_INSTALL_DATADIR}/plugins/uci COMPONENT tevra)
endif()

# The page, where the installed tevra-web looks for it (its path relative to
# the programs' folder is compiled into tevra-web): the page folder the build
# assembles (with the engine as WebAssembly, cmake/Wasm.cmake), else web/.
if(TARGET tevra-web AND TARGET tevra-page)
  install(DIRECTORY ${TEVRA_PAGE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tevra/web COMPONENT tevra-web)
elseif(TARGET tevra-web AND EXISTS ${CMAKE_SOURCE_DIR}/web)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/web/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tevra/web
    COMPONENT tevra-web
    PATTERN node_modules EXCLUDE
    PATTERN package.json EXCLUDE
    PATTERN package-lock.json EXCLUDE
    PATTERN .gitignore EXCLUDE)
endif()

# Each package's documentation folder: who holds the rights to what (the
# project's MIT licence, the vendored widgets' licences: DEP-5) and the
# changelog (Debian's format, gzipped); the README in tevra's.
set(TEVRA_PACKAGE_MAINTAINER "TEVRA developers <tevra@users.noreply.invalid>")
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND gzip -9 -n -f -k ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog
  VERBATIM)
add_custom_target(tevra-changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tevra)
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tevra)
if(TARGET tevra-web)
  install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
    DESTINATION ${TEVRA_WEB_DOCDIR} COMPONENT tevra-web)
endif()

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
install(CODE "${record_code}" COMPONENT tevra)
# The folders that uninstall leaves even when empty (a system has them).
set(TEVRA_KEEP_FOLDERS ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_DATAROOTDIR} ${CMAKE_INSTALL_FULL_MANDIR})
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DPREFIX=${CMAKE_INSTALL_PREFIX} "-DKEEP=${TEVRA_KEEP_FOLDERS}"
          -P ${CMAKE_CURRENT_LIST_DIR}/Uninstall.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Removing the installed files"
  VERBATIM)

# The tests of all this (with the suite's tests): the install into a
# temporary prefix, the installed programs run from another folder; the two
# packages built twice (the same bytes), their contents, control fields and
# lintian. The front ends are checked when they are targets of this build.
if(BUILD_TESTING)
  add_test(NAME install.prefix
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh
      --cmake ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --source ${CMAKE_SOURCE_DIR}
      --bindir ${CMAKE_INSTALL_BINDIR} --datadir ${CMAKE_INSTALL_DATADIR}
      --mandir ${CMAKE_INSTALL_MANDIR} --docdir ${CMAKE_INSTALL_DOCDIR}
      --uci $<TARGET_EXISTS:tevra-uci> --web $<TARGET_EXISTS:tevra-web>)
  set_tests_properties(install.prefix PROPERTIES TIMEOUT 120)
  add_test(NAME install.packages
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/packages_test.sh
      ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} $<TARGET_EXISTS:tevra-web>)
  set_tests_properties(install.packages PROPERTIES TIMEOUT 300)
endif()

# --- Debian packages -----------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tevra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the TEVRA developers")
set(CPACK_PACKAGE_CONTACT ${TEVRA_PACKAGE_MAINTAINER})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tevra)
if(TARGET tevra-web)
  list(APPEND CPACK_COMPONENTS_ALL tevra-web)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_TEVRA_PACKAGE_NAME tevra)
set(CPACK_COMPONENT_TEVRA_DESCRIPTION
"chess program for the console and chess GUIs
TEVRA plays chess against a person typing moves in coordinate notation at the
console (an Italian dialogue) or against a graphical front end speaking the
xboard engine protocol, version 1. It accepts only legal moves and answers
with a fixed-depth alpha-beta search over material and piece-square tables.
.
tevra-uci is the same engine for UCI chess GUIs. Both are registered in
xboard's engine list.")
set(CPACK_DEBIAN_TEVRA_PACKAGE_SUGGESTS "xboard, polyglot, tevra-web")

set(CPACK_DEBIAN_TEVRA-WEB_PACKAGE_NAME tevra-web)
# The page carries its own engine: the programs are a suggestion, not a need.
set(CPACK_DEBIAN_TEVRA-WEB_PACKAGE_SUGGESTS "tevra (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_TEVRA-WEB_DESCRIPTION
"web board for the TEVRA chess program
tevra-web is a small web server of static files that serves the page on
which a person plays the TEVRA chess program in a browser: the page shows
the board (drag or click the pieces, or type a move), the program thinks in
the browser, and the games stay on the player's device.")

# The packages' file times from the last commit (SOURCE_DATE_EPOCH), so that
# two builds of one commit give the same bytes; cpack reads it when it runs.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackReproducible.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C \"${CMAKE_SOURCE_DIR}\" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR epoch STREQUAL \"\")
    string(TIMESTAMP epoch \"%s\" UTC)
    message(WARNING \"no git history: the packages carry today's file times\")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} \${epoch})
endif()
")
include(CPack)
