#include "container/control_data.h"

#include <string>

#include "common/byte_reader.h"
#include "container/container_error.h"
#include "container/lzx/lzx_decoder.h"

namespace tarvolin {
namespace {

constexpr std::uint32_t kLzxcSignature = 0x43585A4C;  // "LZXC"
constexpr std::uint64_t kFrame = LzxDecoder::kFrameSize;
// Every reset interval is decoded into one buffer of its own, so its size
// bounds the memory one read can take. Real files reset every one or two
// windows (at most 4 MiB); 16 MiB leaves room without letting a hostile
// file ask for gigabytes.
constexpr std::uint64_t kMaxResetIntervalBytes = 16u << 20;

}  // namespace

LzxParameters ParseControlData(std::span<const std::uint8_t> bytes) {
  std::uint32_t version = 0;
  std::uint64_t reset = 0;
  std::uint64_t window = 0;
  try {
    ByteReader r(bytes);
    r.Skip(4);  // count of DWORDs that follow
    if (r.U32() != kLzxcSignature) ThrowCorrupt("compression parameters: signature is not LZXC");
    version = r.U32();
    reset = r.U32();
    window = r.U32();
  } catch (const ByteReaderError&) {
    ThrowCorrupt("compression parameters: shorter than their fields");
  }
  // Version 2 counts in frames of 32 KiB, version 1 in bytes.
  if (version == 2) {
    reset *= kFrame;
    window *= kFrame;
  } else if (version != 1) {
    ThrowCorrupt("compression parameters: unknown version " + std::to_string(version));
  }
  LzxParameters p;
  for (unsigned bits = 15; bits <= 21; ++bits)
    if (window == (std::uint64_t{1} << bits)) p.window_bits = bits;
  if (p.window_bits == 0)
    ThrowCorrupt("compression parameters: unusable window size " + std::to_string(window));
  if (reset == 0 || reset % kFrame != 0 || reset > kMaxResetIntervalBytes)
    ThrowCorrupt("compression parameters: unusable reset interval " + std::to_string(reset));
  p.reset_interval_frames = reset / kFrame;
  return p;
}

}  // namespace tarvolin
