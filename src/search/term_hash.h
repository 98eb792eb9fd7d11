#pragma once
// How the search index's tables key and probe terms: a term of at most 8
// bytes is its own key (its bytes, zeros after: terms hold no zero bytes),
// compared without reading the term; a longer one is keyed by a hash of it
// and compared with the term. The tables are open-addressing ones, a power
// of two in size, probed linearly from SlotOf(key).
//
// Pure functions; safe from any thread.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tarvolin::term_hash {

// The n <= 8 bytes at p as the first bytes of a 64-bit word, zeros after (as
// copying them into it gives). On little-endian processors by two loads of
// fixed size, which need no call, overlapping where n is not a power of two.
inline std::uint64_t ShortKey(const char* p, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    if (n >= 4) {
      std::uint32_t low;
      std::uint32_t high;
      std::memcpy(&low, p, 4);
      std::memcpy(&high, p + n - 4, 4);
      return low | (static_cast<std::uint64_t>(high) << (8 * (n - 4)));
    }
    if (n == 0) return 0;
    const auto byte = [p](std::size_t k) {
      return static_cast<std::uint64_t>(static_cast<unsigned char>(p[k])) << (8 * k);
    };
    return byte(0) | byte(n / 2) | byte(n - 1);
  } else {
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    return w;
  }
}

// The key of a term: its bytes when it has at most 8, else a hash of it,
// eight bytes at a time.
inline std::uint64_t TermKey(std::string_view term) {
  std::uint64_t w = 0;
  if (term.size() <= 8) return ShortKey(term.data(), term.size());
  std::uint64_t h = term.size() * 0x9E3779B97F4A7C15ull;
  std::size_t i = 0;
  for (; i + 8 <= term.size(); i += 8) {
    std::memcpy(&w, term.data() + i, 8);
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  return h ^ ShortKey(term.data() + i, term.size() - i);
}

// Where a key's probing starts in a table of mask + 1 slots.
inline std::size_t SlotOf(std::uint64_t key, std::size_t mask) {
  const std::uint64_t h = key * 0x94D049BB133111EBull;
  return static_cast<std::size_t>(h ^ (h >> 32)) & mask;
}

// True when the n > 8 bytes at a and b are the same, compared eight at a
// time (the last eight overlapping) without a call.
inline bool SameLongTerm(const char* a, const char* b, std::size_t n) {
  const auto eight = [](const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  for (std::size_t i = 0; i + 8 < n; i += 8)
    if (eight(a + i) != eight(b + i)) return false;
  return eight(a + n - 8) == eight(b + n - 8);
}

// Asks the processor to fetch the memory at p for reading soon.
inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

}  // namespace tarvolin::term_hash
