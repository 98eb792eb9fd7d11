#pragma once
// ::DataSpace/Storage/MSCompressed/ControlData: the LZX parameters of the
// compressed section.

#include <cstdint>
#include <span>

namespace tarvolin {

struct LzxParameters {
  unsigned window_bits = 0;                 // 15..21
  std::uint64_t reset_interval_frames = 0;  // frames of 32 KiB between reset points
};

// Parses and checks the parameters. Throws StorageError naming the faulty
// value.
LzxParameters ParseControlData(std::span<const std::uint8_t> bytes);

}  // namespace tarvolin
