#pragma once
// Where the decoding job puts an internal file, worked out from its path
// alone: the oracle that the job's tests and its fuzz target hold the
// written tree against.

#include <filesystem>
#include <string>
#include <vector>

#include "app/job_paths.h"

namespace tarvolin::test {

// Where an internal file goes on disk, or why it may not be written.
struct MappedPath {
  std::filesystem::path target;  // set when refusal is empty
  std::string refusal;           // why the entry is not written
  bool Refused() const { return !refusal.empty(); }
};

// Maps an internal path below the base folder, one folder per name. An
// entry without a leading backslash gets one. Refused as by
// RefuseInternalPath; see CheckStaysInside for the disk.
inline MappedPath MapInternalPath(const std::string& base_folder, const std::string& entry) {
  const std::vector<std::string> names = SplitInternalPath(entry);
  MappedPath mapped;
  mapped.refusal = RefuseInternalPath(names);
  if (mapped.Refused()) return mapped;
  mapped.target = std::filesystem::path(base_folder);
  for (const std::string& name : names) mapped.target /= std::filesystem::path(name);
  return mapped;
}

}  // namespace tarvolin::test
