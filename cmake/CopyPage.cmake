# cmake -DSOURCE=web -DDESTINATION=build/web -DENGINE="a.js;a.wasm" -P CopyPage.cmake
# The page folder afresh: the page's files (not the tests' npm folders) and
# the engine's files in its engine/ folder.
file(REMOVE_RECURSE ${DESTINATION})
file(COPY ${SOURCE}/ DESTINATION ${DESTINATION}
  PATTERN node_modules EXCLUDE
  PATTERN package.json EXCLUDE
  PATTERN package-lock.json EXCLUDE
  PATTERN .gitignore EXCLUDE)
if(ENGINE)
  file(COPY ${ENGINE} DESTINATION ${DESTINATION}/engine
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
