// Fuzz target for the LZX decoder. The first four bytes choose the window
// (15 + b0 % 7 bits), the reset interval (1 + b1 % 4 frames, all decoded)
// and the length of the last frame (1 + LE16(b2, b3) % 32768); the rest is
// the compressed stream. Malformed input must end in LzxError.
#include <cstddef>
#include <cstdint>
#include <span>

#include "container/lzx/lzx_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::span<const std::uint8_t> bytes(data, size);
  const unsigned window_bits = 15 + bytes[0] % 7;
  const std::size_t frames = 1 + bytes[1] % 4;
  const std::size_t last_len =
      1 + (static_cast<std::size_t>(bytes[2]) | static_cast<std::size_t>(bytes[3]) << 8) % 32768;
  try {
    tarvolin::LzxDecoder decoder(window_bits, frames);
    decoder.Reset(bytes.subspan(4), 0);
    for (std::size_t f = 0; f < frames; ++f) {
      auto out = decoder.DecodeFrame(f + 1 == frames ? last_len : tarvolin::LzxDecoder::kFrameSize);
      if (out.empty()) return 0;
    }
  } catch (const tarvolin::LzxError&) {
  }
  return 0;
}
