#include "app/job_folders.h"

#include <utility>

#include "app/job_paths.h"

namespace tarvolin {

namespace {

constexpr const char* kLinkLeadsOut = "a symbolic link leads out of the output folder";

}  // namespace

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
  // A link someone made inside the output folder. It is followed, and the
  // folder it led to is kept only when it lies inside the base folder: the
  // folder that was opened is checked, not a path, so a link changed between
  // a look and the open cannot lead a write out.
  OutputFolder folder = parent.OpenSub(names[level], true, shown);
  if (!base_->Holds(folder)) throw OutputError(OutputError::Kind::kSymbolicLink, kLinkLeadsOut);
  return folder;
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
