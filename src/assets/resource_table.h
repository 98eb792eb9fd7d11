#pragma once
// The table of embedded resources, generated at build time from the files in
// src/assets by embed_resources.cmake. Internal to FindResource.

#include <cstdint>
#include <span>

namespace tarvolin::resources_detail {

struct ResourceEntry {
  int number;
  std::span<const std::uint8_t> bytes;
};

// Every embedded resource, in no particular order. Static data; thread safe.
std::span<const ResourceEntry> ResourceTable();

}  // namespace tarvolin::resources_detail
