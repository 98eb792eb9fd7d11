#pragma once
// The search's rule for the characters of words, as the menu page's script
// states it (dTree.foldChar, dTree.charKind), held as tables made from that
// script: what a character folds to (its compatibility form, lower case,
// without accents; nothing for one that is not shown) and each folded
// character's kind. The page cuts a query with the same rule, so that every
// word is found as it is typed.
//
// Pure functions over constant tables; safe from any thread.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarvolin {

// A folded character's part in a word.
enum class CharKind : unsigned char {
  kOther,  // a blank, punctuation, a symbol: ends a word
  kWord,   // a letter, digit, mark or '_'
  kCjk,    // Chinese, Japanese or Korean: cut into pairs
};

// A character that another folds to, with its kind: code point | kind << 24.
using FoldedChar = std::uint32_t;
inline char32_t CharOf(FoldedChar f) { return f & 0xFFFFFF; }
inline CharKind KindOf(FoldedChar f) { return static_cast<CharKind>(f >> 24); }

// The characters that c folds to (none, one or several). *own is room for
// c itself, for the many characters that fold to themselves; the span lasts
// as long as *own does.
std::span<const FoldedChar> FoldChar(char32_t c, FoldedChar* own);

// The kind of a character as it stands (not folded).
CharKind KindOfChar(char32_t c);

}  // namespace tarvolin
