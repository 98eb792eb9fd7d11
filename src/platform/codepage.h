#pragma once
// Code pages: the system code page, conversions between code pages, and the
// double-byte rule for path delimiters.
//
// Code pages are named by their Windows numbers (65001 UTF-8, 936 GBK,
// 950 Big5, 932 Shift-JIS, 949, 1250-1258, 874, 437...). On POSIX the system
// code page is the locale's character set (nl_langinfo(CODESET) after
// setlocale(LC_ALL, "")); the C/POSIX locale counts as UTF-8. Conversions
// use iconv; a character that cannot be converted becomes "?", it is never
// dropped.
//
// Thread safety: all functions may be called from any thread. The override
// set by SetSystemCodePage is process-wide (meant for tests and start-up).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvolin::codepage {

constexpr unsigned kUtf8 = 65001;

// The system code page: the override if one is set, else the locale's.
unsigned SystemCodePage();
// Sets the override; 0 removes it.
void SetSystemCodePage(unsigned code_page);

// The character set name for iconv and for HTML meta elements ("UTF-8",
// "GBK", "windows-1252", ...).
std::string CharsetName(unsigned code_page);

// The Windows ANSI code page that a locale id implies (0x0804 -> 936,
// 0x0409 -> 1252, ...); 1252 for an unknown locale.
unsigned CodePageForLocale(std::uint32_t lcid);

// True when no byte of text has its high bit set (looked at eight bytes at a
// time: contents files and pages run to megabytes).
bool IsAscii(std::string_view text);

// Converts text between code pages; same code pages give the bytes untouched.
std::string Convert(std::string_view text, unsigned from_code_page, unsigned to_code_page);

// Conversions between UTF-16 and a code page.
std::u16string ToUtf16(std::string_view text, unsigned code_page);
std::string FromUtf16(std::u16string_view text, unsigned code_page);

// True for the double-byte code pages (932, 936, 949, 950, ...).
bool IsDoubleByte(unsigned code_page);
// True when byte b starts a two-byte character in the code page.
bool IsLeadByte(unsigned code_page, std::uint8_t b);

// The position of the last byte of text that is one of delimiters and is
// not the trail byte of a double-byte character of code_page; npos if none.
std::size_t FindLastDelimiter(std::string_view text, std::string_view delimiters,
                              unsigned code_page);

// The pieces of text between the delimiter bytes that are not the trail byte
// of a double-byte character of code_page, empty ones included: "a//b" gives
// a, "", b; an empty text gives one empty piece. The one way the program
// splits a path into names.
std::vector<std::string> SplitAtDelimiter(std::string_view text, char delimiter,
                                          unsigned code_page);

}  // namespace tarvolin::codepage
