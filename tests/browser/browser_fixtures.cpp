// Writes the help files of the browser tests that no compiler makes, with
// the tests' own writer, into the folder given:
//
//   browser_fixtures OUT_DIR
//
// window_index.chm: #SYSTEM names neither the contents file nor the keyword
//   index; the default window of #WINDOWS names both. A second, empty
//   contents file lies beside the named one. Its keyword index has a
//   keyword of several untitled pages, and a sub-keyword that comes before
//   the top-level keyword of the same name.
//
// cyrillic_references.chm: a Russian help file (code page 1251) whose
//   contents and keyword files write its letters as Latin-1 entities of
//   their bytes, as one compiler does.
//
// search_words.chm: UTF-8 pages for the Search tab: words with accents,
//   compatibility forms and letters whose lower case is another; an
//   untitled page with a heading; a word in one page's title and many times
//   in another's text; two words together in one page and apart in another.
//
// view_topic.chm: the default topic is named only by the default window of
//   #WINDOWS, in another letter case than the stored page, which lies two
//   levels down the contents. That page shows a picture and links a page in
//   letter cases that differ from the stored names.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/chm_writer.h"
#include "support/temp_dir.h"

namespace tarvolin::test {
namespace {

using namespace std::string_literals;

std::string Item(const std::string& name, const std::string& local) {
  std::string out =
      "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"" + name + "\">";
  if (!local.empty()) out += "<param name=\"Local\" value=\"" + local + "\">";
  return out + "</OBJECT>\n";
}

std::string Page(const std::string& title, const std::string& body) {
  return "<html><head>" + (title.empty() ? std::string() : "<title>" + title + "</title>") +
         "</head><body>" + body + "</body></html>";
}

std::string WindowIndex() {
  ChmWriter w;
  w.AddFile("/#SYSTEM", SystemFile({{3, "Window Index\0"s}, {5, "main\0"s}}),
            Section::Uncompressed);
  const WindowsBytes windows = WindowsFile({{"main", "Contents.hhc", "Keys.hhk"}});
  w.AddFile("/#WINDOWS", windows.windows, Section::Uncompressed);
  w.AddFile("/#STRINGS", windows.strings, Section::Uncompressed);
  w.AddFile("/Contents.hhc", "<UL>\n" + Item("Start", "start.htm") + Item("Widgets", "a.htm") +
                                 Item("Buttons", "button.htm") + "</UL>\n");
  w.AddFile("/Table of Contents.hhc", "");
  w.AddFile("/Keys.hhk", "<UL>\n" + Item("Action", "start.htm") + "<UL>\n" +
                             Item("Button", "start.htm") + "</UL>\n" +
                             "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" "
                             "value=\"Widgets\"><param name=\"Local\" value=\"a.htm\">"
                             "<param name=\"Local\" value=\"b.htm\"><param name=\"Local\" "
                             "value=\"c.htm#part\"></OBJECT>\n" +
                             Item("Button", "button.htm") + "</UL>\n");
  w.AddFile("/start.htm", Page("Start", "<h1>Start</h1>"));
  w.AddFile("/a.htm", Page("Alpha widget", "<h1>A</h1>"));
  w.AddFile("/b.htm", Page("", "<p>no title</p>"));
  w.AddFile("/c.htm", Page("Gamma widget", "<h1>C</h1>"));
  w.AddFile("/button.htm", Page("Button", "<h1>Button</h1>"));
  return w.Build();
}

// "Агенты" (Agents) and "Окна" (Windows) as code page 1251 bytes written
// as the Latin-1 entities of those bytes, one of them by number.
std::string CyrillicReferences() {
  ChmWriter w;
  const std::string russian = {0x19, 0x04, 0, 0};
  w.AddFile("/#SYSTEM",
            SystemFile({{4, russian}, {3, "Cyrillic\0"s}, {0, "toc.hhc\0"s}, {1, "keys.hhk\0"s}}),
            Section::Uncompressed);
  const std::string agents = "&Agrave;&atilde;&aring;&iacute;&ograve;&ucirc;";
  const std::string windows = "&Icirc;&#234;&iacute;&#xE0;";
  w.AddFile("/toc.hhc", "<UL>\n" + Item(agents + " &amp; " + windows, "a.htm") + "</UL>\n");
  w.AddFile("/keys.hhk", "<UL>\n" + Item(windows, "a.htm") + "</UL>\n");
  w.AddFile("/a.htm", Page("A", "<h1>A</h1>"));
  return w.Build();
}

// A page in UTF-8 that says so.
std::string Utf8Page(const std::string& title, const std::string& body) {
  return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
         "<title>" +
         title + "</title></head><body>" + body + "</body></html>";
}

std::string SearchWords() {
  ChmWriter w;
  w.AddFile("/#SYSTEM", SystemFile({{3, "Search Words\0"s}, {0, "toc.hhc\0"s}}),
            Section::Uncompressed);
  const std::vector<std::pair<std::string, std::string>> pages = {
      {"/curves.htm", Utf8Page("Curves", "<p>B\u00e9zier curves drawn in \u0141\u00f3d\u017a</p>")},
      {"/forms.htm",
       Utf8Page("Forms",
                "<p>the \ufb01le of x\u00b2 in \u0130stanbul, "
                "\uff76\uff80\uff76\uff85, \u03a3\u038a\u03a3\u03a5\u03a6\u039f\u03a3</p>")},
      {"/untitled.htm", Utf8Page("", "<h2>Named by <i>its</i> heading</h2><p>lorem</p>")},
      {"/lorem.htm", Utf8Page("Lorem", "<p>about it</p>")},
      {"/many.htm",
       Utf8Page("Many", "<p>lorem lorem lorem lorem lorem lorem lorem lorem lorem</p>")},
      {"/together.htm", Utf8Page("Together", "<p>set up port forwarding here</p>")},
      {"/apart.htm", Utf8Page("Apart", "<p>forwarding of a port</p>")},
  };
  std::string toc = "<UL>\n";
  for (const auto& [name, page] : pages) {
    w.AddFile(name, page);
    toc += Item(name.substr(1), name.substr(1));
  }
  w.AddFile("/toc.hhc", toc + "</UL>\n");
  return w.Build();
}

// A GIF of one transparent pixel.
const std::string kPixelGif =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x01\x00\x00\x00"
    "\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b"s;

std::string ViewTopic() {
  ChmWriter w;
  w.AddFile("/#SYSTEM", SystemFile({{3, "View Topic\0"s}, {5, "main\0"s}, {0, "toc.hhc\0"s}}),
            Section::Uncompressed);
  const WindowsBytes windows = WindowsFile({{"main", "", "", "Guide/Deep.HTM"}});
  w.AddFile("/#WINDOWS", windows.windows, Section::Uncompressed);
  w.AddFile("/#STRINGS", windows.strings, Section::Uncompressed);
  w.AddFile("/toc.hhc", "<UL>\n" + Item("Start", "start.htm") + Item("Guide", "") + "<UL>\n" +
                            Item("Chapter", "guide/chapter.htm") + "<UL>\n" +
                            Item("Deep page", "guide/deep.htm") + "</UL>\n</UL>\n</UL>\n");
  w.AddFile("/start.htm", Page("Start", "<h1>Start</h1>"));
  w.AddFile("/guide/chapter.htm", Page("Chapter", "<h1>Chapter</h1>"));
  w.AddFile("/guide/deep.htm", Page("Deep",
                                    "<h1>Deep</h1><img id=\"pixel\" src=\"../Icons/CopyCode.gif\">"
                                    "<a id=\"other\" href=\"OTHER.HTM\">other</a>"));
  w.AddFile("/guide/other.htm", Page("Other", "<h1>Other</h1>"));
  w.AddFile("/icons/copycode.gif", kPixelGif);
  return w.Build();
}

}  // namespace
}  // namespace tarvolin::test

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: browser_fixtures OUT_DIR\n");
    return 2;
  }
  try {
    const std::filesystem::path out(argv[1]);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"window_index.chm", tarvolin::test::WindowIndex()},
        {"cyrillic_references.chm", tarvolin::test::CyrillicReferences()},
        {"search_words.chm", tarvolin::test::SearchWords()},

        {"view_topic.chm", tarvolin::test::ViewTopic()},
    };
    for (const auto& [name, bytes] : files) tarvolin::test::WriteFileBytes(out / name, bytes);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "browser_fixtures: %s\n", error.what());
    return 1;
  }
  return 0;
}
