#include "container/read_order.h"

#include <algorithm>
#include <exception>
#include <numeric>
#include <tuple>
#include <utility>

#include "container/chm_archive.h"
#include "container/compressed_section.h"
#include "platform/page_prefault.h"

namespace tarvolin {

namespace {

// Where one node's bytes lie; found is false when its entry cannot be read.
struct Place {
  bool found;
  std::uint64_t section;
  std::uint64_t offset;
  std::uint64_t length;
  std::size_t position;  // in the list of nodes
};

// Every node's place, in reading order: each entry is read from the
// directory once, for the order and the intervals alike.
std::vector<Place> PlacesInContentOrder(const ChmArchive& archive,
                                        std::span<const std::uint32_t> nodes) {
  std::vector<Place> places;
  ReservePrefaulted(places, nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    try {
      const DirectoryEntry entry = archive.StreamEntry(nodes[i]);
      places.push_back({true, entry.section, entry.offset, entry.length, i});
    } catch (const std::exception&) {
      places.push_back({false, 0, 0, 0, i});
    }
  }
  // The position breaks ties, so the sort needs no stability of its own.
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return std::tie(a.found, a.section, a.offset, a.position) <
           std::tie(b.found, b.section, b.offset, b.position);
  });
  return places;
}

// Appends the intervals that reading one entry goes through, leaving out the
// one `intervals` ends with.
void AddIntervalsOf(const CompressedSection& section, std::uint64_t entry_section,
                    std::uint64_t offset, std::uint64_t length,
                    std::vector<std::uint64_t>& intervals) {
  // A read past the section's end fails before it decodes anything.
  if (entry_section != 1 || length == 0 || offset >= section.length()) return;
  const std::uint64_t step = section.interval_bytes();
  const std::uint64_t room = section.length() - offset;
  const std::uint64_t last = offset + std::min(length, room) - 1;
  for (std::uint64_t k = offset / step; k <= last / step; ++k)
    if (intervals.empty() || intervals.back() != k) intervals.push_back(k);
}

bool HasIntervals(const CompressedSection* section) {
  return section != nullptr && section->interval_bytes() != 0;
}

}  // namespace

std::vector<std::size_t> ContentOrder(const ChmArchive& archive,
                                      std::span<const std::uint32_t> nodes) {
  std::vector<std::size_t> order;
  order.reserve(nodes.size());
  for (const Place& place : PlacesInContentOrder(archive, nodes)) order.push_back(place.position);
  return order;
}

std::vector<std::uint64_t> IntervalsRead(const ChmArchive& archive,
                                         std::span<const std::uint32_t> nodes,
                                         std::span<const std::size_t> order) {
  std::vector<std::uint64_t> intervals;
  const CompressedSection* section = archive.compressed();
  if (!HasIntervals(section)) return intervals;
  for (const std::size_t i : order) {
    try {
      const DirectoryEntry entry = archive.StreamEntry(nodes[i]);
      AddIntervalsOf(*section, entry.section, entry.offset, entry.length, intervals);
    } catch (const std::exception&) {
      // Reading that node fails on its own, before it decodes anything.
    }
  }
  return intervals;
}

std::vector<std::size_t> PlanContentOrder(const ChmArchive& archive,
                                          std::span<const std::uint32_t> nodes) {
  const std::vector<Place> places = PlacesInContentOrder(archive, nodes);
  std::vector<std::size_t> order;
  order.reserve(places.size());
  std::vector<std::uint64_t> intervals;
  const CompressedSection* section = archive.compressed();
  for (const Place& place : places) {
    order.push_back(place.position);
    if (place.found && HasIntervals(section))
      AddIntervalsOf(*section, place.section, place.offset, place.length, intervals);
  }
  if (section != nullptr) section->PlanReads(std::move(intervals));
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
