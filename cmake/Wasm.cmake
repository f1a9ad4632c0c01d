# The page as a static folder, build/web/: a copy of web/ and, when Debian's
# emscripten is installed, the engine compiled to WebAssembly in
# build/web/engine/ (tevra-engine.js and .wasm, which web/engine/worker.js
# loads). The WebAssembly build is a project of its own (src/wasm/, in
# build/wasm/) configured with emscripten's toolchain, so the host build stays
# as it is. Not in a cross build for Windows nor a fuzz build.
if(CMAKE_CROSSCOMPILING OR WIN32 OR TEVRA_FUZZ)
  return()
endif()

set(TEVRA_PAGE_DIR ${CMAKE_BINARY_DIR}/web)
set(TEVRA_WASM_DIR ${CMAKE_BINARY_DIR}/wasm)
find_program(TEVRA_EMCMAKE emcmake)
find_program(TEVRA_EMXX em++)
set(TEVRA_WASM OFF)
set(page_engine_files)
if(TEVRA_SANITIZE)
  # The sanitizers do not reach into WebAssembly: the plain build has it.
  message(STATUS "TEVRA_SANITIZE: the engine is not built as WebAssembly here")
elseif(TEVRA_EMCMAKE AND TEVRA_EMXX)
  set(TEVRA_WASM ON)
  include(ExternalProject)
  # The engine's units as this build lists them (written only when they change).
  set(sources_file ${CMAKE_BINARY_DIR}/wasm-sources.cmake)
  file(CONFIGURE OUTPUT ${sources_file} CONTENT "set(TEVRA_ENGINE_SOURCES \"@TEVRA_ENGINE_SOURCES@\")\n" @ONLY)
  set(wasm_outputs
    ${TEVRA_WASM_DIR}/tevra-engine.js ${TEVRA_WASM_DIR}/tevra-engine.wasm
    ${TEVRA_WASM_DIR}/tevra-engine-node.js ${TEVRA_WASM_DIR}/tevra-bench.js)
  # Built every time: its own build is incremental and knows its sources.
  ExternalProject_Add(tevra-wasm
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/src/wasm
    BINARY_DIR ${TEVRA_WASM_DIR}
    CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs ${TEVRA_EMCMAKE} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR>
      -DCMAKE_BUILD_TYPE=Release -DTEVRA_SOURCE_DIR=${CMAKE_SOURCE_DIR}
      -DTEVRA_VERSION_TEXT=${PROJECT_VERSION} -DTEVRA_ENGINE_SOURCES_FILE=${sources_file}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${wasm_outputs}
    USES_TERMINAL_BUILD ON)
  set(page_engine_files ${TEVRA_WASM_DIR}/tevra-engine.js ${TEVRA_WASM_DIR}/tevra-engine.wasm)
else()
  message(WARNING "emscripten (em++) not found: build/web has no in-browser engine, the page cannot play "
                  "(Debian: apt-get install emscripten; ./run-tests.sh installs it)")
endif()

# The page folder, made again whenever a file of web/ or the engine changes.
file(GLOB_RECURSE page_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
list(FILTER page_files EXCLUDE REGEX "/node_modules/")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/web.stamp
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/web -DDESTINATION=${TEVRA_PAGE_DIR}
          "-DENGINE=${page_engine_files}" -P ${CMAKE_CURRENT_LIST_DIR}/CopyPage.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/web.stamp
  DEPENDS ${page_files} ${page_engine_files} ${CMAKE_CURRENT_LIST_DIR}/CopyPage.cmake
  COMMENT "Assembling the page folder build/web"
  VERBATIM)
add_custom_target(tevra-page ALL DEPENDS ${CMAKE_BINARY_DIR}/web.stamp)
if(TEVRA_WASM)
  add_dependencies(tevra-page tevra-wasm)
endif()
# The browser command builds tevra-web: the page it serves comes with it.
if(TARGET tevra-web)
  add_dependencies(tevra-web tevra-page)
endif()
