#pragma once
// The LZX position slot table: a match offset (plus 2) is coded as a slot
// number, whose base value is added to `footer bits` explicit bits.
//
// Constant data only; safe to use from any thread.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvolin::lzx {

inline constexpr std::size_t kMaxPositionSlots = 50;  // window 2^21
inline constexpr std::size_t kNumChars = 256;
inline constexpr std::size_t kMaxMainElements = kNumChars + 8 * kMaxPositionSlots;
inline constexpr std::size_t kLengthElements = 249;
inline constexpr std::size_t kAlignedElements = 8;
inline constexpr std::size_t kPretreeElements = 20;
inline constexpr unsigned kMinWindowBits = 15;
inline constexpr unsigned kMaxWindowBits = 21;

struct PositionSlots {
  std::array<std::uint8_t, kMaxPositionSlots> footer_bits{};
  std::array<std::uint32_t, kMaxPositionSlots + 1> base{};
};

constexpr PositionSlots MakePositionSlots() {
  PositionSlots t;
  for (std::size_t s = 0; s < kMaxPositionSlots; ++s) {
    unsigned bits = s < 4 ? 0u : static_cast<unsigned>((s - 2) / 2);
    t.footer_bits[s] = static_cast<std::uint8_t>(bits > 17 ? 17 : bits);
    t.base[s + 1] = t.base[s] + (std::uint32_t{1} << t.footer_bits[s]);
  }
  return t;
}

inline constexpr PositionSlots kPositionSlots = MakePositionSlots();

// Number of slots for a window of 2^window_bits bytes: the smallest n whose
// base reaches the window size (30 for 2^15 ... 50 for 2^21).
constexpr std::size_t PositionSlotCount(unsigned window_bits) {
  std::size_t n = 0;
  while (n < kMaxPositionSlots && kPositionSlots.base[n] < (std::uint32_t{1} << window_bits)) ++n;
  return n;
}

static_assert(PositionSlotCount(15) == 30 && PositionSlotCount(16) == 32 &&
              PositionSlotCount(17) == 34 && PositionSlotCount(18) == 36 &&
              PositionSlotCount(19) == 38 && PositionSlotCount(20) == 42 &&
              PositionSlotCount(21) == 50);

}  // namespace tarvolin::lzx
