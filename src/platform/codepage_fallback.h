#pragma once
// What Windows' converters map where the system's converter refuses: the
// user-defined byte pairs of the double-byte code pages (the private use
// area, U+E000 on), the bytes that single-byte code pages leave undefined
// (the C1 control of the same number, or the private use area), and a few
// more. Help files are written on Windows, so their names and links hold
// such bytes, and a link must keep them to find its page.
//
// Only mappings checked against Windows' own tables are listed, and only
// those that glibc's converters refuse (they are consulted where the
// converter stops, never before it). Internal to the platform folder.
// Read-only data; safe from any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvolin::codepage {

struct FallbackChar {
  char16_t unit = 0;       // the UTF-16 unit Windows gives
  std::size_t length = 0;  // bytes of the text it takes; 0 when there is none
};

// Windows' character for the bytes at the start of text in code_page.
FallbackChar FallbackToUnicode(unsigned code_page, std::string_view text);

// The bytes Windows gives for unit in code_page; empty when there are none.
std::string FallbackFromUnicode(unsigned code_page, char16_t unit);

}  // namespace tarvolin::codepage
