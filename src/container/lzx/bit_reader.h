#pragma once
// The bit source of the LZX decoder. The stream is a sequence of 16-bit
// little-endian words whose bits are taken most significant first; a 64-bit
// buffer holds the next bits at its top.
//
// Reading past the input yields zero words, but only a few: loading a word
// 8 or more bytes past the end throws LzxError. A valid stream never gets
// there (the buffer holds fewer than 4 words it has not consumed), so the
// limit only stops a decoder that runs on in a cut-off or hostile stream.
// Bits below count() in the buffer are not always zero: they may hold the
// stream's next bits already (see Refill()).
// Whether zero fill was actually consumed is answered by overran().
//
// Does not own the input; the span must outlive the reader. Copyable, so a
// hot loop can keep it in local variables. Not thread safe.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "container/lzx/lzx_error.h"

namespace tarvolin::lzx {

class BitReader {
 public:
  BitReader() = default;
  explicit BitReader(std::span<const std::uint8_t> input) : in_(input) {}

  // Restarts bit reading at a byte offset (after an uncompressed block);
  // the offset may not lie beyond the input's end.
  void RestartAt(std::size_t byte_pos) {
    pos_ = byte_pos;
    buf_ = 0;
    count_ = 0;
  }

  // Makes at least 48 bits available (hence every read below needs no
  // check of its own when it is preceded by Refill() and asks for less).
  // Loads whole words only and keeps count() <= 63.
  void Refill() {
    if (pos_ + 8 <= in_.size()) [[likely]] {
      // Branchless: load four words, put them in stream order and take as
      // many as fit. How many that is varies from token to token, so a loop
      // of word loads would mispredict its exit often. The bits of a word
      // that did not fit land below count(); they are the stream's next
      // bits, and loading that word again later ORs in the same values.
      const unsigned words = (63 - count_) >> 4;
      buf_ |= NextFourWords() >> count_;
      pos_ += 2 * words;
      count_ += 16 * words;
      return;
    }
    // Near the end of the input: word by word.
    while (count_ < 48) {
      std::uint64_t word;
      if (pos_ + 2 <= in_.size()) {
        word = static_cast<std::uint64_t>(in_[pos_]) | static_cast<std::uint64_t>(in_[pos_ + 1])
                                                           << 8;
      } else {
        word = TailWord();
      }
      pos_ += 2;
      buf_ |= word << (48 - count_);
      count_ += 16;
    }
  }

  // The next n bits (1..32) without consuming them; needs count() >= n.
  std::uint32_t Peek(unsigned n) const { return static_cast<std::uint32_t>(buf_ >> (64 - n)); }
  void Skip(unsigned n) {
    buf_ <<= n;
    count_ -= n;
  }
  // Reads n bits (0..32); needs count() >= n. Without a branch for n == 0
  // (footers of 0 bits are common): both shifts stay below 64.
  std::uint32_t Read(unsigned n) {
    const auto v = static_cast<std::uint32_t>((buf_ >> 32) >> (32 - n));
    Skip(n);
    return v;
  }
  unsigned count() const { return count_; }

  // Drops the bits up to the next 16-bit word boundary.
  void Align() { Skip(count_ % 16); }

  // Bits consumed, counted from the start of the input.
  std::uint64_t bit_position() const { return std::uint64_t{pos_} * 8 - count_; }
  // True when more bits were consumed than the input holds.
  bool overran() const { return bit_position() > std::uint64_t{in_.size()} * 8; }

  std::span<const std::uint8_t> input() const { return in_; }

 private:
  // The 8 bytes at pos_ as four 16-bit little-endian words, the first one
  // in the top bits; needs pos_ + 8 <= in_.size().
  std::uint64_t NextFourWords() const {
    const std::uint8_t* p = in_.data() + pos_;
    std::uint64_t v;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&v, p, 8);  // w3:w2:w1:w0 from top to bottom
    } else {
      v = 0;
      for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    }
    v = std::rotl(v, 32);  // w1:w0:w3:w2
    constexpr std::uint64_t kLow = 0x0000FFFF0000FFFFull;
    return (v & kLow) << 16 | (v >> 16 & kLow);  // w0:w1:w2:w3
  }

  // The word at the end of the input: a last odd byte, then zeros.
  std::uint64_t TailWord() const {
    if (pos_ >= in_.size() + 8) throw LzxError("compressed data ends early");
    return pos_ < in_.size() ? in_[pos_] : 0u;
  }

  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;  // next byte to load
  std::uint64_t buf_ = 0;
  unsigned count_ = 0;  // valid bits at the top of buf_
};

}  // namespace tarvolin::lzx
