#include "storage/chm_reader.h"

#include <span>
#include <utility>
#include <vector>

#include "common/blank_text.h"
#include "platform/codepage.h"
#include "platform/page_prefault.h"
#include "storage/its_storage.h"
#include "storage/storage_access.h"

namespace tarvolin {

void SplitString(char separator, std::string text, StringList& list) {
  list.clear();
  // Pieces that are empty or only blanks and control characters are left
  // out; the others are kept as they are.
  for (std::string& piece :
       codepage::SplitAtDelimiter(text, separator, codepage::SystemCodePage())) {
    if (!IsBlankText(piece)) list.push_back(std::move(piece));
  }
}

ChmReader::ChmReader(const std::string& file_name, ReadPlan plan) : HelpFileReader(file_name) {
  Load(
      [this](const std::string& path, std::uint32_t type, std::uint32_t node) {
        if (type == kTypeStorage) return;
        files_.push_back(path);
        if (nodes_.empty()) ReservePrefaulted(nodes_, files_.capacity());
        nodes_.push_back(node);
      },
      plan);
}

std::vector<std::size_t> ChmReader::AnnouncedOrder() const {
  const std::vector<std::uint32_t>& planned = planned_nodes();
  if (planned.size() != nodes_.size()) return {};
  // Where each node stands in Files(); every planned node must stand there once.
  constexpr std::size_t kAbsent = ~std::size_t{0};
  std::vector<std::size_t> position;
  ReservePrefaulted(position, Archive()->node_count());
  position.assign(Archive()->node_count(), kAbsent);
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    if (nodes_[i] >= position.size() || position[nodes_[i]] != kAbsent) return {};
    position[nodes_[i]] = i;
  }
  std::vector<std::size_t> order;
  ReservePrefaulted(order, planned.size());
  for (const std::uint32_t node : planned) {
    if (node >= position.size() || position[node] == kAbsent) return {};
    order.push_back(position[node]);
  }
  return order;
}

}  // namespace tarvolin
