// Cost of the search index on one thread, on the pages of a large help file
// (bench/make-large-chm), read into memory first:
//   - ScanPage: reading the pages' text only (tags, references), no index;
//   - IndexPages: the whole index as the indexer builds it, the script too;
//   - WriteScript: the script alone, which follows the last page;
//   - CutTextBeyondAscii: words beyond ASCII cut into terms.
// Gives the cost per MB of HTML, which the decoding with -menu adds on its
// second core.
//
// Usage: search_bench [--chm=PATH] [benchmark options]
//        (PATH defaults to build-bench/large.chm)

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "search/page_text.h"
#include "search/search_index.h"
#include "search/term_cutter.h"
#include "storage/chm_reader.h"
#include "storage/contents_reader.h"

namespace tarvolin {
namespace {

struct Page {
  std::string link;
  std::string bytes;
};

std::vector<Page>& Pages() {
  static std::vector<Page> pages;
  return pages;
}
unsigned help_code_page = codepage::kUtf8;

std::size_t PageBytes() {
  std::size_t total = 0;
  for (const Page& page : Pages()) total += page.bytes.size();
  return total;
}

class NullSink final : public PageTextSink {
 public:
  void Text(std::string_view piece) override { bytes += piece.size(); }
  void Blank() override { ++bytes; }
  std::size_t bytes = 0;
};

void BM_ScanPage(benchmark::State& state) {
  std::string title;
  for (auto _ : state) {
    NullSink sink;
    for (const Page& page : Pages()) ScanPageText(page.bytes, help_code_page, sink, &title);
    benchmark::DoNotOptimize(sink.bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PageBytes()));
}
BENCHMARK(BM_ScanPage)->Unit(benchmark::kMillisecond);

void BM_IndexPages(benchmark::State& state) {
  for (auto _ : state) {
    SearchIndex index;
    for (const Page& page : Pages())
      index.AddPageMarkup(page.link, page.bytes, help_code_page, codepage::kUtf8);
    index.ReleaseLookup();
    benchmark::DoNotOptimize(index.Script().size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PageBytes()));
}
BENCHMARK(BM_IndexPages)->Unit(benchmark::kMillisecond);

// The script alone, written when the last page is in: the part of the
// index's work that follows the decoding instead of running beside it.
void BM_WriteScript(benchmark::State& state) {
  SearchIndex index;
  for (const Page& page : Pages())
    index.AddPageMarkup(page.link, page.bytes, help_code_page, codepage::kUtf8);
  index.ReleaseLookup();
  for (auto _ : state) benchmark::DoNotOptimize(index.Script().size());
}
BENCHMARK(BM_WriteScript)->Unit(benchmark::kMillisecond);

// Words beyond ASCII, which take the cutter's way character by character:
// 1 MB of European words with accents and capitals, Greek, Cyrillic,
// Chinese and Japanese, compatibility forms among them.
void BM_CutTextBeyondAscii(benchmark::State& state) {
  static constexpr const char* kWords[] = {
      "Bézier", "Ärger", "Straße",  "naïve", "ΣΟΦΙΑ", "Мир",      "中华人民共和国", "カタカナ",
      "ﬁle",    "x²",    "données", "über",  "Łódź",  "İstanbul", "ｶﾀｶﾅ",           "并且，"};
  std::string text;
  for (std::size_t k = 0; text.size() < (1 << 20); ++k) {
    text += kWords[k % std::size(kWords)];
    text += k % 7 == 0 ? ", " : " ";
  }
  std::size_t terms = 0;
  for (auto _ : state) {
    TermCutter cutter;
    const auto add = [&terms](std::string_view term) { terms += term.size(); };
    cutter.Cut<false>(text, 0, add, [&terms](std::uint64_t, std::size_t size) { terms += size; });
    cutter.End(add);
  }
  benchmark::DoNotOptimize(terms);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CutTextBeyondAscii)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvolin

int main(int argc, char** argv) {
  std::string chm = "build-bench/large.chm";
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--chm=", 6) == 0) {
      chm = argv[i] + 6;
    } else {
      rest.push_back(argv[i]);
    }
  }
  try {
    tarvolin::ChmReader reader(chm, tarvolin::ReadPlan::kEverythingInOrder);
    tarvolin::help_code_page = reader.CodePage();
    for (const std::string& file : reader.Files()) {
      if (!tarvolin::IsHtmlPage(file)) continue;
      const auto& bytes = reader.ReadStream(file);
      tarvolin::Pages().push_back({file, std::string(bytes.begin(), bytes.end())});
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "search benchmark: %s: %s (run bench/make-large-chm)\n", chm.c_str(),
                 e.what());
    return 1;
  }
  std::printf("%zu pages, %.1f MB of HTML from %s\n", tarvolin::Pages().size(),
              static_cast<double>(tarvolin::PageBytes()) / 1e6, chm.c_str());
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
