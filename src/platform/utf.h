#pragma once
// UTF-8 <-> UTF-16 without a conversion library: the hot path of the walk,
// which converts every name of a help file.
//
// Malformed input (a byte that starts no valid UTF-8 sequence, an overlong
// form, an encoded surrogate, a lone UTF-16 surrogate) becomes one
// replacement character per bad byte or unit ("?" unless the caller asks
// for another, such as U+FFFD); nothing is dropped. Pure functions, safe
// from any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvolin::codepage {

// The length of the UTF-8 character at text[at] (at < text.size()), with its
// code point in code; 0 when the bytes there form none (a stray continuation
// byte, a cut or overlong sequence, a surrogate, a value above U+10FFFF).
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& code);

// Appends code point cp (at most U+10FFFF) to out in UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

std::u16string Utf8ToUtf16(std::string_view text, char16_t replacement = u'?');
std::string Utf16ToUtf8(std::u16string_view text, char32_t replacement = U'?');

}  // namespace tarvolin::codepage
