/*
 * Turns a keyword sitemap into one dTree.receive call: the scanner yields the items in file order,
 * and each item becomes one array of its parent index, keyword, see-also text and a title and link
 * pair per "Local". Names and links are escaped for JavaScript string literals by EscapeJsString
 * and stay in code_page.
 */
#include "menu/keyword_script.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "common/ascii_case.h"
#include "menu/script_escape.h"
#include "menu/sitemap_scanner.h"
#include "menu/stored_names.h"

namespace tarvolin {
namespace {

void AppendString(std::string& out, std::string_view text, unsigned code_page) {
  out += ",\"";
  out += EscapeJsString(text, code_page);
  out += '"';
}

}  // namespace

std::string KeywordScript(std::string_view text, const StoredNames* names, unsigned code_page,
                          const RecordedTitle& recorded_title) {
  std::string out = "dTree.receive(\"keywords\",[\n";
  const std::vector<SitemapItem> items = SitemapScanner(text, true).Scan();
  struct Topic {
    std::string title;
    bool titled = false;
    std::string_view link;  // as the file wrote it
  };
  for (const SitemapItem& item : items) {
    // The first "Name" is the keyword; each later one titles the "Local"
    // after it.
    std::string keyword;
    std::string see_also;
    std::vector<Topic> topics;
    bool has_keyword = false;
    std::string title;
    for (const SitemapParam& param : item.params) {
      if (EqualsIgnoringAsciiCase(param.name, "NAME")) {
        if (has_keyword) {
          title = param.value;
        } else {
          keyword = param.value;
          has_keyword = true;
        }
      } else if (EqualsIgnoringAsciiCase(param.name, "LOCAL")) {
        // The link ends at its first NUL, so anything stored after a NUL never reaches the script
        // or the recorded-title lookup.
        const std::string_view link =
            std::string_view(param.value).substr(0, param.value.find('\0'));
        // A "Name" read after the keyword titles only the next "Local" and is then cleared; an
        // empty "Name" counts as no title, and a "Name" after the last "Local" is dropped.
        topics.push_back({title, !title.empty(), link});
        title.clear();
      } else if (EqualsIgnoringAsciiCase(param.name, "SEE ALSO")) {
        see_also = param.value;
      }
    }
    out += '[';
    char number[16];
    const auto end = std::to_chars(number, number + sizeof number, item.parent).ptr;
    out.append(number, end);
    AppendString(out, keyword, code_page);
    AppendString(out, see_also, code_page);
    for (const Topic& topic : topics) {
      // With "Name" open, "Local" a.htm, "Local" b.htm, both topics are untitled and there are two
      // of them, so each writes [] or ["recorded title"] instead of "open"; with only a.htm it
      // would write "open".
      if (topic.titled || topics.size() == 1) {
        AppendString(out, topic.titled ? topic.title : keyword, code_page);
      } else {
        // The page finds the page's own title; this is what it falls back on.
        const std::string recorded = recorded_title ? recorded_title(topic.link) : std::string();
        out += ",[";
        if (!recorded.empty()) out += '"' + EscapeJsString(recorded, code_page) + '"';
        out += ']';
      }
      // Without a StoredNames table the link is written exactly as the file gave it.
      AppendString(out, names ? names->Resolve(topic.link) : std::string(topic.link), code_page);
    }
    out += "],\n";
  }
  out += "]);\n";
  return out;
}

}  // namespace tarvolin
