/*
 * Builds the reading copy's frameset page and picks the topic it opens on. TopicLink turns a topic
 * name into a stored path plus fragment, preferring an exact match over a case-folded one.
 * FindDefaultTopic tries the #SYSTEM default topic first, then the default window's topic from
 * #WINDOWS. FormatReadingFrameset turns that link into the menu frame's URL with a topic parameter
 * and into the body frame's URL.
 */
#include "app/reading_frameset.h"

#include <algorithm>
#include <exception>

#include "container/directory.h"
#include "menu/frameset.h"
#include "menu/script_escape.h"
#include "platform/codepage.h"
#include "storage/help_file_reader.h"
#include "storage/reader_types.h"
#include "storage/sitemap_files.h"
#include "storage/system_data.h"

namespace tarvolin {

namespace {

// The path part of a topic as a stored path is compared: after "::", without
// leading separators, slashes for backslashes.
std::string ComparablePath(std::string_view name) {
  // rfind takes the last "::", so "a.chm::/b.chm::/x.htm" becomes "/x.htm" and then, once its
  // leading slash is stripped, "x.htm".
  const std::size_t joint = name.rfind("::");
  if (joint != std::string_view::npos) name.remove_prefix(joint + 2);
  while (!name.empty() && (name.front() == '/' || name.front() == '\\')) name.remove_prefix(1);
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// A relative link as a URL: each name percent-encoded, "/" between them.
std::string LinkUrl(std::string_view link) {
  std::string url;
  std::size_t from = 0;
  while (true) {
    const std::size_t slash = link.find('/', from);
    // When no slash is left, slash is npos and slash - from wraps, so substr takes the rest of the
    // link. For example, "html/Intro.htm" becomes UrlPathSegment("html") + "/" +
    // UrlPathSegment("Intro.htm").
    url += UrlPathSegment(link.substr(from, slash - from));
    if (slash == std::string_view::npos) return url;
    url += '/';
    from = slash + 1;
  }
}

}  // namespace

std::string TopicLink(std::string_view name, const std::vector<std::string>& files) {
  // Names taken from the help file may carry a NUL terminator, and anything after it is dropped
  // before matching.
  name = name.substr(0, name.find('\0'));
  std::string fragment;
  if (const std::size_t hash = name.find('#'); hash != std::string_view::npos) {
    fragment = name.substr(hash);
    name = name.substr(0, hash);
  }
  const std::string wanted = ComparablePath(name);
  if (wanted.empty()) return std::string();
  const std::string* folded = nullptr;
  for (const std::string& file : files) {
    const std::string stored = ComparablePath(file);
    if (stored == wanted) return stored + fragment;
    // An exact match returns at once. Only the first case-folded match is remembered, and it is
    // used only when the whole list has no exact one.
    if (folded == nullptr && EqualsFolded(stored, wanted)) folded = &file;
  }
  return folded != nullptr ? ComparablePath(*folded) + fragment : std::string();
}

std::string FindDefaultTopic(HelpFileReader& reader) {
  // Strings stored in the help file are in its own code page; they are cut at NUL and converted,
  // so the link is in the system code page.
  const auto system_text = [&reader](const std::string& text) {
    return codepage::Convert(text.substr(0, text.find('\0')), reader.CodePage(),
                             codepage::SystemCodePage());
  };
  std::string link = TopicLink(system_text(reader.System().DefaultTopic()), reader.Files());
  if (!link.empty()) return link;
  // If ReadStream or DefaultWindowFiles throws, for example because there is no #WINDOWS stream,
  // link stays empty from the first attempt and the frameset opens with an empty body frame.
  try {
    const ByteArray windows = reader.ReadStream("#WINDOWS");
    const WindowFiles window =
        DefaultWindowFiles(windows, reader.ReadStream("#STRINGS"), reader.System().DefaultWindow());
    link = TopicLink(system_text(window.topic), reader.Files());
  } catch (const std::exception&) {
    // deliberately: a help file without windows has no topic there
  }
  return link;
}

std::string FormatReadingFrameset(const std::string& title, const std::string& base_name,
                                  const std::string& topic_link) {
  const std::string base = UrlPathSegment(base_name);
  // For "a.htm#part", path is "a.htm" and right becomes base + "/a.htm#" + the encoded "part".
  // With no '#', hash is npos and substr keeps the whole link.
  const std::size_t hash = topic_link.find('#');
  const std::string path = topic_link.substr(0, hash);
  std::string left = base + "/___left.htm";
  std::string right;
  if (!path.empty()) {
    // The menu finds the page by its path; the fragment is for the page.
    left += "#topic=" + UrlPathSegment(path);
    right = base + "/" + LinkUrl(path);
    if (hash != std::string::npos) right += "#" + UrlPathSegment(topic_link.substr(hash + 1));
  }
  std::string page = "<HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=";
  // The declared charset is the system code page's, the same one FindDefaultTopic converts the
  // topic into.
  page += codepage::CharsetName(codepage::SystemCodePage());
  page += "\"><TITLE>";
  page += EscapeHtmlText(title);
  page +=
      "</TITLE></HEAD><FRAMESET border=4 cols=\"400, *\"><FRAME name=left marginWidth=5 "
      "marginHeight=5 src=\"";
  page += left;
  page += "\" ><FRAME name=body marginWidth=5 marginHeight=5 src=\"";
  page += right;
  page += "\" ></FRAMESET></HTML>";
  return page;
}

}  // namespace tarvolin
