#pragma once
// ReadingCopy: one run of "--view", from the help file to the page a browser
// opens. It claims the help file's place in the reading cache (waiting while
// another run holds it); when a complete copy of this version of the help
// file is there, its page is ready at once. Otherwise the front end runs a
// decoding job with the menu into BuildFolder() and calls Finish, which
// writes the copy's own frameset page, mends the pages' links whose letter
// case differs from the stored files, puts the copy in its place and keeps
// the cache within its bounds.
//
// Ownership: owns the claim (and so the lock) until destroyed; a copy not
// finished is removed then. Thread safety: one thread at a time.

#include <optional>
#include <string>
#include <vector>

#include "app/cache_settings.h"
#include "app/reading_cache.h"

namespace tarvolin {

class HelpFileReader;

class ReadingCopy {
 public:
  // Opens the cache of the settings (or a temporary one, said in Notes) and
  // claims the help file's copy. Throws std::runtime_error naming the help
  // file and why it cannot be read, or the cache folder and why it cannot be
  // used.
  ReadingCopy(const std::string& help_file, const CacheSettings& settings);

  // True when a complete copy of this version of the help file is there.
  bool Ready();
  // The page to open: the copy's frameset page.
  std::string Page() const;
  // The empty folder the decoding job is to write into (its output folder).
  const std::string& BuildFolder() { return claim_->BuildFolder(); }
  // After the decoding job wrote BuildFolder(): the frameset page, the
  // mended links, the copy in its place, the cache evicted. reader: the
  // help file's reader (its list and its default topic). Throws
  // std::runtime_error (OutputError) naming the file that cannot be written.
  void Finish(HelpFileReader& reader);

  // What the run should tell: the temporary folder used instead of the
  // cache, settings not understood.
  const std::vector<std::string>& Notes() const { return notes_; }
  // Links made by Finish.
  std::size_t MendedLinks() const { return mended_links_; }
  const ReadingCache& Cache() const { return cache_; }

 private:
  std::vector<std::string> notes_;
  ReadingCache cache_;
  std::optional<CopyClaim> claim_;
  std::size_t mended_links_ = 0;
};

// Writes the reading copy's frameset page into output_dir (a decoding job's
// output folder, where the job put its base folder) and makes the links
// that the pages need for their letter case (app/case_links.h). Returns the
// number of links made.
std::size_t CompleteReadingCopy(HelpFileReader& reader, const std::string& output_dir);

}  // namespace tarvolin
