#include "menu/page_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <utility>

#include "common/blank_text.h"
#include "platform/charset_table.h"
#include "platform/codepage.h"
#include "platform/utf.h"

namespace tarvolin {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

// True when text at i starts with word, ASCII letters in any case.
bool StartsWithNoCase(std::string_view text, std::size_t i, std::string_view word) {
  if (text.size() - i < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (Lower(text[i + k]) != word[k]) return false;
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
  return LowerAscii(head.substr(i, end - i));
}

// Appends a character reference's code point; one that names no character
// (NUL, a surrogate, beyond U+10FFFF) becomes U+FFFD.
void AppendReferenced(std::string& out, std::uint32_t c) {
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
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

// Decodes the character reference at text[i] == '&' into out; returns the
// position after it, or i + 1 (and a plain '&') when it is none.
std::size_t DecodeReference(std::string_view text, std::size_t i, std::string& out) {
  const std::size_t semi = text.find(';', i + 1);
  if (semi == std::string_view::npos || semi - i > 10) {
    out += '&';
    return i + 1;
  }
  const std::string_view name = text.substr(i + 1, semi - i - 1);
  if (name.size() > 1 && name[0] == '#') {
    std::uint32_t c = 0;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    bool ok = name.size() > (hex ? 2u : 1u);
    for (std::size_t k = hex ? 2 : 1; k < name.size() && ok; ++k) {
      const char d = Lower(name[k]);
      int v = -1;
      if (d >= '0' && d <= '9') v = d - '0';
      if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
      ok = v >= 0 && c < 0x110000;
      c = c * (hex ? 16 : 10) + static_cast<std::uint32_t>(v < 0 ? 0 : v);
    }
    if (ok) {
      AppendReferenced(out, c);
      return semi + 1;
    }
  }
  for (const auto& [entity, c] : kEntities) {
    if (name == entity) {
      AppendReferenced(out, c);
      return semi + 1;
    }
  }
  out += '&';
  return i + 1;
}

// The text between tags, with references decoded, into out (emptied first);
// each tag becomes a blank.
void StripTags(std::string_view html, std::string& out, std::string* title) {
  out.clear();
  out.reserve(html.size() / 2);
  std::size_t i = 0;
  std::size_t title_start = std::string::npos;
  while (i < html.size()) {
    const char c = html[i];
    if (c == '&') {
      i = DecodeReference(html, i, out);
      continue;
    }
    if (c != '<') {
      std::size_t end = i + 1;
      while (end < html.size() && html[end] != '<' && html[end] != '&') ++end;
      out.append(html.substr(i, end - i));
      i = end;
      continue;
    }
    if (html.compare(i, 4, "<!--") == 0) {
      const std::size_t end = html.find("-->", i + 4);
      i = end == std::string_view::npos ? html.size() : end + 3;
      continue;
    }
    // Scripts and styles hold no readable text: skip to their end tag.
    for (std::string_view raw : {std::string_view("script"), std::string_view("style")}) {
      if (StartsWithNoCase(html, i + 1, raw)) {
        const std::string end_tag = "</" + std::string(raw);
        std::size_t k = i + 1;
        while (k < html.size() && !StartsWithNoCase(html, k, end_tag)) ++k;
        i = k;
        break;
      }
    }
    if (i >= html.size()) break;
    if (title && StartsWithNoCase(html, i + 1, "title")) title_start = out.size();
    if (title && title_start != std::string::npos && StartsWithNoCase(html, i + 1, "/title")) {
      title->assign(TrimBlanks(std::string_view(out).substr(title_start)));
      title_start = std::string::npos;
      title = nullptr;
    }
    const std::size_t end = html.find('>', i + 1);
    i = end == std::string_view::npos ? html.size() : end + 1;
    out += ' ';
  }
}

}  // namespace

PageText ExtractPageText(std::string_view html, unsigned fallback_code_page) {
  PageText page;
  std::string scratch;
  ExtractPageText(html, fallback_code_page, &page, &scratch);
  return page;
}

void ExtractPageText(std::string_view html, unsigned fallback_code_page, PageText* page,
                     std::string* scratch) {
  unsigned code_page = codepage::CodePageForCharsetName(DeclaredCharset(html));
  if (code_page == 0) code_page = fallback_code_page;
  // The whole page is converted first, so that references can be decoded
  // straight into UTF-8 text. ASCII reads the same in every code page but
  // Johab (whose 0x5C is the won sign), so a page of ASCII is read as it is.
  std::string_view utf8 = html;
  if (code_page != codepage::kUtf8 && (code_page == 1361 || !codepage::IsAscii(html))) {
    *scratch = codepage::Convert(html, code_page, codepage::kUtf8);
    utf8 = *scratch;
  }
  page->title.clear();
  StripTags(utf8, page->text, &page->title);
}

}  // namespace tarvolin
