#pragma once
// ContentsReader: the help-file reader of the contents menu. It lists only
// the HTML pages, as "/html/intro.htm", and finds the sitemap contents file
// (see HelpFileReader for what all readers share).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/chm_reader.h"
#include "storage/help_file_reader.h"
#include "storage/sitemap_files.h"
#include "storage/topic_titles.h"

namespace tarvolin {

// True for a path that the contents reader lists as a page: its extension
// (after the last full stop, when no backslash or colon follows it) is .htm
// or .html in any letter case.
bool IsHtmlPage(const std::string& path);

class ContentsReader : public HelpFileReader {
 public:
  // Opens the help file and lists its pages: streams whose extension
  // (after the last full stop, when no backslash or colon follows it) is
  // .htm or .html in any letter case; finds the contents file and the
  // keyword index as the help viewer does (storage/sitemap_files.h), reading
  // "#WINDOWS" and "#STRINGS" only when "#SYSTEM" does not name both.
  // Throws as ChmReader does. Walks the help file as the job's reader does.
  explicit ContentsReader(const std::string& file_name);
  // The same lists, taken from the walk the job's reader has made of the
  // same help file instead of a walk of its own.
  explicit ContentsReader(const ChmReader& walked);

  // The contents file as text in the system code page: the bytes before
  // its first zero byte, converted from the help file's code page (Latin-1
  // references read as bytes of another 8-bit one: latin1_references.h); empty
  // without one. Reads the file anew at every call. A large contents file
  // is handed out where the reader holds it unless it needs converting
  // (then into *converted); the view lasts until the reader's next read.
  std::string_view ContentsText(std::string* converted);
  // The keyword index as text, read and converted the same way.
  std::string_view KeywordText(std::string* converted);
  // The file's bytes before the first zero byte, as text (not converted).
  std::string ReadStreamText(const std::string& internal_path);

  const std::string& ContentsPath() const { return contents_.path; }
  // The contents file and the keyword index with the rule that found each.
  const SitemapFile& ContentsFile() const { return contents_; }
  const SitemapFile& KeywordFile() const { return keywords_; }
  // The title that the compiler recorded for the page at `path` (see
  // TopicTitles), in the system code page; empty when there is none. The
  // tables are read at the first call; a help file without them has none.
  std::string TopicTitle(std::string_view path);

 private:
  void FindSitemaps();
  // A sitemap file (contents or keyword index) as ContentsText describes.
  std::string_view SitemapText(const std::string& path, std::string* converted);

  std::vector<std::string> hhc_files_;
  std::vector<std::string> hhk_files_;
  SitemapFile contents_;
  SitemapFile keywords_;
  std::unique_ptr<TopicTitles> topic_titles_;
};

}  // namespace tarvolin
