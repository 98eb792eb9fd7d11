/*
 * Asks Linux to map a buffer's pages, writable, in one madvise call; on other systems it does
 * nothing.
 */
#include "platform/page_prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace tarvolin {

void PrefaultPages(void* start, std::size_t bytes) {
#if defined(__linux__)
  // Linux 5.14 and later; older kernels refuse the advice, which is harmless.
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23;
#endif
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto from = reinterpret_cast<std::uintptr_t>(start);
  // Only whole pages inside the range are advised, so the start rounds up and the end rounds down:
  // with 4096-byte pages, start 0x1010 and 0x3000 bytes give 0x2000 to 0x4000.
  const std::uintptr_t first = (from + page - 1) & ~(page - 1);
  const std::uintptr_t end = (from + bytes) & ~(page - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)start;
  (void)bytes;
#endif
}

}  // namespace tarvolin
