#pragma once
// Finds a help file's contents file (.hhc) and keyword index (.hhk) the way
// the help viewer does, by these rules in turn:
//   1. the file that "#SYSTEM" names (record 0 contents, record 1 index);
//   2. the file that the default help window of "#WINDOWS" names (the window
//      that "#SYSTEM" record 5 names, else the first window), its names
//      being offsets into "#STRINGS";
//   3. the only file of that extension at the top of the help file;
//   4. (contents only) the last .hhc met anywhere in the walk, which is how
//      earlier versions of this program found it.
// A named file counts only when the help file holds it (letter case aside).
//
// Pure functions over bytes already read; safe from any thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvolin {

// Which rule found a sitemap file.
enum class SitemapRule { kNone, kSystem, kWindow, kLoneAtTop, kLastMet };

struct SitemapFile {
  std::string path;  // the stored path, "/Default.hhc"; empty when none was found
  SitemapRule rule = SitemapRule::kNone;
};

// The contents and index file names and the default topic of one help
// window, as written there.
struct WindowFiles {
  std::string contents;
  std::string index;
  std::string topic;  // empty also when the window's entry is too short to name one
};

// The files the default window of "#WINDOWS" names: the window called
// `default_window` (ASCII letter case aside), else the first one. Empty
// names when the data hold no window or are damaged; never throws.
WindowFiles DefaultWindowFiles(std::span<const std::uint8_t> windows,
                               std::span<const std::uint8_t> strings,
                               std::string_view default_window);

// Applies the rules above. `candidates` are the help file's stored paths of
// the extension sought ("/a.hhc", "/doc/b.hhc"), in walk order.
SitemapFile PickSitemapFile(std::string_view system_name, std::string_view window_name,
                            const std::vector<std::string>& candidates, bool last_met_rule);

}  // namespace tarvolin
