#include "container/read_order.h"

#include <algorithm>
#include <exception>
#include <numeric>
#include <tuple>
#include <utility>

#include "container/chm_archive.h"
#include "container/compressed_section.h"

namespace tarvolin {

std::vector<std::size_t> ContentOrder(const ChmArchive& archive,
                                      std::span<const std::uint32_t> nodes) {
  struct Place {
    bool found;
    std::uint64_t section;
    std::uint64_t offset;
    std::size_t position;
  };
  std::vector<Place> places;
  places.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    try {
      const DirectoryEntry entry = archive.StreamEntry(nodes[i]);
      places.push_back({true, entry.section, entry.offset, i});
    } catch (const std::exception&) {
      places.push_back({false, 0, 0, i});
    }
  }
  // The position breaks ties, so the sort needs no stability of its own.
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return std::tie(a.found, a.section, a.offset, a.position) <
           std::tie(b.found, b.section, b.offset, b.position);
  });
  std::vector<std::size_t> order;
  order.reserve(places.size());
  for (const Place& place : places) order.push_back(place.position);
  return order;
}

std::vector<std::uint64_t> IntervalsRead(const ChmArchive& archive,
                                         std::span<const std::uint32_t> nodes,
                                         std::span<const std::size_t> order) {
  std::vector<std::uint64_t> intervals;
  const CompressedSection* section = archive.compressed();
  if (section == nullptr || section->interval_bytes() == 0) return intervals;
  const std::uint64_t step = section->interval_bytes();
  for (const std::size_t i : order) {
    DirectoryEntry entry;
    try {
      entry = archive.StreamEntry(nodes[i]);
    } catch (const std::exception&) {
      continue;
    }
    // A read past the section's end fails before it decodes anything.
    if (entry.section != 1 || entry.length == 0 || entry.offset >= section->length()) continue;
    const std::uint64_t room = section->length() - entry.offset;
    const std::uint64_t last = entry.offset + std::min(entry.length, room) - 1;
    for (std::uint64_t k = entry.offset / step; k <= last / step; ++k)
      if (intervals.empty() || intervals.back() != k) intervals.push_back(k);
  }
  return intervals;
}

std::vector<std::size_t> PlanContentOrder(const ChmArchive& archive,
                                          std::span<const std::uint32_t> nodes) {
  std::vector<std::size_t> order = ContentOrder(archive, nodes);
  if (const CompressedSection* section = archive.compressed())
    section->PlanReads(IntervalsRead(archive, nodes, order));
  return order;
}

AnnouncedReads::AnnouncedReads(std::shared_ptr<const ChmArchive> archive,
                               std::span<const std::uint32_t> nodes,
                               std::span<const std::size_t> order)
    : archive_(std::move(archive)) {
  if (const CompressedSection* section = archive_->compressed())
    section->PlanReads(IntervalsRead(*archive_, nodes, order));
}

AnnouncedReads::~AnnouncedReads() {
  if (const CompressedSection* section = archive_->compressed()) section->EndPlannedReads();
}

namespace {
std::vector<std::size_t> ListOrder(std::size_t count) {
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  return order;
}
}  // namespace

ListOrderPlan::ListOrderPlan(std::shared_ptr<const ChmArchive> archive,
                             std::span<const std::uint32_t> nodes)
    : AnnouncedReads(std::move(archive), nodes, ListOrder(nodes.size())) {}

}  // namespace tarvolin
