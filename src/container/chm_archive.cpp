#include "container/chm_archive.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/byte_reader.h"
#include "container/container_error.h"
#include "container/control_data.h"
#include "container/name_list.h"
#include "container/reset_table.h"
#include "platform/page_prefault.h"
#include "platform/utf.h"

namespace tarvolin {
namespace {

// Enough of the file's start for the header and its section 0.
constexpr std::uint64_t kItsfHeadBytes = 4096;

constexpr std::string_view kNameList = "::DataSpace/NameList";
constexpr std::string_view kStoragePrefix = "::DataSpace/Storage/";
constexpr std::string_view kResetTable =
    "/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable";

// Prefixes the help file's name to a failure raised while parsing it, so
// that every message says which file was wrong.
[[noreturn]] void Rethrow(const std::string& name, const StorageError& e) {
  throw StorageError(e.ErrorCode(), name + ": " + e.what());
}

// The order of ChmArchive's path index: by path, then streams before storages.
std::pair<std::string_view, bool> PathOrder(const ChmArchive::Node& node) {
  return {node.path, node.storage};
}

// What building the tree needs and the finished tree does not: the node of
// each key and the last child of each node. Dropped once the tree is built.
struct TreeBuilder {
  // expected_keys: how many keys to make room for at once; more may come
  // (folders that no entry names), and the table grows for them.
  TreeBuilder(std::vector<ChmArchive::Node>& tree_nodes, std::size_t expected_keys)
      : nodes(tree_nodes), last_child{ChmArchive::kNoNode} {
    std::size_t capacity = 16;
    while (capacity < 2 * expected_keys) capacity *= 2;
    ReservePrefaulted(slots, capacity);
    slots.assign(capacity, ChmArchive::kNoNode);
    ReservePrefaulted(last_child, expected_keys + 1);
  }

  // The node of key, added below parent as its last child when it is new.
  // Key: the element's directory name, with a trailing "/" for a storage
  // (a view into an entry's name, as the nodes' paths are).
  std::uint32_t Add(std::uint32_t parent, std::string_view key, bool storage) {
    std::uint32_t& slot = SlotOf(key);
    if (slot != ChmArchive::kNoNode) return slot;
    const auto node = static_cast<std::uint32_t>(nodes.size());
    slot = node;
    nodes.push_back(ChmArchive::Node{storage ? key.substr(0, key.size() - 1) : key, -1,
                                     ChmArchive::kNoNode, ChmArchive::kNoNode, storage});
    if (++keys * 2 > slots.size()) Grow();
    last_child.push_back(ChmArchive::kNoNode);
    if (last_child[parent] == ChmArchive::kNoNode)
      nodes[parent].first_child = node;
    else
      nodes[last_child[parent]].next_sibling = node;
    last_child[parent] = node;
    return node;
  }

  // The node's key: its path, and "/" after a storage's.
  bool HasKey(std::uint32_t node, std::string_view key) const {
    const ChmArchive::Node& n = nodes[node];
    const bool storage_key = !key.empty() && key.back() == '/';
    return n.storage == storage_key && n.path == key.substr(0, key.size() - storage_key);
  }
  // The keys' table: open addressing over node numbers in one array at most
  // half full, one allocation for all keys where a node-based map would
  // make one per key. The slot that holds key's node, or the empty one
  // where it belongs.
  std::uint32_t& SlotOf(std::string_view key) {
    const std::size_t mask = slots.size() - 1;
    std::size_t at = std::hash<std::string_view>()(key) & mask;
    while (slots[at] != ChmArchive::kNoNode && !HasKey(slots[at], key)) at = (at + 1) & mask;
    return slots[at];
  }
  void Grow() {
    std::vector<std::uint32_t> old(slots.size() * 2, ChmArchive::kNoNode);
    old.swap(slots);
    for (const std::uint32_t node : old) {
      if (node == ChmArchive::kNoNode) continue;
      const ChmArchive::Node& n = nodes[node];
      const std::string_view key(n.path.data(), n.path.size() + (n.storage ? 1 : 0));
      SlotOf(key) = node;
    }
  }

  std::vector<ChmArchive::Node>& nodes;
  std::vector<std::uint32_t> slots;  // node numbers, kNoNode where empty
  std::size_t keys = 0;
  std::vector<std::uint32_t> last_child;  // one per node
};

}  // namespace

std::shared_ptr<const ChmArchive> ChmArchive::Open(const std::filesystem::path& path,
                                                   std::shared_ptr<SpanCache> cache) {
  return Parse(std::make_unique<DiskSource>(path), path.string(), std::move(cache));
}

std::shared_ptr<const ChmArchive> ChmArchive::FromBytes(std::vector<std::uint8_t> bytes,
                                                        std::string display_name,
                                                        std::shared_ptr<SpanCache> cache) {
  return Parse(std::make_unique<MemorySource>(std::move(bytes)), std::move(display_name),
               cache ? std::move(cache) : std::make_shared<SpanCache>());
}

ChmArchive::~ChmArchive() = default;

std::vector<DirectoryEntry> ChmArchive::entries() const {
  std::vector<DirectoryEntry> all;
  all.reserve(entry_count());
  for (std::size_t i = 0; i < entry_count(); ++i) all.push_back(entry(i));
  return all;
}

std::shared_ptr<const ChmArchive> ChmArchive::Parse(std::unique_ptr<const ByteSource> source,
                                                    std::string display_name,
                                                    std::shared_ptr<SpanCache> cache) {
  auto archive = std::make_shared<ChmArchive>(PrivateTag{});
  archive->display_name_ = std::move(display_name);
  archive->source_ = std::move(source);
  try {
    archive->ParseDirectory();
  } catch (const StorageError& e) {
    Rethrow(archive->display_name_, e);
  }
  archive->SetUpSections(std::move(cache));
  return archive;
}

void ChmArchive::ParseDirectory() {
  const std::uint64_t size = source_->size();
  header_ = ParseItsfHeader(source_->Read(0, std::min<std::uint64_t>(size, kItsfHeadBytes)), size);
  // The header has checked the directory's place against the file's size.
  directory_bytes_ = source_->Read(header_.directory_offset, header_.directory_length);
  directory_.emplace(directory_bytes_);
  entry_starts_ = directory_->EntryStarts(lost_chunks_);
  BuildTree();
}

void ChmArchive::ReadUncompressed(std::uint64_t offset, std::span<std::uint8_t> out) const {
  if (!RangeFits(offset, out.size(), uncompressed_size()))
    ThrowCorrupt("read outside the uncompressed section");
  source_->ReadAt(header_.content_offset + offset, out);
}

void ChmArchive::BuildTree() {
  // Node entries are 32-bit; no directory that fits in memory comes near.
  if (entry_count() >= static_cast<std::size_t>(INT32_MAX))
    ThrowCorrupt("directory has too many entries");
  ReservePrefaulted(nodes_, entry_count() + 1);
  nodes_.push_back(Node{"", -1, kNoNode, kNoNode, true});
  TreeBuilder builder(nodes_, entry_count() + 1);
  for (std::size_t i = 0; i < entry_count(); ++i) {
    const std::string_view name = entry(i).name;
    // Only the help file's own names; the container's bookkeeping ("::")
    // and the root entry "/" are no elements.
    if (name.size() < 2 || name[0] != '/') continue;
    const bool folder = name.back() == '/';
    // Every folder on the way is a storage, whether or not it has an entry
    // of its own; its key is the name up to and including its slash.
    std::uint32_t parent = kRoot;
    for (std::size_t slash = name.find('/', 1);
         slash != std::string_view::npos && slash + 1 < name.size();
         slash = name.find('/', slash + 1))
      parent = builder.Add(parent, name.substr(0, slash + 1), true);
    if (name.size() < 2 || (folder && name.size() < 3)) continue;
    const std::uint32_t node = builder.Add(parent, name, folder);
    // The first of two entries with the same name wins.
    if (node != kRoot && nodes_[node].entry < 0) nodes_[node].entry = static_cast<std::int32_t>(i);
  }
  IndexNodes();
}

void ChmArchive::IndexNodes() {
  by_path_.resize(nodes_.size() - 1);
  for (std::size_t i = 0; i < by_path_.size(); ++i) {
    by_path_[i] = static_cast<std::uint32_t>(i + 1);
    if (!nodes_[i + 1].storage) ++stream_count_;
  }
  const auto by_path = [this](std::uint32_t a, std::uint32_t b) {
    return PathOrder(nodes_[a]) < PathOrder(nodes_[b]);
  };
  // Directory order is path order in long runs (it differs where letters
  // differ in case, and where a folder's name ends in "/"): the runs found
  // in one pass are merged, which costs a pass per halving of their number
  // instead of a full sort.
  std::vector<std::size_t> runs{0};
  for (std::size_t i = 1; i < by_path_.size(); ++i)
    if (by_path(by_path_[i], by_path_[i - 1])) runs.push_back(i);
  runs.push_back(by_path_.size());
  while (runs.size() > 2) {
    std::vector<std::size_t> merged{0};
    for (std::size_t r = 0; r + 1 < runs.size(); r += 2) {
      const auto first = by_path_.begin();
      if (r + 2 < runs.size()) {
        std::inplace_merge(first + static_cast<std::ptrdiff_t>(runs[r]),
                           first + static_cast<std::ptrdiff_t>(runs[r + 1]),
                           first + static_cast<std::ptrdiff_t>(runs[r + 2]), by_path);
        merged.push_back(runs[r + 2]);
      } else {
        merged.push_back(runs[r + 1]);
      }
    }
    runs = std::move(merged);
  }
}

std::optional<std::uint32_t> ChmArchive::NodeByKey(std::string_view key) const {
  // A key with a trailing "/" names a storage, any other a stream: keys and
  // (path, storage) pairs match one to one.
  const bool storage = !key.empty() && key.back() == '/';
  const std::pair<std::string_view, bool> target{storage ? key.substr(0, key.size() - 1) : key,
                                                 storage};
  auto it =
      std::lower_bound(by_path_.begin(), by_path_.end(), target,
                       [this](std::uint32_t n, const auto& t) { return PathOrder(nodes_[n]) < t; });
  if (it == by_path_.end() || PathOrder(nodes_[*it]) != target) return std::nullopt;
  return *it;
}

void ChmArchive::SetUpSections(std::shared_ptr<SpanCache> cache) {
  // A help file whose compressed section is missing or damaged still has
  // its uncompressed files (often #SYSTEM) readable: remember why section 1
  // is unusable and report it only when one of its files is read.
  auto find_section0 = [&](std::string_view name, bool may_be_cut = false) {
    auto entry = FindEntry(name, false);
    if (!entry) ThrowCorrupt("no " + std::string(name));
    if (entry->section != 0) ThrowCorrupt(std::string(name) + " lies outside the file");
    // The compressed stream of a file cut short may end early: its reset
    // intervals that still lie in the file decode, the others fail when they
    // are read. Its start must still lie in the file.
    const bool fits = may_be_cut ? entry->offset <= uncompressed_size()
                                 : RangeFits(entry->offset, entry->length, uncompressed_size());
    if (!fits) ThrowCorrupt(std::string(name) + " lies outside the file");
    return *entry;
  };
  auto section0 = [&](std::string_view name) {
    const DirectoryEntry entry = find_section0(name);
    return source_->Read(header_.content_offset + entry.offset, entry.length);
  };
  try {
    std::string section_name = "MSCompressed";
    if (FindEntry(kNameList, false)) {
      auto names = ParseNameList(section0(kNameList));
      if (names.size() < 2) ThrowCorrupt("the section name list has no compressed section");
      section_name = codepage::Utf16ToUtf8(names[1]);
    }
    const std::string prefix = std::string(kStoragePrefix) + section_name;
    // The content stays on disk; its blocks are read as they are decoded.
    const DirectoryEntry content = find_section0(prefix + "/Content", true);
    auto parameters = ParseControlData(section0(prefix + "/ControlData"));
    auto table = ParseResetTable(section0(prefix + std::string(kResetTable)), content.length);
    compressed_ = std::make_unique<CompressedSection>(
        *source_, header_.content_offset + content.offset, parameters, std::move(table), cache);
  } catch (const StorageError& e) {
    compressed_error_ = std::string("compressed section unusable: ") + e.what();
  }
}

std::optional<std::uint32_t> ChmArchive::MatchChild(std::uint32_t storage, std::string_view name,
                                                    bool want_storage, bool fold) const {
  const Node& parent = nodes_[storage];
  if (!fold) {
    std::string key(parent.path);
    key += '/';
    key += name;
    if (want_storage) key += '/';
    return NodeByKey(key);
  }
  for (std::uint32_t child = parent.first_child; child != kNoNode;
       child = nodes_[child].next_sibling)
    if (nodes_[child].storage == want_storage && EqualsFolded(nodes_[child].name(), name))
      return child;
  return std::nullopt;
}

DirectoryEntry ChmArchive::StreamEntry(std::uint32_t node) const {
  const Node& n = nodes_.at(node);
  if (n.storage || n.entry < 0)
    throw StorageError(kFileNotFound,
                       display_name_ + ": " + std::string(n.path) + ": no such stream");
  return entry(static_cast<std::size_t>(n.entry));
}

std::optional<std::uint32_t> ChmArchive::FindChild(std::uint32_t storage, std::string_view name,
                                                   bool want_storage) const {
  if (auto child = MatchChild(storage, name, want_storage, false)) return child;
  return MatchChild(storage, name, want_storage, true);
}

std::optional<std::uint32_t> ChmArchive::FindStreamPath(std::uint32_t storage,
                                                        std::string_view path, bool fold) const {
  if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  std::uint32_t found = 0;
  if (FindStreamPathFrom(storage, path, fold, found)) return found;
  return std::nullopt;
}

bool ChmArchive::FindStreamPathFrom(std::uint32_t storage, std::string_view path, bool fold,
                                    std::uint32_t& found) const {
  // Try the whole rest as one stream name, then every split at a backslash
  // as storage + rest. Each storage node stands for exactly one prefix of
  // the path, so the search visits every node at most once.
  if (auto stream = MatchChild(storage, path, false, fold)) {
    found = *stream;
    return true;
  }
  for (std::size_t split = path.find('\\'); split != std::string_view::npos;
       split = path.find('\\', split + 1)) {
    if (auto sub = MatchChild(storage, path.substr(0, split), true, fold))
      if (FindStreamPathFrom(*sub, path.substr(split + 1), fold, found)) return true;
  }
  return false;
}

std::optional<DirectoryEntry> ChmArchive::FindEntry(std::string_view name, bool fold) const {
  if (auto entry = directory_->Find(name, fold)) return entry;
  // No index, or one written in an order of its own (non-ASCII names):
  // look the name up among all entries.
  std::call_once(tables_once_, [this] { BuildLookupTables(); });
  if (!fold) {
    auto it = entry_exact_.find(name);
    if (it == entry_exact_.end()) return std::nullopt;
    return entry(it->second);
  }
  auto it = entry_folded_.find(FoldName(name));
  if (it == entry_folded_.end()) return std::nullopt;
  return entry(it->second);
}

void ChmArchive::BuildLookupTables() const {
  entry_exact_.reserve(entry_count());
  entry_folded_.reserve(entry_count());
  for (std::size_t i = 0; i < entry_count(); ++i) {
    const std::string_view name = entry(i).name;
    entry_exact_.try_emplace(name, i);
    entry_folded_.try_emplace(FoldName(name), i);
  }
}

}  // namespace tarvolin
