#include "search/search_script.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "search/term_cutter.h"

namespace tarvolin {
namespace {

// A UTF-8 byte's rank for ordering text as UTF-16 code units order it: the
// lead bytes of characters beyond U+FFFF (surrogate pairs in UTF-16) come
// before those of U+E000 to U+FFFF; all else is in byte order.
int Utf16Rank(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 0xF0) return b - 2;  // 0xF0-0xF4 to 0xEE-0xF2
  if (b >= 0xEE) return b + 5;  // 0xEE-0xEF to 0xF3-0xF4
  return b;
}

// UTF-8 text as the inside of a JavaScript string literal in ASCII.
void AppendAsciiJsText(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // Runs of ASCII that stands as it is (all of most terms) in one go.
    std::size_t plain = i;
    while (plain < text.size() && text[plain] >= 0x20 && text[plain] < 0x7F && text[plain] != '"' &&
           text[plain] != '\\' && text[plain] != '<')
      ++plain;
    if (plain > i) {
      out.append(text.substr(i, plain - i));
      i = plain;
      continue;
    }
    const char32_t c = NextUtf8Char(text, i);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F && c != '<') {
      out += static_cast<char>(c);
    } else {
      auto unit = [&out](unsigned u) {
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 0xF];
      };
      if (c >= 0x10000) {
        unit(0xD800 + ((c - 0x10000) >> 10));
        unit(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        unit(c < 0x20 ? ' ' : c);
      }
    }
  }
}

// UTF-8 text as a JavaScript string literal in ASCII, quotes included.
void AppendAsciiJsLiteral(std::string& out, std::string_view text) {
  out += '"';
  AppendAsciiJsText(out, text);
  out += '"';
}

// The terms' ids in the order of their UTF-16 code units, as the page's
// script compares strings, so that it can look a word up by halving.
std::vector<std::uint32_t> SortedTerms(const TermTable& terms) {
  // Bytes that are equal rank equally, so the terms are compared where they
  // first differ: most already in their first eight bytes, taken as one
  // number (ranked bytes, the first highest; zeros after a shorter term,
  // which holds none).
  const auto sort_key = [](std::string_view term) {
    std::uint64_t key = 0;
    for (std::size_t k = 0; k < 8; ++k)
      key = key << 8 | (k < term.size() ? static_cast<std::uint64_t>(Utf16Rank(term[k])) : 0);
    return key;
  };
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(terms.Size());
  for (std::uint32_t id = 0; id < keyed.size(); ++id) keyed[id] = {sort_key(terms.Term(id)), id};
  std::sort(keyed.begin(), keyed.end(), [&terms](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    std::string_view x = terms.Term(a.second);
    std::string_view y = terms.Term(b.second);
    for (;;) {
      const auto [at_x, at_y] = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
      if (at_x == x.end() || at_y == y.end()) return at_x == x.end() && at_y != y.end();
      const int rank_x = Utf16Rank(*at_x);
      const int rank_y = Utf16Rank(*at_y);
      if (rank_x != rank_y) return rank_x < rank_y;
      x = x.substr(static_cast<std::size_t>(at_x - x.begin()) + 1);
      y = y.substr(static_cast<std::size_t>(at_y - y.begin()) + 1);
    }
  });
  std::vector<std::uint32_t> order(keyed.size());
  for (std::size_t k = 0; k < keyed.size(); ++k) order[k] = keyed[k].second;
  return order;
}

}  // namespace

std::string WriteSearchScript(const std::vector<std::string>& pages, const TermTable& terms) {
  // Room for the whole script at once, so that a large one is not copied as
  // it grows; escapes are rare but for texts beyond ASCII.
  std::size_t room = 64 + terms.TermBytes() * 2 + terms.Size() * 4;
  for (const std::string& page : pages) room += page.size() + 8;
  for (std::uint32_t id = 0; id < terms.Size(); ++id) room += terms.Postings(id).size();
  std::string out;
  out.reserve(room);
  out += "dTree.receive(\"search\",{\"pages\":[\n";
  for (std::size_t i = 0; i + 1 < pages.size(); i += 2) {
    AppendAsciiJsLiteral(out, pages[i]);
    out += ',';
    AppendAsciiJsLiteral(out, pages[i + 1]);
    out += ",\n";
  }
  out += "],\n\"terms\":\"\\n\\\n";
  // Sorted, so that the same pages give the same file.
  for (const std::uint32_t id : SortedTerms(terms)) {
    // Terms are letters and digits: they need escaping beyond ASCII only.
    AppendAsciiJsText(out, terms.Term(id));
    out += ':';
    out += terms.Postings(id);
    out += "\\n\\\n";
  }
  out += "\"});\n";
  return out;
}

std::string WritePlacesScript(const TermTable& terms) {
  std::size_t room = 64 + terms.Size() * 3;
  for (std::uint32_t id = 0; id < terms.Size(); ++id) room += terms.Places(id).size();
  std::string out;
  out.reserve(room);
  out += "dTree.receive(\"places\",\"\\n\\\n";
  for (const std::uint32_t id : SortedTerms(terms)) {
    out += terms.Places(id);
    out += "\\n\\\n";
  }
  out += "\");\n";
  return out;
}

}  // namespace tarvolin
