// Speed of the contents menu: scanning a large contents file into the menu
// tree and rendering the menu page.
//   - a contents text of 20,000 items (over 1 MB) in the usual layout: one tag
//     per line, chapters and sections as group items with nested lists;
//   - a hostile text of 1 MB whose quotes never close, which must stay linear.
// Goal: parse + render of the 20,000 items well under a second (aim: < 50 ms).

#include <benchmark/benchmark.h>

#include <string>

#include "menu/menu_page.h"
#include "menu/menu_tree.h"
#include "menu/sitemap_parser.h"
#include "platform/codepage.h"

namespace tarvolin {
namespace {

constexpr int kItems = 20000;

void AppendItem(std::string& text, int indent, const std::string& name, const std::string& local) {
  const std::string tabs(static_cast<std::size_t>(indent), '\t');
  text += tabs + "<LI> <OBJECT type=\"text/sitemap\">\r\n";
  text += tabs + "\t<param name=\"Name\" value=\"" + name + "\">\r\n";
  if (!local.empty()) text += tabs + "\t<param name=\"Local\" value=\"" + local + "\">\r\n";
  text += tabs + "\t</OBJECT>\r\n";
}

// Chapters of sections of pages; chapters and sections are groups (a name
// and no link) followed by their own list.
std::string MakeContents() {
  std::string text =
      "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\r\n<HTML><HEAD></HEAD><BODY>\r\n"
      "<OBJECT type=\"text/site properties\">\r\n"
      "\t<param name=\"Window Styles\" value=\"0x800025\">\r\n</OBJECT>\r\n<UL>\r\n";
  int count = 0;
  for (int chapter = 1; count < kItems; ++chapter) {
    AppendItem(text, 1, "Chapter " + std::to_string(chapter), "");
    ++count;
    text += "\t<UL>\r\n";
    for (int section = 1; section <= 9 && count < kItems; ++section) {
      AppendItem(text, 2, "Section " + std::to_string(section), "");
      ++count;
      text += "\t\t<UL>\r\n";
      for (int page = 1; page <= 25 && count < kItems; ++page, ++count) {
        const std::string id = std::to_string(count);
        AppendItem(text, 3, "Topic " + id, "html/ch" + std::to_string(chapter) + "/p" + id + ".htm");
      }
      text += "\t\t</UL>\r\n";
    }
    text += "\t</UL>\r\n";
  }
  text += "</UL>\r\n</BODY></HTML>\r\n";
  return text;
}

// Quotes that never close: every name attribute searches for its pair.
std::string MakeUnclosedQuotes() {
  std::string text = "<UL><LI><OBJECT>\"";
  while (text.size() < (1u << 20)) text += "<param name=Name value=x>";
  return text;
}

void Parse(benchmark::State& state, const std::string& text) {
  std::size_t nodes = 0;
  for (auto _ : state) {
    MenuTree tree;
    MenuNode* root = tree.AddTopLevel("Large");
    SitemapParser parser(text, tree);
    parser.BuildLevel(root);
    nodes = root->Children().size();
    benchmark::DoNotOptimize(nodes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["text_bytes"] = static_cast<double>(text.size());
}

void BM_ParseContents(benchmark::State& state) { Parse(state, MakeContents()); }
BENCHMARK(BM_ParseContents)->Unit(benchmark::kMillisecond);

void BM_ParseUnclosedQuotes(benchmark::State& state) { Parse(state, MakeUnclosedQuotes()); }
BENCHMARK(BM_ParseUnclosedQuotes)->Unit(benchmark::kMillisecond);

void BM_ParseAndRenderContents(benchmark::State& state) {
  const std::string text = MakeContents();
  std::size_t page_size = 0;
  for (auto _ : state) {
    MenuTree tree;
    MenuNode* root = tree.AddTopLevel("Large");
    SitemapParser parser(text, tree);
    parser.BuildLevel(root);
    const std::string page = RenderMenuPage(tree, codepage::kUtf8);
    page_size = page.size();
    benchmark::DoNotOptimize(page_size);
  }
  state.counters["text_bytes"] = static_cast<double>(text.size());
  state.counters["page_bytes"] = static_cast<double>(page_size);
  state.counters["items"] = kItems;
}
BENCHMARK(BM_ParseAndRenderContents)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvolin

BENCHMARK_MAIN();
