#pragma once
// The order in which to read a list of a help file's streams so that the
// compressed section is gone through once, front to back: by section, then
// by offset in it. Reading a list in its own order (the directory's, sorted
// by name) steps back and forth through the section wherever the help
// compiler stored the files in another order, and a step back to an
// interval the span cache has dropped decodes it again.
//
// Stable: streams at one place keep their order in the list. A node whose
// entry cannot be found goes first, where its failure costs nothing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tarvolin {

class ChmArchive;

// Positions into `nodes` (stream nodes of `archive`), in reading order.
std::vector<std::size_t> ContentOrder(const ChmArchive& archive,
                                      std::span<const std::uint32_t> nodes);

// The reset intervals of the compressed section that reading the nodes in
// `order` goes through, in that order; an interval that several reads in a
// row go through is listed once.
std::vector<std::uint64_t> IntervalsRead(const ChmArchive& archive,
                                         std::span<const std::uint32_t> nodes,
                                         std::span<const std::size_t> order);

// ContentOrder, and its intervals announced to the compressed section
// (CompressedSection::PlanReads): for a reader about to read every node
// of the list in the order returned.
std::vector<std::size_t> PlanContentOrder(const ChmArchive& archive,
                                          std::span<const std::uint32_t> nodes);

// While it lives, the intervals of reading the nodes in `order` are
// announced to the compressed section (CompressedSection::PlanReads): for a
// reader about to read every node in that order. Keeps the archive alive.
class AnnouncedReads {
 public:
  AnnouncedReads(std::shared_ptr<const ChmArchive> archive, std::span<const std::uint32_t> nodes,
                 std::span<const std::size_t> order);
  ~AnnouncedReads();
  AnnouncedReads(const AnnouncedReads&) = delete;
  AnnouncedReads& operator=(const AnnouncedReads&) = delete;

 private:
  std::shared_ptr<const ChmArchive> archive_;
};

// The same for a reader that must keep the list's order.
class ListOrderPlan : public AnnouncedReads {
 public:
  ListOrderPlan(std::shared_ptr<const ChmArchive> archive, std::span<const std::uint32_t> nodes);
};

}  // namespace tarvolin
