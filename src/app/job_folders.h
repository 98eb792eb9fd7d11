#pragma once
// JobFolders: the folders below the base folder that a decoding job writes
// into, held open along the path of the current entry.
//
// The list of a help file is in directory order, so entries of one folder
// follow each other: keeping the chain of open folders from the base folder
// down to the current entry's folder makes every folder once (mkdirat) and
// opens it once (openat), with no path resolved per file. A symbolic link
// met on the way is followed only when it stays inside the base folder (the
// check of CheckStaysInside), so a link placed there cannot lead a write out.
//
// Ownership: owns the open folders; at most one per level of the deepest
// path. Not thread safe: the job's worker thread alone uses it.

#include <optional>
#include <string>
#include <vector>

#include "output/output_file.h"

namespace tarvolin {

class JobFolders {
 public:
  // base_folder: the base folder's path; made and opened at the first need.
  explicit JobFolders(std::string base_folder);

  // The open folder for an entry whose names (SplitInternalPath, already
  // checked) are given: the base folder, then every name but the last. Makes
  // the folders that are missing. Throws std::runtime_error (OutputError)
  // naming the folder that cannot be made or opened, or the link that leads
  // out.
  const OutputFolder& FolderOf(const std::vector<std::string>& names);
  // The entry's file on disk as messages show it.
  std::string ShownPath(const std::vector<std::string>& names) const;

 private:
  const OutputFolder& Base();
  OutputFolder OpenLevel(const OutputFolder& parent, const std::vector<std::string>& names,
                         std::size_t level) const;
  std::string ShownPath(const std::vector<std::string>& names, std::size_t count) const;

  struct Level {
    std::string name;
    OutputFolder folder;
  };

  std::string base_path_;
  std::optional<OutputFolder> base_;
  std::vector<Level> chain_;  // chain_[i] lies in chain_[i - 1] (the first in the base folder)
};

}  // namespace tarvolin
