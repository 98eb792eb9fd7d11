# Turns the menu's data files into a C++ source of byte arrays, so that the
# program carries them and needs no file beside it at run time.
# Beside it, a header that names each resource's number by the name of the
# file it was made from, so that code asks for "empty.gif", not for a number.
# Run as: cmake -DOUTPUT=<file.cpp> -DOUTPUT_HEADER=<file.h>
#         -DRESOURCES="<number>=<path>|..." -P embed_resources.cmake

if(NOT OUTPUT OR NOT OUTPUT_HEADER OR NOT RESOURCES)
  message(FATAL_ERROR "embed_resources: OUTPUT, OUTPUT_HEADER and RESOURCES are required")
endif()

string(REPLACE "|" ";" pairs "${RESOURCES}")
set(arrays "")
set(entries "")
set(files "")
set(names "")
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
  list(FIND names "${name}" seen)
  if(NOT seen EQUAL -1)
    message(FATAL_ERROR "embed_resources: two resources are made from files named ${name}")
  endif()
  list(APPEND names "${name}")
  string(APPEND files "    {${number}, \"${name}\"},\n")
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

set(header "// Generated at build time by embed_resources.cmake from the list in src/assets/sources.cmake. Do not edit.
#pragma once

#include <string_view>

namespace tarvolin::resources_detail {

struct ResourceFile {
  int number;
  std::string_view name;  // the name of the file the resource was made from
};

inline constexpr ResourceFile kResourceFiles[] = {
${files}};

}  // namespace tarvolin::resources_detail
")

# Leaves an unchanged file alone so that it is not compiled again.
function(write_if_changed path content)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${content}")
endfunction()

write_if_changed("${OUTPUT}" "${text}")
write_if_changed("${OUTPUT_HEADER}" "${header}")
