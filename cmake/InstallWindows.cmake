# The Windows ZIP (included by Install.cmake in a cross build): the two
# programs, README, LICENSE and a note for GUI users, in one folder.
# `cpack -G ZIP --config build-windows/CPackConfig.cmake` in the build folder.
install(TARGETS tevra tevra-uci RUNTIME DESTINATION .)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows.txt ${CMAKE_BINARY_DIR}/WINDOWS.txt
  @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/WINDOWS.txt
  DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tevra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the TEVRA developers")
set(CPACK_PACKAGE_FILE_NAME tevra-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_STRIP_FILES ON)
include(CPack)
