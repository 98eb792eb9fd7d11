/*
 * Ties one view run to the reading cache. The constructor opens the cache, falling back to a
 * temporary one, and claims the help file's place. Ready says whether a matching copy is already
 * there. Finish completes the build folder, commits it and evicts older copies.
 * CompleteReadingCopy reads each HTML page under the decoded base folder, in the system code page,
 * into the case-link maker, then writes the frameset page beside the base folder.
 */
#include "app/reading_copy.h"

#include <fstream>
#include <iterator>
#include <utility>

#include "app/case_links.h"
#include "app/job_paths.h"
#include "app/reading_frameset.h"
#include "output/output_file.h"
#include "platform/codepage.h"
#include "storage/contents_reader.h"
#include "storage/help_file_reader.h"

namespace tarvolin {

namespace {

// The cache of the settings, noting what the run should say about it.
ReadingCache OpenCache(const CacheSettings& settings, std::vector<std::string>& notes) {
  // The settings' own warnings come first, and the fallback note, if there is one, is appended
  // after them.
  notes = settings.warnings;
  std::string note;
  ReadingCache cache = ReadingCache::Open(settings, note);
  if (!note.empty()) notes.push_back(note);
  return cache;
}

// A decoded page's text from the copy, in the system code page.
std::string PageText(const std::string& path, unsigned help_code_page) {
  std::ifstream file(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // When the page is pure ASCII or the help file already uses the system code page, the bytes are
  // returned as read.
  if (help_code_page == codepage::SystemCodePage() || codepage::IsAscii(text)) return text;
  return codepage::Convert(text, help_code_page, codepage::SystemCodePage());
}

}  // namespace

ReadingCopy::ReadingCopy(const std::string& help_file, const CacheSettings& settings)
    : cache_(OpenCache(settings, notes_)) {
  claim_.emplace(cache_.Claim(help_file));
}

bool ReadingCopy::Ready() { return claim_->Ready(); }

std::string ReadingCopy::Page() const {
  return claim_->CopyFolder() + "/" + std::string(kReadingPageName);
}

void ReadingCopy::Finish(HelpFileReader& reader) {
  // The order matters. Commit writes the stamp only after the frameset page and links exist, and
  // Evict runs once the new copy is in place, with its key so it is never removed.
  mended_links_ = CompleteReadingCopy(reader, claim_->BuildFolder());
  claim_->Commit();
  cache_.Evict(claim_->Key());
}

std::size_t CompleteReadingCopy(HelpFileReader& reader, const std::string& output_dir) {
  const std::string base_folder = BaseFolder(output_dir, reader.FileName());
  CaseLinks links(reader.Files());
  for (const std::string& file : reader.Files()) {
    if (!IsHtmlPage(file)) continue;
    std::string path = base_folder;
    // Stored names use backslashes, and each one becomes the platform separator to find the
    // decoded file under the base folder.
    for (const char c : file) path += c == '\\' ? kPathSeparator : c;
    links.AddPage(file, PageText(path, reader.CodePage()));
  }
  const std::size_t made = links.Make(base_folder);
  const std::string page = FormatReadingFrameset(reader.GetTitle(), BaseName(reader.FileName()),
                                                 FindDefaultTopic(reader));
  const std::string shown = output_dir + kPathSeparator + std::string(kReadingPageName);
  SaveStringToFile(OutputFolder::OpenExisting(output_dir, shown), std::string(kReadingPageName),
                   shown, page);
  return made;
}

}  // namespace tarvolin
