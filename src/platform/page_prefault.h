#pragma once
// Fresh memory in one step instead of one page fault per page.
//
// The first write to each page of newly allocated memory traps into the
// system, which maps a page. Under some virtual machines each such fault
// costs about 10 microseconds, as much as decoding 20 KiB; asking for the
// pages of a buffer in one call costs a twentieth of that per page, and
// nothing for pages already there.

#include <cstddef>

namespace tarvolin {

// Makes the whole pages between start and start + bytes present and
// writable, when the system can do that in one call; otherwise does nothing
// (the pages then come one fault at a time, as usual).
void PrefaultPages(void* start, std::size_t bytes);

// Gives bytes room for at least `size` elements, its new memory made present
// in one call. Use it before resizing a large buffer that will be written
// from the start.
template <typename Bytes>
void ReservePrefaulted(Bytes& bytes, std::size_t size) {
  if (bytes.capacity() >= size) return;
  bytes.reserve(size);
  PrefaultPages(bytes.data(), bytes.capacity() * sizeof(*bytes.data()));
}

}  // namespace tarvolin
