# Takes back the install of this build folder into PREFIX (the configured
# prefix, passed by the uninstall target: cmake --build build --target
# uninstall), from the list of files that install recorded.
cmake_minimum_required(VERSION 3.20)
string(REGEX REPLACE "(.)/+$" "\\1" PREFIX "${PREFIX}")
string(MAKE_C_IDENTIFIER "${PREFIX}" prefix_key)
list(APPEND KEEP ${PREFIX})
set(record ${CMAKE_CURRENT_BINARY_DIR}/installed/${prefix_key}.txt)
if(NOT EXISTS ${record})
  message(FATAL_ERROR "Nothing to remove: this build folder did not install into ${PREFIX}")
endif()
file(STRINGS ${record} installed)
set(folders)
foreach(file ${installed})
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
  get_filename_component(folder ${file} DIRECTORY)
  list(APPEND folders ${folder})
endforeach()
# Then the folders left empty, deepest first and up the tree, but for the
# prefix and the common folders of every prefix (KEEP: the programs' folder,
# share, share/man), which other programs use too.
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder ${folders})
  while(IS_DIRECTORY "${folder}" AND NOT folder IN_LIST KEEP)
    string(FIND "${folder}" "${PREFIX}/" at)
    file(GLOB left "${folder}/*")
    if(NOT at EQUAL 0 OR left)  # never above the prefix, never a full folder
      break()
    endif()
    message(STATUS "Removing the empty folder ${folder}")
    file(REMOVE_RECURSE "${folder}")
    get_filename_component(folder ${folder} DIRECTORY)
  endwhile()
endforeach()
file(REMOVE ${record})
