#include "platform/large_page_heap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define TARVOLIN_GLIBC_HEAP 1
#endif

// Under the address sanitizer the allocator is its own, not the C library's.
#if defined(__SANITIZE_ADDRESS__)
#undef TARVOLIN_GLIBC_HEAP
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#undef TARVOLIN_GLIBC_HEAP
#endif
#endif

namespace tarvolin {

bool PutHeapOnLargePages() {
#ifdef TARVOLIN_GLIBC_HEAP
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  // Address space that the heap takes at once, and that the advice below
  // covers: more than a run over the largest help files uses. Pages that
  // are never written cost nothing.
  constexpr int kGrowth = 32 << 20;
  // Larger than anything free in the heap at the start, so that it comes
  // from the heap's top and makes the heap grow; more than the distance to
  // the boundary below (less than a large page past the heap's old end), so
  // that it only ever shrinks.
  constexpr std::size_t kProbe = 4 * kLargePage;

  // One arena: a thread's own arena would be mapped apart, on small pages.
  // The decoding threads allocate a few blocks per 64 KiB decoded, so they
  // hardly ever wait for each other there.
  mallopt(M_ARENA_MAX, 1);
  // Large blocks from the heap as well (32 MiB is the most glibc allows
  // here), and memory freed at the heap's top kept for the next blocks.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 2 * kGrowth);
  mallopt(M_TOP_PAD, kGrowth);
  // Where the heap cannot grow so (a limit on the program's data), the C
  // library's own settings come back: its heap would otherwise take 32 MiB
  // at every step, and a tight limit would refuse that. (0 leaves the
  // number of arenas to the library again.)
  const auto give_up = [](void* probe) {
    std::free(probe);
    constexpr int kLibraryDefault = 128 * 1024;
    mallopt(M_TOP_PAD, kLibraryDefault);
    mallopt(M_TRIM_THRESHOLD, kLibraryDefault);
    mallopt(M_MMAP_THRESHOLD, kLibraryDefault);
    mallopt(M_ARENA_MAX, 0);
    return false;
  };

  char* const break_before = static_cast<char*>(sbrk(0));
  auto* const probe = static_cast<char*>(std::malloc(kProbe));
  if (probe == nullptr) return give_up(nullptr);
  char* const break_after = static_cast<char*>(sbrk(0));
  // The heap grew in place (the system may refuse that, and the C library
  // then maps its memory elsewhere): advise its part from the first large
  // page boundary on.
  const bool grown_in_place =
      break_before != reinterpret_cast<char*>(-1) && break_after > break_before &&
      probe < break_after && kProbe <= static_cast<std::size_t>(break_after - probe) &&
      static_cast<std::size_t>(break_after - probe) <= kProbe + kGrowth + kLargePage;
  if (!grown_in_place) return give_up(probe);
  // The first boundary past the heap's old end (the system may map the
  // growth apart from the old part, and a large page must lie in one
  // mapping) that leaves some room below it for the block that keeps its
  // place.
  constexpr std::size_t kMinimumBlock = 64;
  const std::uintptr_t lowest = std::max(reinterpret_cast<std::uintptr_t>(probe) + kMinimumBlock,
                                         reinterpret_cast<std::uintptr_t>(break_before));
  const std::uintptr_t first_large = (lowest + kLargePage - 1) & ~(kLargePage - 1);
  char* const boundary = reinterpret_cast<char*>(first_large);
  if (boundary >= break_after ||
      madvise(boundary, static_cast<std::size_t>(break_after - boundary), MADV_HUGEPAGE) != 0)
    return give_up(probe);
  // The probe shrinks in place to end right at the boundary, and what it
  // gives up joins the heap's top: the next blocks from the top then lie on
  // large pages. It is never written and never freed, so it costs address
  // space only. A block of n bytes takes n + 8 rounded up to 16, its header
  // included, and the next block's 16-byte header comes first: asking for
  // `below - 16` ends it at the boundary.
  const auto below = static_cast<std::size_t>(boundary - probe);
  // Through a volatile, or the compiler drops a block left unused.
  void* volatile kept = std::realloc(probe, below - 16);
  (void)kept;
  return true;
#else
  return false;
#endif
}

}  // namespace tarvolin
