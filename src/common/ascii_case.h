#pragma once
// ASCII letter case: the one folding that names, switches and tags inside
// help files need (their other bytes, in whatever code page, stay as they
// are, so a trail byte of a double-byte character is never changed).
//
// Pure functions; safe from any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvolin {

inline constexpr char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline constexpr char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The text with its ASCII capitals lowered.
inline std::string LowerAsciiText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

// The text with its small ASCII letters raised.
inline std::string UpperAsciiText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

// True when the two texts are the same but for the case of ASCII letters.
inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

}  // namespace tarvolin
