#pragma once
// The process-wide registry of parsed help files.
//
// The readers above the storage component open a help file again for every
// file they read. The registry makes that cheap: it keeps one parsed copy
// per file version (device, inode, size, modification time), so a re-open
// costs a stat() and a lookup. A changed file has a new identity and is
// parsed afresh. The most recently opened few copies stay alive even when
// nobody holds them; older ones live as long as someone holds them.
//
// All parsed copies share one SpanCache of decoded spans.
//
// Thread safety: every member may be called from any thread at once.

#include <cstddef>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "container/chm_archive.h"
#include "container/span_cache.h"

namespace tarvolin {

class ArchiveRegistry {
 public:
  static constexpr std::size_t kKeptAlive = 4;

  // The one registry of the process.
  static ArchiveRegistry& Instance();

  explicit ArchiveRegistry(std::size_t cache_budget = SpanCache::kDefaultBudget);

  // The parsed copy of the file, parsing it when needed. Throws
  // StorageError naming the file and the reason.
  std::shared_ptr<const ChmArchive> Open(const std::filesystem::path& path);

  const std::shared_ptr<SpanCache>& cache() const { return cache_; }

 private:
  using Key = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::int64_t>;
  static Key KeyOf(const FileIdentity& id) { return {id.device, id.inode, id.size, id.mtime_ns}; }
  void KeepAliveLocked(const std::shared_ptr<const ChmArchive>& archive);

  std::mutex mutex_;
  std::shared_ptr<SpanCache> cache_;
  std::map<Key, std::weak_ptr<const ChmArchive>> archives_;
  std::deque<std::shared_ptr<const ChmArchive>> recent_;  // most recent first
};

}  // namespace tarvolin
