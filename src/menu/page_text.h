#pragma once
// The readable text of a decoded HTML page, for the search index: tags,
// comments, scripts and styles left out, character references decoded, the
// page's character set converted to UTF-8.
//
// Pure functions of their arguments; safe from any thread.

#include <string>
#include <string_view>

namespace tarvolin {

struct PageText {
  std::string title;  // the text of the <title> element, UTF-8, blanks trimmed
  std::string text;   // the body's text, UTF-8, words separated by blanks
};

// The page's text. Its character set is the one a meta element declares
// (charset=...), else fallback_code_page (the help file's).
PageText ExtractPageText(std::string_view html, unsigned fallback_code_page);

// The same into *page, whose strings are reused (their room kept), and
// with *scratch as room for a page that needs converting: for a caller that
// reads many pages one after another.
void ExtractPageText(std::string_view html, unsigned fallback_code_page, PageText* page,
                     std::string* scratch);

}  // namespace tarvolin
