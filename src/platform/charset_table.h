#pragma once
// The code pages this program knows, with their character set names.
// Internal to the platform folder. Read-only data; safe from any thread.

#include <string_view>

namespace tarvolin::codepage {

struct Charset {
  unsigned code_page;
  const char* name;        // for HTML meta elements ("GBK", "windows-1252")
  const char* iconv_name;  // for the conversion library
};

// The entry of a code page; nullptr for one that is not known.
const Charset* FindCharset(unsigned code_page);

// The code page of a character set name as a locale reports it ("UTF-8",
// "GB2312", "ISO-8859-15", "ANSI_X3.4-1968"); letter case, "-" and "_" do not
// matter. Plain ASCII (the C and POSIX locales) counts as UTF-8. 0 when the
// name is not known.
unsigned CodePageForCharsetName(std::string_view name);

}  // namespace tarvolin::codepage
