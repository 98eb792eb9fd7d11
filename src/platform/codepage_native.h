#pragma once
// The operating system's side of the code-page unit: which code page the
// user's locale uses, and conversions for code pages other than UTF-8.
// POSIX: codepage_posix.cpp (nl_langinfo, iconv). Internal to the platform
// folder; callers use platform/codepage.h.
//
// Thread safety: safe from any thread (conversion handles are per thread).

#include <string>
#include <string_view>

namespace tarvolin::codepage::native {

// The code page of the user's locale, read from the environment without
// changing the process's locale. The C and POSIX locales, and a locale that
// cannot be loaded or whose character set is not known, give UTF-8.
unsigned LocaleCodePage();

// Conversions between UTF-16 and a known code page other than UTF-8. A
// character that cannot be converted becomes "?". Throws std::runtime_error
// for a code page that the system cannot convert.
std::u16string ToUtf16(std::string_view text, unsigned code_page);
std::string FromUtf16(std::u16string_view text, unsigned code_page);

}  // namespace tarvolin::codepage::native
