#pragma once
// The help file's directory: the ITSP header and its chunks of entries
// (PMGL listing chunks, PMGI index chunks).
//
// A Directory is a view: it does not own the bytes, which must outlive it.
// Apart from a table of each chunk's entries, parsed on a chunk's first
// lookup (each chunk once, under its own once_flag), it is immutable after
// construction; any number of threads may use it at once. Neither copyable
// nor movable.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvolin {

// One entry as the directory lists it. The name is UTF-8 as stored and
// views the directory's bytes: it is valid as long as they are.
struct DirectoryEntry {
  std::string_view name;
  std::uint64_t section = 0;  // index into the section name list
  std::uint64_t offset = 0;   // inside that section
  std::uint64_t length = 0;
};

// The order the directory is sorted by: ASCII letters folded to lower case,
// then bytes compared unsigned. Negative, zero or positive like memcmp.
int CompareFolded(std::string_view a, std::string_view b);
bool EqualsFolded(std::string_view a, std::string_view b);
std::string FoldName(std::string_view name);

class Directory {
 public:
  // bytes: the whole directory region (header section 1). Checks the ITSP
  // header; throws StorageError when it is damaged.
  explicit Directory(std::span<const std::uint8_t> bytes);
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  // Every entry of every listing chunk, chunks in number order (which is the
  // directory's sorted order). Throws StorageError on a damaged chunk.
  std::vector<DirectoryEntry> ReadAll() const;
  // A chunk whose entries could not be read, and why ("directory chunk 12:
  // entry runs past the chunk end").
  struct LostChunk {
    // What a lost chunk means to whoever reads the help file, said after it.
    static constexpr const char* kConsequence = "the files it lists are lost";
    std::uint32_t index = 0;
    std::string reason;
  };
  // Where each of ReadAll's entries begins in the directory's bytes, in the
  // same order: 4 bytes an entry instead of a whole DirectoryEntry. Unlike
  // ReadAll it reads past damage: a listing chunk whose entries do not all
  // parse is left out whole (a damaged chunk's numbers cannot be trusted
  // either), as is a chunk that is neither a listing nor an index chunk, and
  // each is added to lost; the other chunks' entries are kept.
  std::vector<std::uint32_t> EntryStarts(std::vector<LostChunk>& lost) const;
  // The entry that begins at start, one of EntryStarts().
  DirectoryEntry EntryAt(std::uint32_t start) const;

  // Finds one entry by descending through the index chunks. fold: compare
  // names case-insensitively (ASCII). nullopt when there is no usable index
  // or the descent does not lead to the name; callers fall back to a search
  // of their own then. Damaged chunks met on the way count as "not found".
  // The first lookup in a chunk parses its entries once; later lookups
  // binary-search them (or scan them, in a chunk that is not in order).
  std::optional<DirectoryEntry> Find(std::string_view name, bool fold) const;

  std::uint32_t chunk_count() const { return chunk_count_; }

 private:
  // Where one entry's name lies in its chunk; the entry's numbers follow it.
  struct NameAt {
    std::uint32_t at = 0;
    std::uint32_t size = 0;
  };
  // One chunk's entries as far as they parse, in chunk order.
  struct ParsedChunk {
    std::once_flag once;
    std::vector<NameAt> names;
    std::uint32_t area_end = 0;  // end of the entry area inside the chunk
    bool damaged = false;        // the entry area does not parse to its end
    bool sorted = true;          // names in CompareFolded order
  };

  std::span<const std::uint8_t> Chunk(std::uint32_t index) const;
  // How many entries the listing chunks say they hold, bounded by their size.
  std::size_t DeclaredEntries() const;
  // The parsed entries of a listing or index chunk (by its signature).
  const ParsedChunk& Parsed(std::uint32_t index, bool listing) const;
  std::optional<DirectoryEntry> FindInListing(std::uint32_t index, std::string_view name,
                                              bool fold) const;
  // The child chunk an index chunk sends name to.
  std::optional<std::uint64_t> ChildFor(std::uint32_t index, std::string_view name) const;

  std::span<const std::uint8_t> bytes_;
  std::uint32_t chunk_size_ = 0;
  std::uint32_t chunk_count_ = 0;
  std::uint64_t first_chunk_ = 0;  // offset of chunk 0 in bytes_
  std::int64_t root_index_ = -1;   // the root PMGI chunk, -1 for none
  // One per chunk; each filled on its chunk's first lookup.
  std::unique_ptr<ParsedChunk[]> parsed_;
};

}  // namespace tarvolin
