#include "search/page_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <utility>

#include "common/ascii_case.h"
#include "common/blank_text.h"
#include "platform/charset_table.h"
#include "platform/codepage.h"
#include "platform/utf.h"

namespace tarvolin {
namespace {

// True when text at i starts with word, ASCII letters in any case.
bool StartsWithNoCase(std::string_view text, std::size_t i, std::string_view word) {
  if (text.size() - i < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (LowerAscii(text[i + k]) != word[k]) return false;
  return true;
}

// The character set named by the first meta element's "charset=", or empty.
std::string DeclaredCharset(std::string_view html) {
  const std::string_view head = html.substr(0, 4096);
  // The first "charset" followed by '=', found from the equals signs (few)
  // rather than by comparing at every byte.
  constexpr std::string_view kName = "charset";
  std::size_t equals = kName.size();
  for (;; ++equals) {
    equals = head.find('=', equals);
    if (equals == std::string_view::npos) return {};
    if (StartsWithNoCase(head, equals - kName.size(), kName)) break;
  }
  std::size_t i = equals + 1;
  while (i < head.size() && (head[i] == '"' || head[i] == '\'' || head[i] == ' ')) ++i;
  std::size_t end = i;
  while (end < head.size() && (std::isalnum(static_cast<unsigned char>(head[end])) ||
                               head[end] == '-' || head[end] == '_'))
    ++end;
  return LowerAsciiText(head.substr(i, end - i));
}

// A character reference's code point as UTF-8 into out; one that names no
// character (NUL, a surrogate, beyond U+10FFFF) becomes U+FFFD.
void SetReferenced(std::string& out, std::uint32_t c) {
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  out.clear();
  codepage::AppendUtf8(out, static_cast<char32_t>(c));
}

// The named references that help pages use most; others stay as written.
constexpr std::array<std::pair<std::string_view, std::uint32_t>, 12> kEntities = {{
    {"amp", '&'},
    {"lt", '<'},
    {"gt", '>'},
    {"quot", '"'},
    {"apos", '\''},
    {"nbsp", ' '},
    {"copy", 0xA9},
    {"reg", 0xAE},
    {"trade", 0x2122},
    {"mdash", 0x2014},
    {"ndash", 0x2013},
    {"hellip", 0x2026},
}};

// Decodes the character reference at text[i] == '&' into *decoded (a plain
// "&" when it is none); returns the position after it, or i + 1 when it is
// none.
std::size_t DecodeReference(std::string_view text, std::size_t i, std::string* decoded) {
  const std::size_t semi = text.find(';', i + 1);
  if (semi == std::string_view::npos || semi - i > 10) {
    decoded->assign(1, '&');
    return i + 1;
  }
  const std::string_view name = text.substr(i + 1, semi - i - 1);
  if (name.size() > 1 && name[0] == '#') {
    std::uint32_t c = 0;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    bool ok = name.size() > (hex ? 2u : 1u);
    for (std::size_t k = hex ? 2 : 1; k < name.size() && ok; ++k) {
      const char d = LowerAscii(name[k]);
      int v = -1;
      if (d >= '0' && d <= '9') v = d - '0';
      if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
      ok = v >= 0 && c < 0x110000;
      c = c * (hex ? 16 : 10) + static_cast<std::uint32_t>(v < 0 ? 0 : v);
    }
    if (ok) {
      SetReferenced(*decoded, c);
      return semi + 1;
    }
  }
  for (const auto& [entity, c] : kEntities) {
    if (name == entity) {
      SetReferenced(*decoded, c);
      return semi + 1;
    }
  }
  decoded->assign(1, '&');
  return i + 1;
}

// The text into a string.
class StringSink final : public PageTextSink {
 public:
  explicit StringSink(std::string* out) : out_(out) {}
  void Text(std::string_view piece) override { out_->append(piece); }
  void Blank() override { *out_ += ' '; }

 private:
  std::string* out_;
};

template <typename Sink>
void StripTags(std::string_view html, Sink& sink, std::string* title);

// True when a comment ("<!--") starts at html[at].
bool IsCommentStart(std::string_view html, std::size_t at) {
  return html.size() - at >= 4 && html[at + 1] == '!' && html[at + 2] == '-' && html[at + 3] == '-';
}

// The title's text, from html that runs from its start tag to its end tag:
// each run of blanks (tags among them) as one, as a browser shows it.
std::string TitleText(std::string_view html) {
  std::string text;
  StringSink sink(&text);
  StripTags(html, sink, nullptr);
  std::string title;
  for (const char c : TrimBlanks(text)) {
    if (!IsBlankOrControl(c)) {
      title += c;
    } else if (title.back() != ' ') {
      title += ' ';
    }
  }
  return title;
}

// True when a heading's name (h1 to h6) starts at html[at].
bool IsHeadingName(std::string_view html, std::size_t at) {
  return html.size() - at >= 2 && LowerAscii(html[at]) == 'h' && html[at + 1] >= '1' &&
         html[at + 1] <= '6';
}

// The text between tags, with references decoded, handed to sink piece by
// piece: each tag is a blank, a comment nothing (the text on its two sides
// joins). The title is the text from its start tag to its end tag; a page
// whose title is missing or blank takes the text of its first heading that
// has some.
template <typename Sink>
void StripTags(std::string_view html, Sink& sink, std::string* title) {
  std::string decoded;
  std::size_t i = 0;
  std::size_t title_start = std::string::npos;    // where its start tag begins
  std::size_t heading_start = std::string::npos;  // the same for the heading
  std::string heading;
  bool title_pending = title != nullptr;
  bool heading_pending = title != nullptr;
  while (i < html.size()) {
    const char c = html[i];
    if (c == '&') {
      i = DecodeReference(html, i, &decoded);
      sink.Text(decoded);
      continue;
    }
    if (c != '<') {
      i = sink.TextUpToMarkup(html, i, title_pending || heading_pending);
      continue;
    }
    if (!IsPlainTag(html, i, title_pending || heading_pending)) {
      if (IsCommentStart(html, i)) {
        const std::size_t end = html.find("-->", i + 4);
        i = end == std::string_view::npos ? html.size() : end + 3;
        continue;
      }
      // Scripts and styles hold no readable text: skip to their end tag.
      // (The names are compared only when the tag's first letter can begin
      // them.)
      const auto next_is = [&html, &i](char lower) {
        return i + 1 < html.size() && LowerAscii(html[i + 1]) == lower;
      };
      if (next_is('s')) {
        for (std::string_view raw : {std::string_view("script"), std::string_view("style")}) {
          if (StartsWithNoCase(html, i + 1, raw)) {
            const std::string end_tag = "</" + std::string(raw);
            std::size_t k = i + 1;
            while (k < html.size() && !StartsWithNoCase(html, k, end_tag)) ++k;
            i = k;
            break;
          }
        }
      }
      if (i >= html.size()) break;
      if (title_pending && next_is('t') && StartsWithNoCase(html, i + 1, "title")) title_start = i;
      if (title_pending && title_start != std::string::npos && next_is('/') &&
          StartsWithNoCase(html, i + 1, "/title")) {
        // What lies between is whole tags, references and text, so that it
        // reads alone as it reads here.
        *title = TitleText(html.substr(title_start, i - title_start));
        title_start = std::string::npos;
        title_pending = false;
        heading_pending = heading_pending && title->empty();
      }
      if (heading_pending && heading_start == std::string::npos && IsHeadingName(html, i + 1))
        heading_start = i;
      if (heading_pending && heading_start != std::string::npos && next_is('/') &&
          IsHeadingName(html, i + 2)) {
        heading = TitleText(html.substr(heading_start, i - heading_start));
        heading_start = std::string::npos;
        heading_pending = heading.empty();
      }
    }
    // A tag, plain or after what its kind asked for, is a blank.
    const std::size_t end = html.find('>', i + 1);
    i = end == std::string_view::npos ? html.size() : end + 1;
    sink.Blank();
  }
  if (title != nullptr && title->empty()) *title = std::move(heading);
}

// The code page that the page is read in.
unsigned PageCodePage(std::string_view html, unsigned fallback_code_page) {
  const unsigned code_page = codepage::CodePageForCharsetName(DeclaredCharset(html));
  return code_page == 0 ? fallback_code_page : code_page;
}

// ASCII reads the same in every code page but Johab (whose 0x5C is the won
// sign), so a page of ASCII is read as it is.
bool NeedsConverting(unsigned code_page, bool ascii) {
  return code_page != codepage::kUtf8 && (code_page == 1361 || !ascii);
}

}  // namespace

bool IsPlainTag(std::string_view html, std::size_t at, bool title_pending) {
  const std::size_t name = at + 1;
  if (name >= html.size()) return true;
  switch (LowerAscii(html[name])) {
    case '!':
      return !IsCommentStart(html, at);
    case 's':
      return !StartsWithNoCase(html, name, "script") && !StartsWithNoCase(html, name, "style");
    case 't':
      // Table tags are passed by their second letter.
      return !(title_pending && html.size() - name >= 5 && LowerAscii(html[name + 1]) == 'i' &&
               StartsWithNoCase(html, name, "title"));
    case 'h':
      return !(title_pending && IsHeadingName(html, name));
    case '/': {
      // Most end tags are passed by their first letter.
      if (!title_pending || html.size() - name < 3) return true;
      const char first = LowerAscii(html[name + 1]);
      if (first == 't') return !StartsWithNoCase(html, name, "/title");
      return !(first == 'h' && IsHeadingName(html, name + 1));
    }
    default:
      return true;
  }
}

std::size_t PageTextSink::TextUpToMarkup(std::string_view html, std::size_t from,
                                         bool /*title_pending*/) {
  // The run up to the next tag or reference: a tag is found by memchr, and a
  // reference (rare) is looked for before it.
  const char* begin = html.data() + from;
  const std::size_t left = html.size() - from;
  const void* lt = std::memchr(begin, '<', left);
  std::size_t size = lt ? static_cast<std::size_t>(static_cast<const char*>(lt) - begin) : left;
  if (const void* amp = std::memchr(begin, '&', size))
    size = static_cast<std::size_t>(static_cast<const char*>(amp) - begin);
  Text(html.substr(from, size));
  return from + size;
}

PageText ExtractPageText(std::string_view html, unsigned fallback_code_page) {
  PageText page;
  std::string scratch;
  ExtractPageText(html, fallback_code_page, &page, &scratch);
  return page;
}

void ExtractPageText(std::string_view html, unsigned fallback_code_page, PageText* page,
                     std::string* scratch) {
  const unsigned code_page = PageCodePage(html, fallback_code_page);
  // The whole page is converted first, so that references can be decoded
  // straight into UTF-8 text.
  std::string_view utf8 = html;
  if (NeedsConverting(code_page, codepage::IsAscii(html))) {
    *scratch = codepage::Convert(html, code_page, codepage::kUtf8);
    utf8 = *scratch;
  }
  page->title.clear();
  page->text.clear();
  page->text.reserve(utf8.size() / 2);
  StringSink sink(&page->text);
  StripTags(utf8, sink, &page->title);
}

bool ScanPageText(std::string_view html, unsigned fallback_code_page, PageTextSink& sink,
                  std::string* title) {
  const bool ascii = codepage::IsAscii(html);
  if (NeedsConverting(PageCodePage(html, fallback_code_page), ascii)) return false;
  // A comment joins the text on its two sides, where a character of several
  // bytes could be cut in two pieces: such pages are read whole.
  if (!ascii && html.find("<!--") != std::string_view::npos) return false;
  title->clear();
  StripTags(html, sink, title);
  return true;
}

}  // namespace tarvolin
