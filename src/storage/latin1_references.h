#pragma once
// Character references to Latin-1 letters in the sitemap files of help files
// written in another 8-bit code page.
//
// Some help compilers write every non-ASCII letter of a contents or keyword
// file as the Latin-1 entity of its byte, whatever the file's code page: the
// Russian "Агенты" of a code page 1251 file becomes
// "&Agrave;&atilde;&aring;&iacute;&ograve;&ucirc;". The Windows help viewer
// is an 8-bit program and shows such a reference as the byte it names, read
// in the file's code page, so the author saw Cyrillic letters. A browser reads
// the same reference as a Unicode code point and shows "Àãåíòû". Turning the
// references back into the bytes they name before the text is converted makes
// the menu show what the author saw.
//
// Pure functions; may be called from any thread.

#include <string>
#include <string_view>

namespace tarvolin {

// True for the code pages whose files are read this way: the 8-bit code pages
// other than Latin-1 (1252, ISO 8859-1), where a byte above 127 and the
// Latin-1 letter of the same number differ. Not UTF-8 and not the
// double-byte code pages, where a lone byte above 127 is no character.
bool ReadsLatin1ReferencesAsBytes(unsigned code_page);

// text with every reference to a character from 128 to 255 (a named Latin-1
// entity such as "&Agrave;", or "&#192;" / "&#xC0;") replaced by that byte;
// other references ("&amp;", "&lt;", "&#8212;") and everything else stay as
// they are.
std::string Latin1ReferencesAsBytes(std::string_view text);

}  // namespace tarvolin
