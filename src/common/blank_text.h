#pragma once
// Blanks and control characters at the edges of 8-bit text.
//
// Help files pad their names, titles and topics with spaces, tabs and line
// breaks; every byte of code 32 or less counts as such padding. Bytes of
// double-byte characters are never in that range, so the test is safe on
// text in any code page.

#include <string_view>

namespace tarvolin {

// True for a byte of code 0 to 32: blanks, line breaks, control characters.
inline bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

// True when the text is empty or made only of such bytes.
inline bool IsBlankText(std::string_view text) {
  for (char c : text)
    if (!IsBlankOrControl(c)) return false;
  return true;
}

// The text without its leading and trailing blanks and control characters.
inline std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace tarvolin
