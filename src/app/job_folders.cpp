#include "app/job_folders.h"

#include <filesystem>
#include <utility>

#include "app/job_paths.h"

namespace tarvolin {

JobFolders::JobFolders(std::string base_folder) : base_path_(std::move(base_folder)) {}

const OutputFolder& JobFolders::Base() {
  if (!base_) base_.emplace(base_path_);
  return *base_;
}

const OutputFolder& JobFolders::FolderOf(const std::vector<std::string>& names) {
  const std::size_t depth = names.empty() ? 0 : names.size() - 1;
  std::size_t kept = 0;
  while (kept < chain_.size() && kept < depth && chain_[kept].name == names[kept]) ++kept;
  chain_.resize(kept);
  const OutputFolder* folder = &Base();
  if (kept > 0) folder = &chain_.back().folder;
  for (std::size_t level = kept; level < depth; ++level) {
    chain_.push_back({names[level], OpenLevel(*folder, names, level)});
    folder = &chain_.back().folder;
  }
  return *folder;
}

OutputFolder JobFolders::OpenLevel(const OutputFolder& parent,
                                   const std::vector<std::string>& names, std::size_t level) const {
  const std::string shown = ShownPath(names, level + 1);
  try {
    return parent.OpenSub(names[level], false, shown);
  } catch (const OutputError& e) {
    if (e.kind() != OutputError::Kind::kSymbolicLink) throw;
  }
  // A link someone made inside the output folder: followed only when it
  // stays inside.
  std::string outside =
      CheckStaysInside(std::filesystem::path(base_path_), std::filesystem::path(ShownPath(names)));
  if (!outside.empty()) throw std::runtime_error(outside);
  return parent.OpenSub(names[level], true, shown);
}

std::string JobFolders::ShownPath(const std::vector<std::string>& names) const {
  return ShownPath(names, names.size());
}

std::string JobFolders::ShownPath(const std::vector<std::string>& names, std::size_t count) const {
  std::string path = base_path_;
  for (std::size_t i = 0; i < count; ++i) {
    path += kPathSeparator;
    path += names[i];
  }
  return path;
}

}  // namespace tarvolin
