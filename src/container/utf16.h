#pragma once
// Conversions between the directory's UTF-8 names and the UTF-16 names the
// storage interfaces hand out. Pure functions; thread safe.

#include <string>
#include <string_view>

namespace tarvolin {

// Invalid UTF-8 (stray bytes, overlong forms, surrogates, values past
// U+10FFFF, cut sequences) becomes U+FFFD, one per bad sequence.
std::u16string Utf8ToUtf16(std::string_view text);
// An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace tarvolin
