#include "app/job_order.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "app/job_paths.h"

namespace tarvolin {

namespace {

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Orders entries' paths (backslashes between their names, as the list has
// them) with ASCII letters folded.
bool FoldedLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Folded(x) < Folded(y); });
}

// Per entry of files: whether it meets another entry on disk. Works on the
// list's own strings, their positions sorted by path, so that a list of many
// thousand entries costs a number each rather than a copy of its names: an
// entry's file lies where its path says, each folder on the way where a
// leading part of it up to a backslash says. (A backslash that is the trail
// byte of a double-byte character cuts no folder; taking it for one can only
// find more entries that meet, which are then written in list order too.)
std::vector<bool> EntriesThatMeet(const std::vector<std::string>& files) {
  std::vector<std::uint32_t> sorted;
  sorted.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i)
    if (RefuseInternalPath(SplitInternalPath(files[i])).empty())
      sorted.push_back(static_cast<std::uint32_t>(i));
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
                                  const std::vector<std::string>& files) {
  const std::vector<bool> meets = EntriesThatMeet(files);
  std::vector<std::size_t> order;
  order.reserve(files.size());
  for (const std::size_t i : content_order)
    if (!meets[i]) order.push_back(i);
  for (std::size_t i = 0; i < files.size(); ++i)
    if (meets[i]) order.push_back(i);
  return order;
}

}  // namespace tarvolin
