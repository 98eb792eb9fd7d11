#pragma once
// The order in which a decoding job reads and writes the entries of its
// list: the order of their bytes in the help file (ContentOrder), so that
// every frame of the compressed section is decoded once whatever the
// directory's order, with no more held in memory than reading in order
// holds.
//
// Writing in another order than the list's changes what the folder holds
// where entries meet on disk: two entries written to one file (the later
// listed one is to replace the earlier), or an entry whose file stands where
// another needs a folder (whichever is written first makes the other fail).
// Such entries are written last, among themselves in list order, so that the
// folder ends as writing the whole list in its order leaves it. Places are
// compared with ASCII letters folded, as file systems that ignore case
// compare them. Entries that are never written (RefuseInternalPath) meet
// nothing.
//
// Thread safety: plain functions.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace tarvolin {

// content_order: positions into `files` (ContentOrder of their nodes).
// Returns every position once: first the entries that are never written
// (their count in `refused`), in list order, then the others.
std::vector<std::size_t> JobOrder(std::span<const std::size_t> content_order,
                                  const std::vector<std::string>& files, std::size_t& refused);

}  // namespace tarvolin
