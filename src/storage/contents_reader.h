#pragma once
// ContentsReader: the help-file reader of the contents menu. It lists only
// the HTML pages, as "/html/intro.htm", and finds the sitemap contents file
// (see HelpFileReader for what all readers share).

#include <string>

#include "storage/help_file_reader.h"

namespace tarvolin {

// True for a path that the contents reader lists as a page: its extension
// (after the last full stop, when no backslash or colon follows it) is .htm
// or .html in any letter case.
bool IsHtmlPage(const std::string& path);

class ContentsReader : public HelpFileReader {
 public:
  // Opens the help file and lists its pages: streams whose extension
  // (after the last full stop, when no backslash or colon follows it) is
  // .htm or .html in any letter case; remembers the last .hhc file met in
  // walk order as the contents file. Throws as ChmReader does.
  explicit ContentsReader(const std::string& file_name);

  // The contents file as text in the system code page; empty without one.
  // Reads the file anew at every call.
  std::string GetContentsText();
  // The file's bytes before the first zero byte, as text (not converted).
  std::string ReadStreamText(const std::string& internal_path);

  const std::string& ContentsPath() const { return contents_path_; }

 private:
  void Visit(const std::string& path, std::uint32_t type);

  std::string contents_path_;
};

}  // namespace tarvolin
