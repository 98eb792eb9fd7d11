# Joins the parts of the menu's script into one file, in the order given, so
# that the program carries (and the page loads) a single script.
# Run as: cmake -DOUTPUT=<file> "-DPARTS=<part>|<part>|..." -P join_parts.cmake

if(NOT OUTPUT OR NOT PARTS)
  message(FATAL_ERROR "join_parts: OUTPUT and PARTS are required")
endif()

string(REPLACE "|" ";" parts "${PARTS}")
set(text "")
foreach(part IN LISTS parts)
  file(READ "${part}" piece)
  string(APPEND text "${piece}")
endforeach()

# Leave an unchanged file alone so that it is not embedded again.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
