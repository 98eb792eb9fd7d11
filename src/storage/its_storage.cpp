// The storage component over the container layer: storages are nodes of the
// parsed help file's folder tree, streams are EntryReaders.
#include "storage/its_storage.h"

#include <algorithm>
#include <string>

#include "container/archive_registry.h"
#include "container/chm_archive.h"
#include "container/entry_reader.h"
#include "platform/utf.h"

namespace tarvolin {
namespace {

// What a name that is not valid UTF-8 (or UTF-16) shows in its place.
constexpr char16_t kReplacement = u'\uFFFD';

// A stream over one directory entry; the EntryReader holds the shared archive, so the stream stays
// readable after the storage that opened it is gone.
class ArchiveStream final : public IStream {
 public:
  ArchiveStream(std::shared_ptr<const ChmArchive> archive, const DirectoryEntry& entry)
      : reader_(std::move(archive), entry) {}

  void Read(void* buffer, std::uint32_t cb, std::uint32_t* pcbRead) override {
    // The reader gets a span of exactly cb bytes, and its count is narrowed to the 32 bits the
    // interface reports; pcbRead may be null when the caller does not want the count.
    const std::size_t n = reader_.Read({static_cast<std::uint8_t*>(buffer), cb});
    if (pcbRead != nullptr) *pcbRead = static_cast<std::uint32_t>(n);
  }
  std::uint64_t Size() const override { return reader_.size(); }

 private:
  EntryReader reader_;
};

// Hands out a snapshot of one storage's children: the tree never changes,
// so the enumerator only needs the archive and the next child.
class ArchiveEnumerator final : public IEnumSTATSTG {
 public:
  ArchiveEnumerator(std::shared_ptr<const ChmArchive> archive, std::uint32_t storage)
      : archive_(std::move(archive)), next_(archive_->node(storage).first_child) {}

  // Walks the sibling chain from where the last call stopped. With three children, Next(2) gives 2
  // and kOk, the next Next(2) gives 1 and kFalse, and every later call gives 0 and kFalse.
  HRESULT Next(std::uint32_t celt, STATSTG* rgelt, std::uint32_t* pceltFetched) override {
    std::uint32_t fetched = 0;
    for (; fetched < celt && next_ != ChmArchive::kNoNode; ++fetched) {
      const ChmArchive::Node& node = archive_->node(next_);
      STATSTG& out = rgelt[fetched];
      out.pwcsName = ElementName(node.name());
      out.type = node.storage ? kTypeStorage : kTypeStream;
      // Storages and nodes without a directory entry (entry < 0) report a size of 0.
      out.cbSize = node.storage || node.entry < 0
                       ? 0
                       : archive_->entry(static_cast<std::size_t>(node.entry)).length;
      next_ = node.next_sibling;
    }
    if (pceltFetched != nullptr) *pceltFetched = fetched;
    return fetched == celt ? kOk : kFalse;
  }

 private:
  std::shared_ptr<const ChmArchive> archive_;
  std::uint32_t next_;  // the next child to hand out, kNoNode at the end
};

class ArchiveStorage final : public IStorage {
 public:
  ArchiveStorage(std::shared_ptr<const ChmArchive> archive, std::uint32_t node)
      : archive_(std::move(archive)), node_(node) {}

  // The arguments are ignored; each enumerator starts again at the storage's first child.
  std::unique_ptr<IEnumSTATSTG> EnumElements(std::uint32_t, void*, std::uint32_t) override {
    return std::make_unique<ArchiveEnumerator>(archive_, node_);
  }

  std::unique_ptr<IStorage> OpenStorage(std::u16string_view name, void*, std::uint32_t, void*,
                                        std::uint32_t) override {
    const std::string utf8 = codepage::Utf16ToUtf8(name, kReplacement);
    auto child = archive_->FindChild(node_, utf8, true);
    if (!child) throw StorageError(kPathNotFound, Where(utf8) + ": no such storage");
    return std::make_unique<ArchiveStorage>(archive_, *child);
  }

  std::unique_ptr<IStream> OpenStream(std::u16string_view name, void*, std::uint32_t,
                                      std::uint32_t) override {
    const std::string utf8 = codepage::Utf16ToUtf8(name, kReplacement);
    if (auto entry = Lookup(utf8)) return std::make_unique<ArchiveStream>(archive_, *entry);
    throw StorageError(kFileNotFound, Where(utf8) + ": no such stream");
  }

 private:
  // Error text as the archive's display name, this storage's path, a slash and the name that was
  // asked for.
  std::string Where(const std::string& name) const {
    return archive_->display_name() + ": " + std::string(archive_->node(node_).path) + "/" + name;
  }

  // Exact names before case-insensitive ones. A name with backslashes is a
  // path: first read as the directory name it spells, then through the
  // tree, so that element names which hold backslashes are found too.
  std::optional<DirectoryEntry> Lookup(const std::string& name) const {
    // An empty name never matches; returning here also keeps front() and back() below off an empty
    // string.
    if (name.empty()) return std::nullopt;
    const bool is_path = name.find('\\') != std::string::npos;
    const std::string_view path = archive_->node(node_).path;
    // One leading backslash is dropped, so on a storage with path P the name "\html\intro.htm"
    // becomes "P/html/intro.htm" once its backslashes turn into slashes.
    const std::string_view rest = std::string_view(name).substr(name.front() == '\\' ? 1 : 0);
    std::string direct;
    direct.reserve(path.size() + 1 + rest.size());
    direct.append(path).append(1, '/').append(rest);
    if (is_path) std::replace(direct.begin(), direct.end(), '\\', '/');
    // Both lookups are tried exactly first and case-folded only after, so an exact match in either
    // wins over any folded one.
    for (bool fold : {false, true}) {
      // A name ending in a separator, such as "\", spells a directory rather than an entry, so
      // only the tree walk below is tried for it.
      if (direct.back() != '/') {
        if (auto entry = archive_->FindEntry(direct, fold)) return entry;
      }
      if (is_path) {
        // The tree walk gets the name with its backslashes intact, so an element whose own name
        // holds a backslash can still be found.
        if (auto node = archive_->FindStreamPath(node_, name, fold)) {
          const auto& n = archive_->node(*node);
          // A node found without a directory entry is passed over, and the folded pass or the
          // final nullopt follows.
          if (n.entry >= 0) return archive_->entry(static_cast<std::size_t>(n.entry));
        }
      }
    }
    return std::nullopt;
  }

  std::shared_ptr<const ChmArchive> archive_;
  std::uint32_t node_;
};

class StorageComponent final : public ITStorage {
 public:
  std::unique_ptr<IStorage> StgOpenStorage(std::u16string_view path, IStorage*, std::uint32_t mode,
                                           void*, std::uint32_t) override {
    // Names are UTF-8 in this file system.
    const std::string utf8 = codepage::Utf16ToUtf8(path, kReplacement);
    // The UTF-8 bytes go in as a u8string, so the path is built from them as UTF-8 and not in the
    // narrow locale's encoding.
    return StgOpenStorage(std::filesystem::path(std::u8string(utf8.begin(), utf8.end())), mode);
  }

  std::unique_ptr<IStorage> StgOpenStorage(const std::filesystem::path& path,
                                           std::uint32_t) override {
    // Each open starts at the root node of the archive the registry hands out.
    return std::make_unique<ArchiveStorage>(OpenArchive(path), ChmArchive::kRoot);
  }
};

}  // namespace

std::shared_ptr<const ChmArchive> OpenArchive(const std::filesystem::path& help_file) {
  if (help_file.empty())
    throw StorageError(kInvalidName, "cannot open a help file with an empty name");
  // The registry hands out one shared parsed archive per help file.
  return ArchiveRegistry::Instance().Open(help_file);
}

std::u16string ElementName(std::string_view name) {
  return codepage::Utf8ToUtf16(name, kReplacement);
}

void CoInitialize(void*) {}

std::unique_ptr<ITStorage> CoCreateInstance(const GUID& clsid, void*, std::uint32_t,
                                            const GUID& iid) {
  // Only the single class and interface pair is made; the context and outer arguments are ignored.
  if (!(clsid == CLSID_ITStorage)) throw StorageError(kClassNotRegistered, "class not registered");
  if (!(iid == IID_ITStorage)) throw StorageError(kNoInterface, "interface not supported");
  return std::make_unique<StorageComponent>();
}

void CoTaskMemFree(STATSTG& element) {
  // Clearing alone keeps the capacity; shrinking afterwards frees the name's memory.
  element.pwcsName.clear();
  element.pwcsName.shrink_to_fit();
}

}  // namespace tarvolin
