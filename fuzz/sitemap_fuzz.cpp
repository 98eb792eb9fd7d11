// Fuzz target for the sitemap scanner, the menu page, the keyword index and
// the search index's page text: any bytes taken as a contents text, a keyword
// index or a page must parse, render and release without a crash, a hang or
// a read outside the text. The first byte picks the page's code page so that
// the double-byte path of the escaping is reached as well. A page read
// straight from its markup into the search index must give the index of its
// whole text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "menu/keyword_script.h"
#include "menu/menu_page.h"
#include "menu/menu_tree.h"
#include "menu/page_list.h"
#include "menu/sitemap_scanner.h"
#include "platform/codepage.h"
#include "search/page_text.h"
#include "search/search_index.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvolin;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const unsigned code_page = (size > 0 && (data[0] & 1)) ? 936u : codepage::kUtf8;

  MenuTree tree;
  MenuNode* root = tree.AddTopLevel("Root");
  AddSitemapTree(text, tree, root);
  const std::string page = RenderMenuPage(tree, code_page);
  if (!page.ends_with("</html>")) std::abort();

  // The same bytes as a page list, one entry per line.
  std::vector<std::string> files;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    files.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  MenuTree flat;
  MenuNode* flat_root = flat.AddTopLevel("Root");
  AddPageList(flat, flat_root, files);
  RenderMenuPage(flat, code_page);

  // The same bytes as a keyword index, and as a page for the search index.
  const std::string keywords = KeywordScript(text, nullptr, code_page);
  if (!keywords.ends_with("]);\n")) std::abort();
  const PageText as_page = ExtractPageText(text, code_page);
  SearchIndex index;
  index.AddPage("p.htm", as_page.title, as_page.text, code_page);
  const std::string whole = index.Script();
  // Read straight from the markup, the page must index as its whole text.
  SearchIndex scanned;
  SearchIndexSink sink(&scanned);
  std::string title;
  scanned.BeginPage("p.htm", code_page);
  if (ScanPageText(text, code_page, sink, &title)) {
    scanned.EndPage(title);
    if (title != as_page.title || scanned.Script() != whole) std::abort();
  }
  return 0;
}
