#pragma once
// EntryObserver: what a decoding job tells about the entries it extracts, for
// work that wants their bytes as they are decoded (the menu's search index).
//
// All calls come from the job's worker thread, in this order: per entry
// BeginEntry, then Piece for each piece read, then EndEntry once the entry
// was written whole (an entry that failed gets no EndEntry); after the last
// entry Finish. A cancelled or failed extraction never calls Finish. The
// entries come in the order the job writes them, not the list's: each is
// named by its place in the list.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tarvolin {

class EntryObserver {
 public:
  virtual ~EntryObserver() = default;
  // Entry `index` of the reader's list is about to be read.
  virtual void BeginEntry(std::size_t index) = 0;
  // The next bytes of that entry; valid only during the call.
  virtual void Piece(std::span<const std::uint8_t> bytes) = 0;
  // The entry was read and written whole.
  virtual void EndEntry() = 0;
  // Every entry has been handled. Throws std::exception when the observer's
  // own work fails; the job reports it as a failed file named Product().
  virtual void Finish() = 0;
  // The file that Finish writes, as the job's list of failures names it.
  virtual std::string Product() const = 0;
};

}  // namespace tarvolin
