# The menu's script, joined at build time from its parts in assets/dtree/:
# the store of the menu's state, the cutting of words, the menu itself, then
# its tabs (what they have in common and the Contents tab, the Index tab, the
# Search tab). A tab's class follows the one it extends.
set(dtree_parts
  ${CMAKE_CURRENT_SOURCE_DIR}/assets/dtree/store.js
  ${CMAKE_CURRENT_SOURCE_DIR}/assets/dtree/words.js
  ${CMAKE_CURRENT_SOURCE_DIR}/assets/dtree/tree.js
  ${CMAKE_CURRENT_SOURCE_DIR}/assets/dtree/tab.js
  ${CMAKE_CURRENT_SOURCE_DIR}/assets/dtree/index_tab.js
  ${CMAKE_CURRENT_SOURCE_DIR}/assets/dtree/search_tab.js
)
set(dtree_js ${CMAKE_CURRENT_BINARY_DIR}/assets/dtree.js)
list(JOIN dtree_parts "|" dtree_parts_arg)
add_custom_command(
  OUTPUT ${dtree_js}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${dtree_js} "-DPARTS=${dtree_parts_arg}"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/assets/join_parts.cmake
  DEPENDS ${dtree_parts} ${CMAKE_CURRENT_SOURCE_DIR}/assets/join_parts.cmake
  COMMENT "Joining the menu's script"
  VERBATIM)

# The menu's script, style sheet and pictures, embedded in the core library as
# byte arrays and looked up by number with FindResource (there is no number 3).
# Paths are below src/ unless absolute. The numbers are known to the code only
# through the generated resource_files.h, by the name of each file, so the
# list may be renumbered or reordered freely.
set(tarvolin_resources
  1 ${dtree_js}
  2 assets/dtree.css
  4 assets/img/empty.gif
  5 assets/img/join.gif
  6 assets/img/joinbottom.gif
  7 assets/img/line.gif
  8 assets/img/minus.gif
  9 assets/img/minusbottom.gif
  10 assets/img/nolines_minus.gif
  11 assets/img/nolines_plus.gif
  12 assets/img/plus.gif
  13 assets/img/plusbottom.gif
  14 assets/img/base.gif
  15 assets/img/folder.gif
  16 assets/img/folderopen.gif
  17 assets/img/page.gif
)

set(resource_pairs "")
set(resource_files "")
while(tarvolin_resources)
  list(POP_FRONT tarvolin_resources number file)
  if(NOT IS_ABSOLUTE "${file}")
    set(file "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
  endif()
  list(APPEND resource_pairs "${number}=${file}")
  list(APPEND resource_files "${file}")
endwhile()
list(JOIN resource_pairs "|" resource_pairs)

set(embedded_resources_cpp ${CMAKE_CURRENT_BINARY_DIR}/assets/embedded_resources.cpp)
set(resource_files_h ${CMAKE_CURRENT_BINARY_DIR}/assets/resource_files.h)
add_custom_command(
  OUTPUT ${embedded_resources_cpp} ${resource_files_h}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${embedded_resources_cpp} -DOUTPUT_HEADER=${resource_files_h}
          "-DRESOURCES=${resource_pairs}" -P ${CMAKE_CURRENT_SOURCE_DIR}/assets/embed_resources.cmake
  DEPENDS ${resource_files} ${CMAKE_CURRENT_SOURCE_DIR}/assets/embed_resources.cmake
  COMMENT "Embedding the menu's script, style sheet and pictures"
  VERBATIM)

target_sources(tarvolin_core PRIVATE
  assets/resources.h
  assets/resource_table.h
  assets/resources.cpp
  ${embedded_resources_cpp}
  ${resource_files_h}
)
# resource_files.h, generated, is included as "assets/resource_files.h".
target_include_directories(tarvolin_core PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
