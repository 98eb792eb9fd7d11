#pragma once
// Helpers shared by the LZX decoder tests: sample data and whole-stream
// decoding the way the storage component does it (a fresh reset at every
// reset point, using the writer's frame offsets).

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "container/lzx/lzx_decoder.h"
#include "support/lzx_writer.h"

namespace tarvolin::test {

// HTML-like text: tags, words from a small vocabulary, numbers.
inline std::vector<std::uint8_t> HtmlLikeText(std::size_t size, unsigned seed = 1) {
  static const char* const kWords[] = {"the",     "help",     "file",
                                       "<p>",     "</p>",     "<a href=\"page",
                                       ".htm\">", "</a>",     "compiled",
                                       "index",   "contents", "<li>",
                                       "table",   "\n",       "<div class=\"note\">",
                                       "</div>",  "window",   "topic",
                                       "of",      "and"};
  std::mt19937 rng(seed);
  std::string text;
  while (text.size() < size) {
    text += kWords[rng() % std::size(kWords)];
    text += rng() % 7 == 0 ? std::to_string(rng() % 1000) : " ";
  }
  text.resize(size);
  return {text.begin(), text.end()};
}

inline std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> out(size);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

// Decodes `length` bytes of a stream, resetting at every reset point. When
// check_positions is set, the decoder's input position after every whole
// frame must equal the next frame's offset.
inline std::vector<std::uint8_t> DecodeStream(const LzxStream& stream, std::size_t length,
                                              unsigned window_bits, std::size_t reset_interval,
                                              bool check_positions = true) {
  LzxDecoder decoder(window_bits, reset_interval);
  std::vector<std::uint8_t> out;
  const std::size_t frames = (length + LzxDecoder::kFrameSize - 1) / LzxDecoder::kFrameSize;
  std::size_t base = 0;
  for (std::size_t f = 0; f < frames; ++f) {
    if (f % reset_interval == 0) {
      base = static_cast<std::size_t>(stream.frame_offsets.at(f));
      decoder.Reset(std::span(stream.bytes).subspan(base), f);
    }
    const std::size_t len = std::min(LzxDecoder::kFrameSize, length - out.size());
    auto frame = decoder.DecodeFrame(len);
    out.insert(out.end(), frame.begin(), frame.end());
    if (check_positions && len == LzxDecoder::kFrameSize && f + 1 < stream.frame_offsets.size() &&
        base + decoder.input_position() != stream.frame_offsets[f + 1])
      throw std::runtime_error("frame " + std::to_string(f) + " ends at input " +
                               std::to_string(base + decoder.input_position()) + ", table says " +
                               std::to_string(stream.frame_offsets[f + 1]));
  }
  return out;
}

}  // namespace tarvolin::test
