# Turns the menu's data files into a C++ source of byte arrays, so that the
# program carries them and needs no file beside it at run time.
# Run as: cmake -DOUTPUT=<file.cpp> -DRESOURCES="<number>=<path>|..." -P embed_resources.cmake

if(NOT OUTPUT OR NOT RESOURCES)
  message(FATAL_ERROR "embed_resources: OUTPUT and RESOURCES are required")
endif()

string(REPLACE "|" ";" pairs "${RESOURCES}")
set(arrays "")
set(entries "")
foreach(pair IN LISTS pairs)
  string(REGEX MATCH "^([0-9]+)=(.+)$" matched "${pair}")
  if(NOT matched)
    message(FATAL_ERROR "embed_resources: malformed entry '${pair}'")
  endif()
  set(number ${CMAKE_MATCH_1})
  set(path ${CMAKE_MATCH_2})
  file(SIZE "${path}" size)
  if(size EQUAL 0)
    message(FATAL_ERROR "embed_resources: ${path} is empty")
  endif()
  file(READ "${path}" hex HEX)
  # 16 bytes a line, each as 0xNN.
  string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])" "\\1\n    " hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  get_filename_component(name "${path}" NAME)
  string(APPEND arrays "// ${name}, ${size} bytes\nconstexpr std::uint8_t kResource${number}[] = {\n    ${hex}\n};\n\n")
  string(APPEND entries "    {${number}, kResource${number}},\n")
endforeach()

set(text "// Generated at build time by embed_resources.cmake from the files in src/assets. Do not edit.
#include \"assets/resource_table.h\"

namespace tarvolin::resources_detail {
namespace {

${arrays}constexpr ResourceEntry kEntries[] = {
${entries}};

}  // namespace

std::span<const ResourceEntry> ResourceTable() {
  return kEntries;
}

}  // namespace tarvolin::resources_detail
")

# Leave an unchanged file alone so that it is not compiled again.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
