// The text that the search index takes from a page, the terms it cuts, the
// index and its thread.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/codepage.h"
#include "search/page_text.h"
#include "search/search_index.h"
#include "search/search_indexer.h"
#include "support/watchdog.h"

namespace tarvolin {
namespace {

struct TextCase {
  const char* what;
  std::string html;
  unsigned fallback;
  std::string title;
  std::string text;  // blanks collapsed to one
};

std::string Collapse(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

TEST(PageText, LeavesOutMarkupAndDecodesText) {
  const std::vector<TextCase> cases = {
      {"tags, scripts, styles and comments go",
       "<html><head><title> My Page </title><style>p{color:navy}</style>"
       "<script>var x = \"<p>scriptword</p>\";</script></head>"
       "<body><!-- note --><p>One <b>two</b></p><SCRIPT type=x>more</SCRIPT>three</body></html>",
       codepage::kUtf8, "My Page", "My Page One two three"},
      {"references decode", "<p>a &amp; b &lt;c&gt; &#20013;&#x6587; &nbsp;&unknown; &#xZZ;</p>",
       codepage::kUtf8, "", "a & b <c> 中文 &unknown; &#xZZ;"},
      {"the declared character set wins over the help file's",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; "
       "charset=GB2312\"><p>\xD6\xD0\xCE\xC4</p>",
       1252, "", "中文"},
      {"without a declaration the help file's code page", "<p>\xD6\xD0\xCE\xC4</p>", 936, "",
       "中文"},
      {"a tag cut short by the end", "<p>text<b", codepage::kUtf8, "", "text"},
      {"a script never closed hides the rest", "a<script>b c", codepage::kUtf8, "", "a"},
      {"a page without a title is named by its first heading with text",
       "<html><head></head><body><h1><img></h1><p>x</p><H2 class=a>First <i>one</i></H2>"
       "<h1>Second</h1></body>",
       codepage::kUtf8, "First one", "x First one Second"},
      {"a blank title too, but not a page that has one",
       "<title> </title><h3>Head</h3> <title>T</title><h1>H</h1>", codepage::kUtf8, "Head",
       "Head T H"},
  };
  for (const TextCase& c : cases) {
    const PageText page = ExtractPageText(c.html, c.fallback);
    EXPECT_EQ(page.title, c.title) << c.what;
    EXPECT_EQ(Collapse(page.text), c.text) << c.what;
  }
  // Read one after another into the same strings, both ways round (a page
  // with a title before one without, a converted page before one that is
  // not): nothing of the page before stays.
  PageText reused;
  std::string scratch;
  for (const bool backwards : {false, true}) {
    for (std::size_t k = 0; k < cases.size(); ++k) {
      const TextCase& c = cases[backwards ? cases.size() - 1 - k : k];
      ExtractPageText(c.html, c.fallback, &reused, &scratch);
      EXPECT_EQ(reused.title, c.title) << c.what;
      EXPECT_EQ(Collapse(reused.text), c.text) << c.what;
    }
  }
}

// A page read piece by piece into the index gives the index that its whole
// text gives, where words and characters meet at the pieces' edges; a page
// that needs converting (or may cut a character at a comment) is refused.
TEST(PageText, ScannedPiecesIndexAsTheWholeText) {
  struct ScanCase {
    const char* what;
    std::string html;
    unsigned fallback;
    bool scanned;
  };
  const std::string long_half(20, 'q');
  std::vector<ScanCase> cases = {
      {"a comment joins a word", "<p>ab<!-- x -->cd Up<!---->PER</p>", 1252, true},
      {"references inside and after words",
       "x&#65;y &amp;z Q&#x4E2D;&#25991;&#20154;R &copy;2&trade; &bogus;w &#xD800;v", 1252, true},
      {"a word at a tag, at the end, before a reference", "<b>one</b>two<i>three&nbsp;four",
       codepage::kUtf8, true},
      {"a long word cut by a comment", long_half + "<!---->" + long_half + "q x", 1252, true},
      {"a word of 40 across references",
       std::string(39, 'a') + "&#66; " + std::string(40, 'c') + "&#67;", 1252, true},
      {"a title with markup and a script",
       "<TITLE> T&lt;1&gt; <b>bold</b><script>no</script><!-- c -->x </Title><p>text", 1252, true},
      {"Chinese runs across tags", "中文<b>华人</b>民 <i>中</i>", codepage::kUtf8, true},
      {"UTF-8 without comments", "<p>Ärger &amp; ΣΟΦΙΑ</p>x\xE4<b>y</b>", codepage::kUtf8, true},
      {"UTF-8 with a comment", "<p>\xC3<!---->\xA4rger</p>", codepage::kUtf8, false},
      {"a declared character set", "<meta charset=gb2312><title>\xD6\xD0</title>\xD6\xD0\xCE\xC4",
       codepage::kUtf8, false},
      {"the help file's code page", "<p>\xC4rger</p>", 1252, false},
      {"ASCII in Johab", "<p>a\\b</p>", 1361, false},
      {"a script never closed", "a<script>b c", 1252, true},
      {"a tag cut short", "text<b", 1252, true},
      {"words of seven to nine letters, cases and digits at tags and declarations",
       "seventh<br>abcdefgh<br>Abcdefgh<p>abc_12<!DOCTYPE x>ninebytes<b>eightXYZ word<", 1252,
       true},
      {"words across the edges of 64-byte blocks, filling one, and at the end",
       std::string(60, ' ') + "Crossing " + std::string(64, 'w') + " " + std::string(63, '-') +
           "MixedCaseWordOfTwentyX, " + std::string(45, 'L') + ".ends",
       1252, true},
      {"ASCII words beside bytes beyond ASCII in a block",
       "plain caf\xC3\xA9 na\xC3\xAFve \xC3\xA4"
       "bc <b>x</b>\xE4\xB8\xAD\xE6\x96\x87"
       "abc",
       codepage::kUtf8, true},
  };
  // Tags that read as blanks (passed over inside the word cutter where they
  // end in its block) and those that do not, at every place in a block.
  const std::string tags =
      "Alpha<b>beta</b>gamma<SPAN class=\"x\">delta</span> <STRONG>eps</Strong><br/>"
      "<Script>hidden</script>zeta<style>p{}</style>eta<!-- c -->theta<!DOCTYPE x>iota"
      "<table><tr><td>kappa</td></tr></table><TITLE>lambda</TITLE>mu</title>nu "
      "<a href=\"a-rather-long-link-to-a-page-that-crosses-the-block.htm\">xi</a>omicron<";
  cases.push_back({"headings name an untitled page",
                   "<p>a</p><h2>Heading <b>two</b></h2><h1>x</h1>", 1252, true});
  cases.push_back(
      {"headings of a titled page are plain tags", "<title>T</title><h1>One</h1>x", 1252, true});
  for (std::size_t pad = 0; pad <= 64; ++pad) {
    cases.push_back({"tags at every place in a block, the title pending until its tag",
                     std::string(pad, ' ') + tags, 1252, true});
    cases.push_back({"tags at every place in a block, the title read before",
                     std::string(pad, '.') + "<title>T <i>i</i></title>" + tags, 1252, true});
  }
  for (const ScanCase& c : cases) {
    const PageText page = ExtractPageText(c.html, c.fallback);
    SearchIndex whole;
    whole.AddPage("p.htm", page.title, page.text, codepage::kUtf8);
    SearchIndex pieces;
    SearchIndexSink sink(&pieces);
    std::string title = "left from before";
    pieces.BeginPage("p.htm", codepage::kUtf8);
    EXPECT_EQ(ScanPageText(c.html, c.fallback, sink, &title), c.scanned) << c.what;
    if (!c.scanned) continue;
    pieces.EndPage(title);
    EXPECT_EQ(title, page.title) << c.what;
    EXPECT_EQ(pieces.Script(), whole.Script()) << c.what;
  }
}

TEST(SearchIndex, CutsWordsAndChinesePairs) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"Hello, WORLD_1 x", {"hello", "world_1", "x"}},
      {"ＡＢＣ１２", {"abc12"}},                       // full-width as ASCII
      {"Ärger ΣΟΦΙΑ Мир", {"arger", "σοφια", "мир"}},  // letter case beyond ASCII
      {"中华人民", {"中华", "华人", "人民"}},
      {"中。文", {"中", "文"}},  // punctuation ends a run
      {"abc中文def", {"abc", "中文", "def"}},
      {"Über ABCÄ x1ÉY", {"uber", "abca", "x1ey"}},  // ASCII and beyond in one word
      {std::string(41, 'a') + " ok", {"ok"}},        // overlong runs are no words
      {std::string(40, 'A') + " " + std::string(41, 'B'), {std::string(40, 'a')}},
      {"\xFF bad", {"bad"}},
      // The edges of each range of word bytes, words longer than eight bytes
      // and a byte beyond ASCII inside a run.
      {"az@AZ[_`09/:{x AbCdEfGhIjKlMnOp\x7F"
       "end",
       {"az", "az", "_", "09", "x", "abcdefghijklmnop", "end"}},
      {"Straße_und_Weg ok", {"strasse_und_weg", "ok"}},
      // Folded beyond letter case: accents, compatibility forms, a final
      // sigma, letters with a stroke, a capital I with a dot, a sharp s as
      // its capital form writes it, characters that are not shown, and an
      // accent written as a mark of its own.
      {"Bézier Łódź ΣΊΣΥΦΟΣ", {"bezier", "lodz", "σισυφοσ"}},
      {"Straße STRASSE ẞ", {"strasse", "strasse", "ss"}},
      {"ﬁle x² İstanbul", {"file", "x2", "istanbul"}},
      {"hyph\u00ADen\u200Bated Be\u0301zier", {"hyphenated", "bezier"}},
      {"ｶﾀｶﾅ コーヒー", {"カタ", "タカ", "カナ", "コー", "ーヒ", "ヒー"}},
      {"नमस्ते ⑴", {"नमस्ते", "1"}},  // marks join a word; "(1)" is punctuation and a digit
  };
  for (const auto& [text, terms] : cases) EXPECT_EQ(SearchIndex::Terms(text), terms) << text;
}

TEST(SearchIndex, ScriptHoldsPagesAndDeltaCodedWeights) {
  SearchIndex index;
  index.AddPage("a.htm", "A \"quoted\" </script>", "river river", codepage::kUtf8);
  index.AddPage("b.htm", "中", "sea 中文", codepage::kUtf8);
  index.AddPage("c.htm", "C", "river sea sea sea sea", codepage::kUtf8);
  for (int k = 0; k < 8; ++k) index.AddPage("e.htm", "", "", codepage::kUtf8);
  index.AddPage("z.htm", "Z", "river", codepage::kUtf8);
  std::string empty_pages;
  for (int k = 0; k < 8; ++k) empty_pages += "\"\",\"e.htm\",\n";
  EXPECT_EQ(index.Script(),
            "dTree.receive(\"search\",{\"pages\":[\n"
            "\"A \\\"quoted\\\" \\u003c/script>\",\"a.htm\",\n"
            "\"\\u4e2d\",\"b.htm\",\n"
            "\"C\",\"c.htm\",\n" +
                empty_pages +
                "\"Z\",\"z.htm\",\n"
                "],\n\"terms\":\"\\n\\\n"
                // words of a title weigh 3
                "a:3\\n\\\n"
                "c:b\\n\\\n"
                "quoted:3\\n\\\n"
                // page 0 twice, page 2 once, page 11 once: 9 * 4 = 36 in two
                // groups, 4 with more to follow and 1
                "river:18E1\\n\\\n"
                "script:3\\n\\\n"
                // page 2 four times or more
                "sea:46\\n\\\n"
                // page 11's title: 11 * 4 + 3 = 47, 15 with more to follow and 1
                "z:P1\\n\\\n"
                "\\u4e2d:7\\n\\\n"
                "\\u4e2d\\u6587:4\\n\\\n"
                "\"});\n");
}

// A reader that takes pages in another order than the list's gives each its
// place: after SortPages the scripts are those of the pages added in the order
// of their places, whatever order they came in. Places need not follow each
// other (a page that failed leaves a gap), and numbers far apart take
// postings of several digits.
TEST(SearchIndex, PagesAddedOutOfOrderAreListedByTheirPlaces) {
  constexpr std::size_t kPages = 60;
  std::vector<std::string> pages;
  for (std::size_t k = 0; k < kPages; ++k) {
    std::string words;
    for (std::size_t w = 0; w < 10 + k % 7; ++w) words += "w" + std::to_string((k * w) % 29) + " ";
    pages.push_back("<title>T" + std::to_string(k % 9) + "</title><p>" + words + "</p>");
  }
  SearchIndex in_order;
  for (std::size_t k = 0; k < kPages; ++k)
    in_order.AddPageMarkup("p" + std::to_string(k) + ".htm", pages[k], 1252, codepage::kUtf8);
  const std::string expected = in_order.Script();
  const std::string expected_places = in_order.PlacesScript();
  in_order.SortPages();
  EXPECT_EQ(in_order.Script(), expected);

  SearchIndex shuffled;
  for (std::size_t n = 0; n < kPages; ++n) {
    const std::size_t k = (n * 23 + 7) % kPages;
    shuffled.AddPageMarkup("p" + std::to_string(k) + ".htm", pages[k], 1252, codepage::kUtf8,
                           5 + 3 * k);
  }
  EXPECT_NE(shuffled.Script(), expected) << "the case shows nothing";
  shuffled.SortPages();
  EXPECT_EQ(shuffled.Script(), expected);
  EXPECT_EQ(shuffled.PlacesScript(), expected_places);
}

// Where each word stands: the places script has a line per term, in the
// terms' order, with the places of the term in each page of its postings.
TEST(SearchIndex, PlacesScriptHoldsWhereWordsStand) {
  SearchIndex index;
  index.AddPage("a.htm", "", "port forwarding, port", codepage::kUtf8);
  index.AddPage("b.htm", "Title", "forwarding <port> 中文字", codepage::kUtf8);
  std::string far;
  for (int k = 0; k < 40; ++k) far += "x ";
  index.AddPage("c.htm", "", "port " + far + "port", codepage::kUtf8);
  EXPECT_EQ(index.PlacesScript(),
            "dTree.receive(\"places\",\"\\n\\\n"
            "1,0,\\n\\\n"       // forwarding: a.htm's word 1, b.htm's word 0
            "02,1,0J1,\\n\\\n"  // port: 0 and 2, 1, and 0 and 41 (9 with more, and 1)
            ",\\n\\\n"          // title: a word of b.htm's title only
                + std::string(40, '1') +
                ",\\n\\\n"   // x: words 1 to 40
                "2,\\n\\\n"  // 中文, 文字: b.htm's words 2 and 3
                "3,\\n\\\n"
                "\");\n");
}

// The table that finds terms, released between pages, is built again by the
// next page: terms known before (short and long ones) keep their postings.
TEST(SearchIndex, ReleasedLookupIsBuiltAgain) {
  const std::vector<std::string> texts = {"river sea extraordinarily", "sea 中文 river",
                                          "extraordinarily new words", "new river 中文 ok"};
  SearchIndex kept;
  SearchIndex released;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const std::string link = "p" + std::to_string(k) + ".htm";
    kept.AddPage(link, "", texts[k], codepage::kUtf8);
    released.AddPage(link, "", texts[k], codepage::kUtf8);
    released.ReleaseLookup();
  }
  EXPECT_EQ(released.Script(), kept.Script());
}

// A page with more new terms than the table has room for: the table grows
// while the page is read, and terms counted before it grew count on.
TEST(SearchIndex, TableGrowsWithinAPage) {
  std::string text = "w0 w1 ";
  for (int k = 0; k < 3000; ++k) text += "w" + std::to_string(k) + " ";
  text += "w0 w0 w1 w2999 w2999";
  SearchIndex index;
  index.AddPage("a.htm", "", text, codepage::kUtf8);
  index.AddPage("b.htm", "", "w1", codepage::kUtf8);
  const std::string script = index.Script();
  for (const char* line : {"\nw0:2\\n", "\nw1:14\\n", "\nw2:0\\n", "\nw2999:1\\n"})
    EXPECT_NE(script.find(line), std::string::npos) << line;
}

// The page looks words up by halving, comparing UTF-16 code units: a word
// beyond U+FFFF (a surrogate pair there) comes before one of U+E000-U+FFFF,
// unlike in UTF-8's byte order.
TEST(SearchIndex, TermsInTheOrderOfUtf16CodeUnits) {
  SearchIndex index;
  index.AddPage("a.htm", "", "\xEF\xB9\xB3 \xF0\x90\x90\xA8 z \xE4\xB8\xAD", codepage::kUtf8);
  const std::string script = index.Script();
  const std::vector<std::string> in_order = {"\nz:", "\\u4e2d:", "\\ud801\\udc28:", "\\ufe73:"};
  std::size_t at = 0;
  for (const std::string& term : in_order) {
    const std::size_t found = script.find(term);
    ASSERT_NE(found, std::string::npos) << term;
    EXPECT_GT(found, at) << term;
    at = found;
  }
}

// Pages handed to the indexer's thread (which reads each into the strings of
// the page before; larger pages first, a converted one among plain ones, and
// pages large enough to fill the queue more than once, so that the producer
// waits for room): the script is the one that indexing the pages in order
// here writes.
TEST(SearchIndexer, IndexesPagesInOrderOnItsThread) {
  const test::Watchdog watchdog("SearchIndexer.IndexesPagesInOrderOnItsThread");
  std::vector<std::string> pages;
  for (int k = 0; k < 300; ++k) {
    std::string words;
    for (int w = 300 - k; w > 0; --w) words += "w" + std::to_string((k * 7 + w) % 97) + " ";
    const std::string title = k % 3 == 0 ? "" : "<title>T" + std::to_string(k) + "</title>";
    pages.push_back(title + "<p>" + words + (k % 5 == 0 ? "\xD6\xD0" : "") + "</p>");
    if (k % 50 == 25) pages.push_back("<p>" + std::string(SearchIndexer::kMaxQueuedBytes / 3, 'x'));
  }
  SearchIndex direct;
  for (std::size_t k = 0; k < pages.size(); ++k) {
    const PageText text = ExtractPageText(pages[k], 936);
    direct.AddPage("p" + std::to_string(k) + ".htm", text.title, text.text, codepage::kUtf8);
  }
  // Each page is filled into the string that Add answered for it, as the
  // job does: it is empty, and once the producer has waited for room it
  // brings the room of a page indexed before.
  SearchIndexer indexer(936, codepage::kUtf8);
  std::string bytes;
  std::size_t reused = 0;
  for (std::size_t k = 0; k < pages.size(); ++k) {
    ASSERT_TRUE(bytes.empty());
    if (bytes.capacity() > 0) ++reused;
    bytes += pages[k];
    bytes = indexer.Add("p" + std::to_string(k) + ".htm", std::move(bytes));
  }
  EXPECT_EQ(indexer.Finish(), direct.Script());
  EXPECT_EQ(indexer.PlacesScript(), direct.PlacesScript());
  EXPECT_GT(reused, 0u);
  // Dropped without Finish (a cancelled job), with the queue full: the
  // destructor stops the thread.
  SearchIndexer dropped(936, codepage::kUtf8);
  for (std::size_t k = 0; k < pages.size(); ++k) dropped.Add("p.htm", pages[k]);
}

// What stops the indexer's thread (here: pages in a code page that this
// system cannot convert from) ends neither the program nor the producer:
// pages added after it, more than the queue holds, go through at once, and
// Finish throws it, for the job to report the index as a failed file.
TEST(SearchIndexer, AFailureOnItsThreadReachesFinish) {
  const test::Watchdog watchdog("SearchIndexer.AFailureOnItsThreadReachesFinish");
  SearchIndexer indexer(99999, codepage::kUtf8);
  const std::string page =
      "<p>" + std::string(SearchIndexer::kMaxQueuedBytes / 3, 'x') + "\xD6\xD0";
  for (int k = 0; k < 20; ++k) indexer.Add("p" + std::to_string(k) + ".htm", page);
  try {
    indexer.Finish();
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("99999"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tarvolin
