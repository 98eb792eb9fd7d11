#pragma once
// The parsed copy of one help file: where its bytes come from, its directory
// entries, the folder tree shown to users of the storage component, and its
// sections. Only the directory is held in memory; file data is read when it
// is asked for.
//
// Built once per file (see ArchiveRegistry) and shared by every storage and
// stream opened on it. Immutable after construction apart from lazily built
// lookup tables, which are guarded; every const member may be called from
// any thread at once.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "container/byte_source.h"
#include "container/compressed_section.h"
#include "container/directory.h"
#include "container/itsf_header.h"
#include "container/span_cache.h"

namespace tarvolin {

class ChmArchive {
 public:
  // Stands for "no node" in the links between nodes.
  static constexpr std::uint32_t kNoNode = 0xFFFFFFFFu;
  // One storage or stream of the tree. The tree holds only the help file's
  // own names (those that begin with "/"); folders without an entry of
  // their own appear as storages all the same. Kept small (32 bytes): a
  // help file may have hundreds of thousands of them.
  struct Node {
    // Points into the names of the entries, that is into the help file's
    // bytes, which live as long as the archive.
    std::string_view path;    // the directory name without a trailing "/" ("" for the root)
    std::int32_t entry = -1;  // index for entry(), -1 for a folder without an entry
    std::uint32_t first_child = kNoNode;  // children in directory order, linked by next_sibling
    std::uint32_t next_sibling = kNoNode;
    bool storage = false;

    // The element's own name (UTF-8): the last piece of its path, "" for the root.
    std::string_view name() const { return path.substr(path.rfind('/') + 1); }
  };
  static constexpr std::uint32_t kRoot = 0;

  // Parses a file from disk. Throws StorageError whose text begins with the
  // file's name.
  static std::shared_ptr<const ChmArchive> Open(const std::filesystem::path& path,
                                                std::shared_ptr<SpanCache> cache);
  // Parses a help file held in memory (tests, fuzzing). display_name leads
  // every error text.
  static std::shared_ptr<const ChmArchive> FromBytes(std::vector<std::uint8_t> bytes,
                                                     std::string display_name,
                                                     std::shared_ptr<SpanCache> cache = nullptr);

  struct PrivateTag {};  // construction goes through Open / FromBytes
  explicit ChmArchive(PrivateTag) {}
  ~ChmArchive();
  ChmArchive(const ChmArchive&) = delete;
  ChmArchive& operator=(const ChmArchive&) = delete;

  const std::string& display_name() const { return display_name_; }
  const FileIdentity& identity() const { return source_->identity(); }
  const ItsfHeader& header() const { return header_; }

  // The directory entries, "::DataSpace/..." ones included, in directory
  // order. Each is read from the directory's bytes when asked for (the
  // archive keeps only where it begins); its name views those bytes and
  // lives as long as the archive.
  std::size_t entry_count() const { return entry_starts_.size(); }
  DirectoryEntry entry(std::size_t index) const {
    return directory_->EntryAt(entry_starts_[index]);
  }
  // Directory chunks whose entries could not be read and are left out, with
  // the reason: the files they listed are lost, the others are all there.
  const std::vector<Directory::LostChunk>& lost_chunks() const { return lost_chunks_; }
  // All of them at once, in a new list (tests and tools; a large help file
  // has hundreds of thousands).
  std::vector<DirectoryEntry> entries() const;
  const Node& node(std::uint32_t index) const { return nodes_[index]; }
  std::size_t node_count() const { return nodes_.size(); }
  // The directory entry of a stream node. Throws StorageError
  // (kFileNotFound) for a node that has no entry.
  DirectoryEntry StreamEntry(std::uint32_t node) const;
  // How many of the nodes are streams.
  std::size_t stream_count() const { return stream_count_; }

  // A direct element of a storage by name: exact match first, then
  // case-insensitive (ASCII). nullopt when there is none.
  std::optional<std::uint32_t> FindChild(std::uint32_t storage, std::string_view name,
                                         bool want_storage) const;
  // A stream below a storage named by a path of backslash-separated names
  // ("\html\intro.htm", or "html\intro.htm"). Element names may themselves
  // hold backslashes; every split is tried.
  std::optional<std::uint32_t> FindStreamPath(std::uint32_t storage, std::string_view path,
                                              bool fold) const;
  // A directory entry by its full name ("/html/intro.htm"), through the
  // directory's index chunks, falling back to a table of all entries. The
  // entry's name views the directory's bytes, as those of entry() do.
  std::optional<DirectoryEntry> FindEntry(std::string_view name, bool fold) const;

  // Data access. The compressed section is null when the help file has none
  // or it cannot be used; compressed_error() then says why.
  const CompressedSection* compressed() const { return compressed_.get(); }
  const std::string& compressed_error() const { return compressed_error_; }
  // The uncompressed section: from the content offset to the end of the
  // file. ReadUncompressed fills out from offset (inside the section); it
  // throws StorageError when the region lies outside or the file was cut
  // short since it was opened (the text does not name the file).
  std::uint64_t uncompressed_size() const { return source_->size() - header_.content_offset; }
  void ReadUncompressed(std::uint64_t offset, std::span<std::uint8_t> out) const;

 private:
  static std::shared_ptr<const ChmArchive> Parse(std::unique_ptr<const ByteSource> source,
                                                 std::string display_name,
                                                 std::shared_ptr<SpanCache> cache);
  void ParseDirectory();
  void BuildTree();
  void IndexNodes();
  // The node whose directory name is key ("/html/" for a storage, "/html/a.htm" for a stream).
  std::optional<std::uint32_t> NodeByKey(std::string_view key) const;
  void SetUpSections(std::shared_ptr<SpanCache> cache);
  void BuildLookupTables() const;
  std::optional<std::uint32_t> MatchChild(std::uint32_t storage, std::string_view name,
                                          bool want_storage, bool fold) const;
  bool FindStreamPathFrom(std::uint32_t storage, std::string_view path, bool fold,
                          std::uint32_t& found) const;

  std::string display_name_;
  std::unique_ptr<const ByteSource> source_;
  ItsfHeader header_;
  std::vector<std::uint8_t> directory_bytes_;  // the directory reads them; entries' names view them
  std::optional<Directory> directory_;
  std::vector<std::uint32_t> entry_starts_;  // where each entry begins in directory_bytes_
  std::vector<Directory::LostChunk> lost_chunks_;
  std::vector<Node> nodes_;
  // Every node but the root, sorted by path, then streams before storages:
  // exact lookups binary-search it (a hash table of the keys would take
  // several times the memory).
  std::vector<std::uint32_t> by_path_;
  std::size_t stream_count_ = 0;
  std::unique_ptr<CompressedSection> compressed_;
  std::string compressed_error_;

  // Fallback tables for FindEntry, built on first need.
  mutable std::once_flag tables_once_;
  mutable std::unordered_map<std::string_view, std::size_t> entry_exact_;
  mutable std::unordered_map<std::string, std::size_t> entry_folded_;
};

}  // namespace tarvolin
