#include "app/job_order.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "app/job_paths.h"

namespace tarvolin {

namespace {

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Orders entries' paths (backslashes between their names, as the list has
// them) with ASCII letters folded.
// Where a and b first differ byte for byte, from `from` on, within their
// first n bytes (n when they do not): eight bytes a step.
std::size_t FirstDifference(std::string_view a, std::string_view b, std::size_t from,
                            std::size_t n) {
  std::size_t i = from;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x == y) continue;
    const std::uint64_t d = x ^ y;
    return i + static_cast<std::size_t>((std::endian::native == std::endian::little
                                             ? std::countr_zero(d)
                                             : std::countl_zero(d)) /
                                        8);
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

bool FoldedLess(std::string_view a, std::string_view b) {
  // Paths share long beginnings, alike byte for byte: those are passed over
  // in one go, and only where bytes differ are letters folded.
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = FirstDifference(a, b, 0, n); i < n; i = FirstDifference(a, b, i + 1, n)) {
    const char x = Folded(a[i]);
    const char y = Folded(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

bool FoldedEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const std::size_t n = a.size();
  for (std::size_t i = FirstDifference(a, b, 0, n); i < n; i = FirstDifference(a, b, i + 1, n))
    if (Folded(a[i]) != Folded(b[i])) return false;
  return true;
}

// FNV-1a over a path's bytes with ASCII letters folded. Built byte by byte,
// so that every leading part of a path has its hash on the way.
constexpr std::uint64_t kHashStart = 0xcbf29ce484222325ull;
std::uint64_t HashStep(std::uint64_t hash, char c) {
  return (hash ^ static_cast<unsigned char>(Folded(c))) * 0x100000001b3ull;
}

// An entry with the hash of its folded path.
struct HashedEntry {
  std::uint64_t hash;
  std::uint32_t index;
};

// Per entry of files: whether it meets another entry on disk. Works on the
// list's own strings, their positions sorted by the hash of the folded path
// and then by the path, so that a list of many thousand entries costs a
// number each rather than a copy of its names, and most comparisons are of
// numbers: an entry's file lies where its path says, each folder on the way
// where a leading part of it up to a backslash says. (A backslash that is
// the trail byte of a double-byte character cuts no folder; taking it for
// one can only find more entries that meet, which are then written in list
// order too.) Equal paths lie side by side in that order, whatever the
// hashes, so a list made to collide costs a sort, not a comparison of every
// pair. Refused entries are left out, and marked in `refused`.
std::vector<bool> EntriesThatMeet(const std::vector<std::string>& files,
                                  std::vector<bool>& refused) {
  std::vector<HashedEntry> sorted;
  sorted.reserve(files.size());
  refused.assign(files.size(), false);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!IsWritableInternalPath(files[i])) {
      refused[i] = true;
      continue;
    }
    std::uint64_t hash = kHashStart;
    for (const char c : files[i]) hash = HashStep(hash, c);
    sorted.push_back({hash, static_cast<std::uint32_t>(i)});
  }
  std::sort(sorted.begin(), sorted.end(), [&files](const HashedEntry& a, const HashedEntry& b) {
    if (a.hash != b.hash) return a.hash < b.hash;
    return FoldedLess(files[a.index], files[b.index]);
  });
  std::vector<bool> meets(files.size(), false);
  for (std::size_t k = 0; k + 1 < sorted.size(); ++k) {
    const HashedEntry& a = sorted[k];
    const HashedEntry& b = sorted[k + 1];
    if (a.hash == b.hash && FoldedEqual(files[a.index], files[b.index])) {
      meets[a.index] = true;
      meets[b.index] = true;
    }
  }
  // Marks every entry whose file lies at `path` (whose hash is `hash`);
  // whether there was one.
  const auto mark = [&](std::string_view path, std::uint64_t hash) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), path,
                               [&](const HashedEntry& e, std::string_view p) {
                                 if (e.hash != hash) return e.hash < hash;
                                 return FoldedLess(files[e.index], p);
                               });
    bool found = false;
    for (; it != sorted.end() && it->hash == hash && FoldedEqual(files[it->index], path); ++it) {
      meets[it->index] = true;
      found = true;
    }
    return found;
  };
  for (const HashedEntry& entry : sorted) {
    const std::string_view path = files[entry.index];
    // The leading backslash starts the first name, not a folder.
    std::uint64_t hash = kHashStart;
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (i > 0 && path[i] == '\\' && mark(path.substr(0, i), hash)) meets[entry.index] = true;
      hash = HashStep(hash, path[i]);
    }
  }
  return meets;
}

}  // namespace

std::vector<std::size_t> JobOrder(std::span<const std::size_t> content_order,
                                  const std::vector<std::string>& files, std::size_t& refused) {
  std::vector<bool> never;
  const std::vector<bool> meets = EntriesThatMeet(files, never);
  std::vector<std::size_t> order;
  order.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i)
    if (never[i]) order.push_back(i);
  refused = order.size();
  for (const std::size_t i : content_order)
    if (!meets[i] && !never[i]) order.push_back(i);
  for (std::size_t i = 0; i < files.size(); ++i)
    if (meets[i]) order.push_back(i);
  return order;
}

}  // namespace tarvolin
