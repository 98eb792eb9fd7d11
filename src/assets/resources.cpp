/*
 * Looks a resource up by number with a linear scan, the first matching entry winning.
 */
#include "assets/resources.h"

#include "assets/resource_table.h"

namespace tarvolin {

std::optional<std::span<const std::uint8_t>> FindResource(int number) {
  for (const auto& entry : resources_detail::ResourceTable()) {
    if (entry.number == number) return entry.bytes;
  }
  return std::nullopt;
}

}  // namespace tarvolin
