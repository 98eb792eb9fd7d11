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
  // The text of the <title> element, else (where it is missing or blank) of
  // the page's first heading (h1 to h6) that has text; UTF-8, blanks trimmed.
  std::string title;
  std::string text;  // the body's text, UTF-8, words separated by blanks
};

// The page's text. Its character set is the one a meta element declares
// (charset=...), else fallback_code_page (the help file's).
PageText ExtractPageText(std::string_view html, unsigned fallback_code_page);

// The same into *page, whose strings are reused (their room kept), and
// with *scratch as room for a page that needs converting: for a caller that
// reads many pages one after another.
void ExtractPageText(std::string_view html, unsigned fallback_code_page, PageText* page,
                     std::string* scratch);

// Takes a page's text piece by piece, as ScanPageText reads it.
class PageTextSink {
 public:
  // The next piece of text, UTF-8; it joins the piece before as one text.
  virtual void Text(std::string_view piece) = 0;
  // A tag: a blank between the pieces.
  virtual void Blank() = 0;
  // The text of html from `from` up to its next '<' or '&' (or its end),
  // whose place it answers; html[from] is neither. As Text of that piece,
  // which it is by default. A sink may also go on past plain tags (see
  // IsPlainTag, with title_pending) as past Blank, and answer the place of
  // later markup.
  virtual std::size_t TextUpToMarkup(std::string_view html, std::size_t from, bool title_pending);

 protected:
  ~PageTextSink() = default;
};

// True when the tag at html[at] ('<') reads as a mere blank: it is no
// comment, script or style, nor, while the title is pending, the start or
// end tag of the title or a heading.
bool IsPlainTag(std::string_view html, std::size_t at, bool title_pending);

// The text of a page that reads as UTF-8 as it stands (no conversion from
// its character set needed), handed to sink without building it in one
// string, the title into *title: the pieces joined, blanks as ' ', are
// ExtractPageText's text. Returns false, handing nothing, for a page that
// must take ExtractPageText's way.
bool ScanPageText(std::string_view html, unsigned fallback_code_page, PageTextSink& sink,
                  std::string* title);

}  // namespace tarvolin
