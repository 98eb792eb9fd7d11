#include "container/directory.h"

#include <algorithm>
#include <cstring>

#include "common/ascii_case.h"
#include "common/byte_reader.h"
#include "container/container_error.h"

namespace tarvolin {
namespace {

constexpr std::uint32_t kItspSignature = 0x50535449;  // "ITSP"
constexpr std::uint32_t kPmglSignature = 0x4C474D50;  // "PMGL"
constexpr std::uint32_t kPmgiSignature = 0x49474D50;  // "PMGI"
constexpr std::uint32_t kItspMinLength = 0x54;
constexpr std::uint32_t kMinChunkSize = 0x20;
constexpr std::uint32_t kMaxChunkSize = 0x10000;
constexpr std::uint32_t kPmglHeader = 0x14;
constexpr std::uint32_t kPmgiHeader = 0x08;
// More index levels than any real directory has (real files use up to 2);
// bounds the descent even when chunks point at each other.
constexpr int kMaxIndexLevels = 16;

unsigned char Fold(char c) { return static_cast<unsigned char>(LowerAscii(c)); }

std::string ChunkPrefix(std::uint32_t index) {
  return "directory chunk " + std::to_string(index) + ": ";
}

// The entry area of a chunk: after its fixed header, up to the free space
// and quickref area at its end.
ByteReader EntryArea(std::span<const std::uint8_t> chunk, std::uint32_t header,
                     std::uint32_t index) {
  ByteReader r(chunk);
  r.Skip(4);
  const std::uint32_t free_space = r.U32();
  if (free_space > chunk.size() - header)
    ThrowCorrupt(ChunkPrefix(index) + "free space " + std::to_string(free_space) +
                 " larger than the chunk");
  return ByteReader(chunk.subspan(header, chunk.size() - header - free_space));
}

// Reads one name of a chunk entry; the name must be non-empty and inside
// the entry area.
std::string_view ReadName(ByteReader& r, std::uint32_t index) {
  std::uint64_t length = 0;
  try {
    length = r.Encint();
  } catch (const ByteReaderError&) {
    ThrowCorrupt(ChunkPrefix(index) + "name length runs past the chunk end");
  }
  if (length == 0) ThrowCorrupt(ChunkPrefix(index) + "entry with an empty name");
  if (length > r.remaining()) ThrowCorrupt(ChunkPrefix(index) + "entry runs past the chunk end");
  auto bytes = r.Bytes(static_cast<std::size_t>(length));
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::uint64_t ReadNumber(ByteReader& r, std::uint32_t index) {
  try {
    return r.Encint();
  } catch (const ByteReaderError&) {
    ThrowCorrupt(ChunkPrefix(index) + "entry runs past the chunk end");
  }
}

// Reads one listing entry: its name and its three numbers.
DirectoryEntry ReadListing(ByteReader& r, std::uint32_t index) {
  const std::string_view name = ReadName(r, index);
  const std::uint64_t section = ReadNumber(r, index);
  const std::uint64_t offset = ReadNumber(r, index);
  const std::uint64_t length = ReadNumber(r, index);
  return {name, section, offset, length};
}

// Calls visit(start, entry) for every entry of a listing chunk, start being
// where the entry begins inside the chunk.
template <typename Visit>
void ForEachListing(std::span<const std::uint8_t> chunk, std::uint32_t index, Visit&& visit) {
  ByteReader r = EntryArea(chunk, kPmglHeader, index);
  while (!r.at_end()) {
    const std::size_t start = kPmglHeader + r.position();
    visit(start, ReadListing(r, index));
  }
}

std::uint32_t SignatureOf(std::span<const std::uint8_t> chunk) { return ByteReader(chunk).U32(); }

}  // namespace

int CompareFolded(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  // Names in one chunk share long prefixes: skip identical bytes eight at a
  // time, then fold only the bytes that differ.
  std::size_t i = 0;
  while (i + 8 <= n && std::memcmp(a.data() + i, b.data() + i, 8) == 0) i += 8;
  for (; i < n; ++i) {
    if (a[i] == b[i]) continue;
    const unsigned char x = Fold(a[i]);
    const unsigned char y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualsFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareFolded(a, b) == 0;
}

std::string FoldName(std::string_view name) { return LowerAsciiText(name); }

Directory::Directory(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
  ByteReader r(bytes);
  if (bytes.size() < kItspMinLength)
    ThrowCorrupt("directory header: shorter than its fixed fields");
  if (r.U32() != kItspSignature) ThrowCorrupt("directory header: signature is not ITSP");
  r.Skip(4);
  const std::uint32_t header_length = r.U32();
  r.Skip(4);
  chunk_size_ = r.U32();
  r.Skip(4);  // quickref density: the quickref area is not used
  r.Skip(4);  // index depth: the descent has its own bound
  root_index_ = static_cast<std::int32_t>(r.U32());
  r.Skip(12);  // first and last listing chunk (unreliable), unknown
  chunk_count_ = r.U32();

  if (header_length < kItspMinLength || header_length > bytes.size())
    ThrowCorrupt("directory header: length " + std::to_string(header_length) +
                 " does not fit the directory");
  if (chunk_size_ < kMinChunkSize || chunk_size_ > kMaxChunkSize)
    ThrowCorrupt("directory header: unusable chunk size " + std::to_string(chunk_size_));
  first_chunk_ = header_length;
  const std::uint64_t chunk_bytes = std::uint64_t{chunk_count_} * chunk_size_;
  if (!RangeFits(first_chunk_, chunk_bytes, bytes.size()))
    ThrowCorrupt("directory header: " + std::to_string(chunk_count_) + " chunks of " +
                 std::to_string(chunk_size_) + " bytes run past the directory");
  if (root_index_ >= static_cast<std::int64_t>(chunk_count_)) root_index_ = -1;
  // chunk_count_ chunks fit the bytes, each at least kMinChunkSize long: the
  // table is bounded by the directory's size.
  parsed_ = std::make_unique<ParsedChunk[]>(chunk_count_);
}

std::span<const std::uint8_t> Directory::Chunk(std::uint32_t index) const {
  return bytes_.subspan(static_cast<std::size_t>(first_chunk_ + std::uint64_t{index} * chunk_size_),
                        chunk_size_);
}

std::size_t Directory::DeclaredEntries() const {
  // The chunks' own entry counts, but never more than the bytes could hold
  // (an entry takes at least 5 bytes): the counts are untrusted.
  std::uint64_t declared = 0;
  for (std::uint32_t i = 0; i < chunk_count_; ++i) {
    auto chunk = Chunk(i);
    if (SignatureOf(chunk) == kPmglSignature)
      declared +=
          std::min<std::uint64_t>(ByteReader(chunk.last(2)).U16(), (chunk_size_ - kPmglHeader) / 5);
  }
  return static_cast<std::size_t>(declared);
}

std::vector<DirectoryEntry> Directory::ReadAll() const {
  // Visiting the chunks in number order and skipping the index chunks yields
  // the sorted order, and unlike following the prev/next chain it cannot be
  // led round in circles by a damaged chain.
  std::vector<DirectoryEntry> entries;
  entries.reserve(DeclaredEntries());
  for (std::uint32_t i = 0; i < chunk_count_; ++i) {
    auto chunk = Chunk(i);
    if (SignatureOf(chunk) != kPmglSignature) continue;
    ForEachListing(chunk, i,
                   [&](std::size_t, const DirectoryEntry& entry) { entries.push_back(entry); });
  }
  return entries;
}

std::vector<std::uint32_t> Directory::EntryStarts(std::vector<LostChunk>& lost) const {
  std::vector<std::uint32_t> starts;
  starts.reserve(DeclaredEntries());
  for (std::uint32_t i = 0; i < chunk_count_; ++i) {
    auto chunk = Chunk(i);
    const std::uint32_t signature = SignatureOf(chunk);
    if (signature == kPmgiSignature) continue;
    if (signature != kPmglSignature) {
      lost.push_back({i, ChunkPrefix(i) + "neither a listing nor an index chunk"});
      continue;
    }
    const std::uint64_t chunk_start = first_chunk_ + std::uint64_t{i} * chunk_size_;
    if (chunk_start + chunk_size_ > UINT32_MAX)
      ThrowCorrupt(ChunkPrefix(i) + "lies more than 4 GiB into the directory");
    const std::size_t kept = starts.size();
    try {
      ForEachListing(chunk, i, [&](std::size_t start, const DirectoryEntry&) {
        starts.push_back(static_cast<std::uint32_t>(chunk_start + start));
      });
    } catch (const StorageError& e) {
      starts.resize(kept);
      lost.push_back({i, e.what()});
    }
  }
  return starts;
}

DirectoryEntry Directory::EntryAt(std::uint32_t start) const {
  // The entry parsed whole inside its chunk when EntryStarts found it, and
  // the bytes have not changed since: read again, it reads the same.
  const auto index = static_cast<std::uint32_t>((start - first_chunk_) / chunk_size_);
  ByteReader r(Chunk(index));
  r.Seek(start - first_chunk_ - std::uint64_t{index} * chunk_size_);
  return ReadListing(r, index);
}

const Directory::ParsedChunk& Directory::Parsed(std::uint32_t index, bool listing) const {
  ParsedChunk& parsed = parsed_[index];
  std::call_once(parsed.once, [&] {
    // Keeps the entries before any damage: a lookup that is decided by them
    // ends as a linear walk that stops there would, one that needs the
    // entries beyond meets the damage and finds nothing.
    const auto chunk = Chunk(index);
    const std::uint32_t header = listing ? kPmglHeader : kPmgiHeader;
    try {
      ByteReader r = EntryArea(chunk, header, index);
      parsed.area_end = static_cast<std::uint32_t>(header + r.size());
      // Sized by the chunk's own entry count, which is untrusted: never more
      // than the entry area could hold. Growing would leave up to half of
      // every chunk's table unused, across thousands of chunks.
      const std::size_t min_entry = listing ? 5 : 3;
      parsed.names.reserve(
          std::min<std::size_t>(ByteReader(chunk.last(2)).U16(), r.size() / min_entry));
      std::string_view previous;
      while (!r.at_end()) {
        const std::string_view name = ReadName(r, index);
        ReadNumber(r, index);
        if (listing) {
          ReadNumber(r, index);
          ReadNumber(r, index);
        }
        const auto at = static_cast<std::uint32_t>(
            reinterpret_cast<const std::uint8_t*>(name.data()) - chunk.data());
        parsed.names.push_back({at, static_cast<std::uint32_t>(name.size())});
        if (parsed.sorted && !previous.empty() && CompareFolded(previous, name) > 0)
          parsed.sorted = false;
        previous = name;
      }
    } catch (const StorageError&) {
      parsed.damaged = true;
    }
  });
  return parsed;
}

std::optional<DirectoryEntry> Directory::FindInListing(std::uint32_t index, std::string_view name,
                                                       bool fold) const {
  const ParsedChunk& parsed = Parsed(index, true);
  const auto chunk = Chunk(index);
  const auto name_of = [&](const NameAt& n) {
    return std::string_view(reinterpret_cast<const char*>(chunk.data()) + n.at, n.size);
  };
  // The first entry in chunk order that matches. In a sorted chunk every
  // match lies in the range of names equal when folded.
  auto it = parsed.names.begin();
  if (parsed.sorted)
    it = std::lower_bound(parsed.names.begin(), parsed.names.end(), name,
                          [&](const NameAt& n, std::string_view target) {
                            return CompareFolded(name_of(n), target) < 0;
                          });
  for (; it != parsed.names.end(); ++it) {
    const std::string_view entry = name_of(*it);
    const bool folded_equal = EqualsFolded(entry, name);
    if (folded_equal && (fold || entry == name)) {
      try {
        ByteReader r(chunk.first(parsed.area_end));
        r.Seek(std::size_t{it->at} + it->size);
        const std::uint64_t section = r.Encint();
        const std::uint64_t offset = r.Encint();
        const std::uint64_t length = r.Encint();
        return DirectoryEntry{entry, section, offset, length};
      } catch (const ByteReaderError&) {
        return std::nullopt;  // parsed once already: the bytes cannot end early
      }
    }
    if (parsed.sorted && !folded_equal) break;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> Directory::ChildFor(std::uint32_t index, std::string_view name) const {
  const ParsedChunk& parsed = Parsed(index, false);
  const auto chunk = Chunk(index);
  const auto name_of = [&](const NameAt& n) {
    return std::string_view(reinterpret_cast<const char*>(chunk.data()) + n.at, n.size);
  };
  // Each index entry names the first entry of its child chunk: the child to
  // follow is the one before the first entry that sorts after the target.
  auto after = parsed.names.begin();
  if (parsed.sorted) {
    after = std::upper_bound(parsed.names.begin(), parsed.names.end(), name,
                             [&](std::string_view target, const NameAt& n) {
                               return CompareFolded(name_of(n), target) > 0;
                             });
  } else {
    while (after != parsed.names.end() && CompareFolded(name_of(*after), name) <= 0) ++after;
  }
  // Every entry that parsed sorts at or before the target: the one that
  // decides lies in the damaged rest.
  if (after == parsed.names.end() && parsed.damaged) return std::nullopt;
  if (after == parsed.names.begin()) return std::nullopt;
  const NameAt& chosen = *(after - 1);
  try {
    ByteReader r(chunk.first(parsed.area_end));
    r.Seek(std::size_t{chosen.at} + chosen.size);
    return r.Encint();
  } catch (const ByteReaderError&) {
    return std::nullopt;  // parsed once already: the bytes cannot end early
  }
}

std::optional<DirectoryEntry> Directory::Find(std::string_view name, bool fold) const {
  if (root_index_ < 0 || name.empty()) return std::nullopt;
  auto index = static_cast<std::uint32_t>(root_index_);
  for (int level = 0; level <= kMaxIndexLevels; ++level) {
    const std::uint32_t signature = SignatureOf(Chunk(index));
    if (signature == kPmglSignature) return FindInListing(index, name, fold);
    if (signature != kPmgiSignature || level == kMaxIndexLevels) return std::nullopt;
    const auto child = ChildFor(index, name);
    if (!child || *child >= chunk_count_) return std::nullopt;
    index = static_cast<std::uint32_t>(*child);
  }
  return std::nullopt;
}

}  // namespace tarvolin
