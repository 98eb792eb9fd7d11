#include "storage/contents_reader.h"

#include <algorithm>

#include "common/ascii_case.h"
#include "container/chm_archive.h"
#include "platform/codepage.h"
#include "storage/chm_reader.h"
#include "storage/its_storage.h"
#include "storage/latin1_references.h"
#include "storage/storage_access.h"
#include "storage/system_data.h"

namespace tarvolin {
namespace {

// The extension of a path for the contents reader: from the last full stop
// to the end, when no backslash or colon comes after it; ASCII letters in
// capitals. A slash does not end the search.
std::string UpperExtension(const std::string& path) {
  const std::size_t at = codepage::FindLastDelimiter(path, ".\\:", codepage::SystemCodePage());
  if (at == std::string::npos || path[at] != '.') return std::string();
  return UpperAsciiText(std::string_view(path).substr(at));
}

// The path a walk joining names with "/" gives the stream that the job's
// reader lists as `listed`, names joined with backslashes. Where every
// backslash of it is a joint (as many as the node lies deep), the two differ
// only there; otherwise a name holds a backslash byte of its own, and the
// path is built from the node's names as the walk builds it.
std::string SlashPath(const std::string& listed, const ChmArchive::Node& node) {
  const auto depth = std::count(node.path.begin(), node.path.end(), '/');
  if (std::count(listed.begin(), listed.end(), '\\') == depth) {
    std::string path = listed;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  }
  const unsigned code_page = codepage::SystemCodePage();
  std::string path;
  std::string_view rest = node.path.substr(1);  // after the root's "/"
  for (;;) {
    const std::size_t joint = rest.find('/');
    path += '/';
    path += ShownElementName(rest.substr(0, joint), code_page);
    if (joint == std::string_view::npos) return path;
    rest.remove_prefix(joint + 1);
  }
}

}  // namespace

bool IsHtmlPage(const std::string& path) {
  const std::string extension = UpperExtension(path);
  return extension == ".HTM" || extension == ".HTML";
}

// A walk of its own is the job reader's walk: one way of listing pages.
ContentsReader::ContentsReader(const std::string& file_name)
    : ContentsReader(ChmReader(file_name)) {}

ContentsReader::ContentsReader(const ChmReader& walked) : HelpFileReader(walked.FileName()) {
  CoInitialize(nullptr);
  Adopt(walked);
  const ChmArchive& archive = *walked.Archive();
  const StringList& listed = walked.Files();
  for (std::size_t i = 0; i < listed.size(); ++i) {
    // The extension reads the same in either path (a joint after the last
    // full stop ends the search in one and makes no page in the other), so
    // only the streams kept get their other path.
    const std::string extension = UpperExtension(listed[i]);
    StringList* list = extension == ".HTM" || extension == ".HTML" ? &files_
                       : extension == ".HHC"                       ? &hhc_files_
                       : extension == ".HHK"                       ? &hhk_files_
                                                                   : nullptr;
    if (list != nullptr) list->push_back(SlashPath(listed[i], archive.node(walked.Nodes()[i])));
  }
  FindSitemaps();
}

void ContentsReader::FindSitemaps() {
  const SystemData& system = System();
  const SitemapFile by_system_contents =
      PickSitemapFile(system.ContentsFile(), {}, hhc_files_, false);
  const SitemapFile by_system_index = PickSitemapFile(system.IndexFile(), {}, hhk_files_, false);
  WindowFiles window;
  const bool both_named = by_system_contents.rule == SitemapRule::kSystem &&
                          by_system_index.rule == SitemapRule::kSystem;
  if (!both_named && !(hhc_files_.empty() && hhk_files_.empty())) {
    try {
      const ByteArray windows = ReadStream("#WINDOWS");
      window = DefaultWindowFiles(windows, ReadStream("#STRINGS"), system.DefaultWindow());
    } catch (const std::exception&) {
      // deliberately: most help files have no windows, and a damaged list of
      // them leaves the other rules
    }
  }
  contents_ = PickSitemapFile(system.ContentsFile(), window.contents, hhc_files_, true);
  keywords_ = PickSitemapFile(system.IndexFile(), window.index, hhk_files_, false);
}

std::string ContentsReader::TopicTitle(std::string_view path) {
  if (!topic_titles_) {
    topic_titles_ = std::make_unique<TopicTitles>();
    try {
      const ByteArray topics = ReadStream("#TOPICS");
      const ByteArray url_table = ReadStream("#URLTBL");
      const ByteArray url_strings = ReadStream("#URLSTR");
      *topic_titles_ = TopicTitles(topics, url_table, url_strings, ReadStream("#STRINGS"));
    } catch (const std::exception&) {
      // deliberately: without the tables no page has a recorded title
    }
  }
  const std::string title = topic_titles_->Find(path);
  return title.empty() ? title : ToSystemText(title);
}

std::string_view ContentsReader::ContentsText(std::string* converted) {
  return SitemapText(contents_.path, converted);
}

std::string_view ContentsReader::KeywordText(std::string* converted) {
  return SitemapText(keywords_.path, converted);
}

std::string_view ContentsReader::SitemapText(const std::string& path, std::string* converted) {
  if (path.empty()) return {};
  const ByteArray& bytes = ReadStream(path);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  text = text.substr(0, text.find('\0'));
  const unsigned from = CodePage();
  if (ReadsLatin1ReferencesAsBytes(from) && text.find('&') != std::string_view::npos) {
    *converted = codepage::Convert(Latin1ReferencesAsBytes(text), from, codepage::SystemCodePage());
    return *converted;
  }
  if (from == codepage::SystemCodePage() || codepage::IsAscii(text)) return text;
  *converted = codepage::Convert(text, from, codepage::SystemCodePage());
  return *converted;
}

std::string ContentsReader::ReadStreamText(const std::string& internal_path) {
  std::string text = BytesToString(ReadStream(internal_path));
  return text.substr(0, text.find('\0'));
}

}  // namespace tarvolin
