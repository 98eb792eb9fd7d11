#pragma once
// PieceQueue: the queue between the thread that decodes entries and the
// thread that writes them, so that decoding the next entries overlaps
// creating and writing the files of the earlier ones. It holds at most a
// given number of bytes of pieces, and wakes either thread as
// ByteBoundedQueue says.
//
// A piece is a run of one entry's bytes (a whole small entry, or up to a
// fixed size of a large one), or the failure that ended the entry's read.
// The reading thread pushes and closes the queue when it has nothing more;
// the writing thread pops, and aborts the queue when it stops early (the
// reading thread's next push then fails at once and it ends).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/byte_bounded_queue.h"

namespace tarvolin {

// Leaves the bytes of a buffer that is sized as they are instead of zeroing
// them: a piece's buffer is sized and then filled by the read, which would
// otherwise write every byte twice.
template <typename T>
struct UnzeroedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnzeroedAllocator<U>;
  };
  UnzeroedAllocator() = default;
  template <typename U>
  explicit UnzeroedAllocator(const UnzeroedAllocator<U>&) {}
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    if constexpr (sizeof...(Args) == 0) {
      ::new (static_cast<void*>(at)) U;
    } else {
      ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
  }
};
using PieceBytes = std::vector<std::uint8_t, UnzeroedAllocator<std::uint8_t>>;

struct Piece {
  std::size_t entry = 0;         // the entry's position in the job's list
  std::uint64_t entry_size = 0;  // the entry's whole length
  PieceBytes bytes;              // the next bytes of the entry
  bool last = false;             // the entry's last piece (also when failure is set)
  // Why the entry could not be read further. A text, not the exception, so
  // that no exception object is shared between the two threads.
  std::optional<std::string> failure;
};

// Pieces weigh their bytes.
using PieceQueue = ByteBoundedQueue<Piece>;

}  // namespace tarvolin
