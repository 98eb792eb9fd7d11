#pragma once
// The data resources embedded in the program at build time: the tree-menu
// script, its style sheet and the menu pictures, each under the number that
// src/assets/sources.cmake gives it. Code finds a resource's number by the
// name of its file (ResourceNumberOf), never by a number written down twice.
// Read-only; safe from any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "assets/resource_files.h"

namespace tarvolin {

// The bytes of resource `number`, or nothing when there is no such resource.
std::optional<std::span<const std::uint8_t>> FindResource(int number);

// The number of the resource made from the file `name` ("empty.gif"); of a
// path, with "/" or "\" between names, the last name counts. 0 when no
// resource was made from such a file. Usable in constant expressions, so
// that a name the list lacks fails the build.
constexpr int ResourceNumberOf(std::string_view name) {
  const std::size_t cut = name.find_last_of("/\\");
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  for (const resources_detail::ResourceFile& file : resources_detail::kResourceFiles) {
    if (file.name == name) return file.number;
  }
  return 0;
}

}  // namespace tarvolin
