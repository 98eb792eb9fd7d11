#pragma once
// Where the reading copies are kept and how much of them: the cache folder
// and the config file that bounds it.
//
// The cache folder is "tarvolin/view" in ${XDG_CACHE_HOME:-~/.cache}; the
// config file is "tarvolin/view.conf" in ${XDG_CONFIG_HOME:-~/.config}. The
// config file holds "key = value" lines ("#" starts a comment):
//   max-size = 1G     (bytes, or with K, M or G: binary multiples)
//   max-copies = 50
// A value that cannot be read keeps its default and is warned about.
//
// Pure functions but for reading the environment and the file; safe from
// any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace tarvolin {

struct CacheLimits {
  static constexpr std::uint64_t kDefaultBytes = std::uint64_t{1} << 30;
  static constexpr std::size_t kDefaultCopies = 50;
  std::uint64_t max_bytes = kDefaultBytes;
  std::size_t max_copies = kDefaultCopies;
};

struct CacheSettings {
  std::string folder;       // the cache folder; empty when no home is known
  std::string config_file;  // empty when no home is known
  CacheLimits limits;
  std::vector<std::string> warnings;  // one per line that was not understood
};

// The folders from the environment (XDG_CACHE_HOME, XDG_CONFIG_HOME, HOME:
// relative values are ignored, as the XDG rules say) and the limits from
// the config file when there is one.
CacheSettings ReadCacheSettings();

// The limits of a config file's text; warnings name the file and the line.
CacheLimits ParseCacheLimits(const std::string& text, const std::string& file_name,
                             std::vector<std::string>& warnings);

}  // namespace tarvolin
