// Speed of the contents menu: scanning a large contents file into the menu
// tree and rendering the menu page.
//   - a contents text of 20,000 items (over 1 MB) in the usual layout: one tag
//     per line, chapters and sections as group items with nested lists;
//   - a hostile text of 1 MB whose quotes never close, which must stay linear.
// Goal: parse + render of the 20,000 items well under a second (aim: < 50 ms).
//
// `menu_bench --write-page DIR [ITEMS]` writes the menu page of ITEMS items
// (20,000 unless given) with the menu's script, style sheet and pictures into
// DIR instead, for the browser half of the benchmark
// (bench/menu_page_bench.mjs, run by bench/run.d/menu).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/job_paths.h"
#include "assets/resources.h"
#include "menu/frameset.h"
#include "menu/menu_page.h"
#include "menu/menu_tree.h"
#include "menu/sitemap_scanner.h"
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
// and no link) followed by their own list. Every second topic's name ends in
// "even", so that a filter can match half of the items.
std::string MakeContents(int items = kItems) {
  std::string text =
      "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\r\n<HTML><HEAD></HEAD><BODY>\r\n"
      "<OBJECT type=\"text/site properties\">\r\n"
      "\t<param name=\"Window Styles\" value=\"0x800025\">\r\n</OBJECT>\r\n<UL>\r\n";
  int count = 0;
  for (int chapter = 1; count < items; ++chapter) {
    AppendItem(text, 1, "Chapter " + std::to_string(chapter), "");
    ++count;
    text += "\t<UL>\r\n";
    for (int section = 1; section <= 9 && count < items; ++section) {
      AppendItem(text, 2, "Section " + std::to_string(section), "");
      ++count;
      text += "\t\t<UL>\r\n";
      for (int page = 1; page <= 25 && count < items; ++page, ++count) {
        const std::string id = std::to_string(count);
        AppendItem(text, 3, "Topic " + id + (count % 2 == 0 ? " even" : " odd"),
                   "html/ch" + std::to_string(chapter) + "/p" + id + ".htm");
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
    AddSitemapTree(text, tree, root);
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
    AddSitemapTree(text, tree, root);
    const std::string page = RenderMenuPage(tree, codepage::kUtf8);
    page_size = page.size();
    benchmark::DoNotOptimize(page_size);
  }
  state.counters["text_bytes"] = static_cast<double>(text.size());
  state.counters["page_bytes"] = static_cast<double>(page_size);
  state.counters["items"] = kItems;
}
BENCHMARK(BM_ParseAndRenderContents)->Unit(benchmark::kMillisecond);

void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void WriteResource(int number, const std::filesystem::path& file) {
  const auto bytes = FindResource(number);
  if (!bytes) throw std::runtime_error("resource " + std::to_string(number) + " is missing");
  WriteFile(file, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

// The menu files as a decoding job writes them into the base folder (the
// keyword index empty).
void WriteMenuFiles(const std::filesystem::path& folder, int items) {
  MenuTree tree;
  MenuNode* root = tree.AddTopLevel("Large");
  AddSitemapTree(MakeContents(items), tree, root);
  WriteFile(folder / "___left.htm", RenderMenuPage(tree, codepage::kUtf8));
  WriteResource(ResourceNumberOf("dtree.js"), folder / "___dtree.js");
  WriteResource(ResourceNumberOf("dtree.css"), folder / "___dtree.css");
  WriteFile(folder / "___keywords.js", "dTree.receive(\"keywords\",[]);\n");
  for (std::size_t k = 0; k < MenuImages.size(); ++k) {
    WriteResource(ResourceNumberOf(MenuImages[k]), folder / NativeRelativePath(MenuImages[k]));
  }
}

}  // namespace
}  // namespace tarvolin

int main(int argc, char** argv) {
  if ((argc == 3 || argc == 4) && std::string_view(argv[1]) == "--write-page") {
    try {
      tarvolin::WriteMenuFiles(argv[2], argc == 4 ? std::atoi(argv[3]) : tarvolin::kItems);
      return 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "menu_bench: %s\n", e.what());
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
