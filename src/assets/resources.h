#pragma once
// The data resources embedded in the program at build time: the tree-menu
// script (1), its style sheet (2) and the fourteen menu pictures (4 to 17).
// Read-only; safe from any thread.

#include <cstdint>
#include <optional>
#include <span>

namespace tarvolin {

// The bytes of resource `number`, or nothing when there is no such resource.
std::optional<std::span<const std::uint8_t>> FindResource(int number);

}  // namespace tarvolin
