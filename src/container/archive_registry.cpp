#include "container/archive_registry.h"

#include <algorithm>

namespace tarvolin {

ArchiveRegistry& ArchiveRegistry::Instance() {
  // Never destroyed: at exit the system takes back its memory at once, where
  // tearing the registry down would join each parsed file's helper thread and
  // free every decoded span first (about a millisecond at the end of a run).
  static ArchiveRegistry* const registry = new ArchiveRegistry;
  return *registry;
}

ArchiveRegistry::ArchiveRegistry(std::size_t cache_budget)
    : cache_(std::make_shared<SpanCache>(cache_budget)) {}

std::shared_ptr<const ChmArchive> ArchiveRegistry::Open(const std::filesystem::path& path) {
  const Key key = KeyOf(StatFile(path));
  {
    std::lock_guard lock(mutex_);
    auto it = archives_.find(key);
    if (it != archives_.end()) {
      if (auto archive = it->second.lock()) {
        KeepAliveLocked(archive);
        return archive;
      }
    }
  }
  // Parsed without the lock, so that opening one large file does not hold
  // up re-opens of others. Two threads may parse the same file at once; the
  // first copy registered is the one everybody gets.
  auto parsed = ChmArchive::Open(path, cache_);
  std::lock_guard lock(mutex_);
  auto& slot = archives_[KeyOf(parsed->identity())];
  auto archive = slot.lock();
  if (!archive) {
    archive = parsed;
    slot = archive;
  }
  KeepAliveLocked(archive);
  std::erase_if(archives_, [](const auto& item) { return item.second.expired(); });
  return archive;
}

void ArchiveRegistry::KeepAliveLocked(const std::shared_ptr<const ChmArchive>& archive) {
  auto it = std::find(recent_.begin(), recent_.end(), archive);
  if (it == recent_.begin() && it != recent_.end()) return;
  if (it != recent_.end()) recent_.erase(it);
  recent_.push_front(archive);
  if (recent_.size() > kKeptAlive) recent_.pop_back();
}

}  // namespace tarvolin
