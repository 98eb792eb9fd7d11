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

// Per entry of files: whether it meets another entry on disk. Works on the
// list's own strings, their positions sorted by path, so that a list of many
// thousand entries costs a number each rather than a copy of its names: an
// entry's file lies where its path says, each folder on the way where a
// leading part of it up to a backslash says. (A backslash that is the trail
// byte of a double-byte character cuts no folder; taking it for one can only
// find more entries that meet, which are then written in list order too.)
// Refused entries are left out, and marked in `refused`.
std::vector<bool> EntriesThatMeet(const std::vector<std::string>& files,
                                  std::vector<bool>& refused) {
  std::vector<std::uint32_t> sorted;
  sorted.reserve(files.size());
  refused.assign(files.size(), false);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (RefuseInternalPath(SplitInternalPath(files[i])).empty()) {
      sorted.push_back(static_cast<std::uint32_t>(i));
    } else {
      refused[i] = true;
    }
  }
  const auto less = [&files](std::uint32_t a, std::uint32_t b) {
    return FoldedLess(files[a], files[b]);
  };
  std::sort(sorted.begin(), sorted.end(), less);
  std::vector<bool> meets(files.size(), false);
  // Marks every entry whose file lies at `path`; whether there was one.
  const auto mark = [&](std::string_view path) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), path,
                               [&](std::uint32_t a, auto p) { return FoldedLess(files[a], p); });
    bool found = false;
    for (; it != sorted.end() && !FoldedLess(path, files[*it]); ++it) {
      meets[*it] = true;
      found = true;
    }
    return found;
  };
  for (std::size_t k = 0; k + 1 < sorted.size(); ++k) {
    if (!FoldedLess(files[sorted[k]], files[sorted[k + 1]])) {
      meets[sorted[k]] = true;
      meets[sorted[k + 1]] = true;
    }
  }
  for (const std::uint32_t i : sorted) {
    const std::string_view path = files[i];
    // The leading backslash starts the first name, not a folder.
    for (std::size_t cut = path.find('\\', 1); cut != std::string_view::npos;
         cut = path.find('\\', cut + 1)) {
      if (mark(path.substr(0, cut))) meets[i] = true;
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
