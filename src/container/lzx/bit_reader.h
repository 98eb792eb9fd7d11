#pragma once
// The bit source of the LZX decoder. The stream is a sequence of 16-bit
// little-endian words whose bits are taken most significant first; a 64-bit
// buffer holds the next bits at its top.
//
// The reader does not read the stream's bytes as they are but a prepared
// copy (see Prepare()): every word with its two bytes swapped, so that the
// stream is one run of bits in big-endian order, followed by zero bytes.
// A refill is then one unaligned 8-byte load and a shift, whatever the
// number of bits left, with no per-word reordering.
//
// Reading past the input yields zero bits, but only a few: a load that
// starts more than 8 bytes past the end throws LzxError. A valid stream
// never gets there (the buffer holds fewer than 8 bytes it has not
// consumed), so the limit only stops a decoder that runs on in a cut-off or
// hostile stream. Bits below count() in the buffer are not always zero: they
// may hold the stream's next bits already (see Refill()).
// Whether zero fill was actually consumed is answered by overran().
//
// Does not own the prepared bytes; they must outlive the reader. Copyable,
// so a hot loop can keep it in local variables. Not thread safe.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "container/lzx/lzx_error.h"

namespace tarvolin::lzx {

class BitReader {
 public:
  // Zero bytes after the prepared stream: room for the 8-byte load at any
  // position up to 8 bytes past its end.
  static constexpr std::size_t kPadding = 16;

  // Writes into `prepared` what a reader of `input` reads: the bytes of
  // every 16-bit word swapped (a last odd byte is the low byte of a word
  // whose high byte is zero), then kPadding zero bytes. The memory of
  // `prepared` is reused.
  static void Prepare(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& prepared) {
    const std::size_t even = (input.size() + 1) & ~std::size_t{1};
    prepared.resize(even + kPadding);
    std::uint8_t* out = prepared.data();
    const std::uint8_t* in = input.data();
    std::size_t i = 0;
    // 16 bytes a step as eight words rotated by a byte (the same in either
    // byte order): a loop of a fixed count of eight, which compilers turn
    // into a few vector instructions.
    for (; i + 16 <= input.size(); i += 16) {
      std::uint16_t words[8];
      std::memcpy(words, in + i, sizeof words);
      for (auto& w : words) w = static_cast<std::uint16_t>(w << 8 | w >> 8);
      std::memcpy(out + i, words, sizeof words);
    }
    for (; i + 2 <= input.size(); i += 2) {
      out[i] = in[i + 1];
      out[i + 1] = in[i];
    }
    if (i < input.size()) {
      out[i] = 0;
      out[i + 1] = in[i];
    }
    std::memset(out + even, 0, kPadding);
  }

  // A reader of nothing: reads nothing until it is assigned a real one.
  BitReader() = default;
  // prepared: the result of Prepare() for an input of input_size bytes.
  BitReader(std::span<const std::uint8_t> prepared, std::size_t input_size)
      : data_(prepared.data()),
        input_size_(input_size),
        last_load_(prepared.size() - kPadding + 8) {}

  // Restarts bit reading at a byte offset (after an uncompressed block);
  // the offset may not lie beyond the input's end.
  void RestartAt(std::size_t byte_pos) {
    pos_ = byte_pos;
    buf_ = 0;
    count_ = 0;
  }

  // Makes at least 56 bits available (hence every read below needs no
  // check of its own when it is preceded by Refill() and asks for less).
  // Branchless: loads the 8 bytes at the first byte not yet in the buffer
  // and keeps as many whole bytes as fit. The bits of the bytes that did
  // not fit land below count(); they are the stream's next bits, and
  // loading those bytes again later ORs in the same values.
  void Refill() {
    if (pos_ > last_load_) [[unlikely]]
      throw LzxError("compressed data ends early");
    buf_ |= LoadBigEndian(data_ + pos_) >> count_;
    pos_ += (63 - count_) >> 3;
    count_ |= 56;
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

  // Drops the bits up to the next 16-bit word boundary of the stream.
  void Align() {
    Refill();
    Skip(static_cast<unsigned>(0 - bit_position()) & 15u);
  }

  // Bits consumed, counted from the start of the input.
  std::uint64_t bit_position() const { return std::uint64_t{pos_} * 8 - count_; }
  // True when more bits were consumed than the input holds.
  bool overran() const { return bit_position() > std::uint64_t{input_size_} * 8; }

 private:
  // 8 bytes as a big-endian number: the first byte in the top bits.
  static std::uint64_t LoadBigEndian(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::little) {
      // Compilers turn this into one byte-swap instruction.
      v = (v & 0x00000000FFFFFFFFull) << 32 | v >> 32;
      v = (v & 0x0000FFFF0000FFFFull) << 16 | (v >> 16 & 0x0000FFFF0000FFFFull);
      v = (v & 0x00FF00FF00FF00FFull) << 8 | (v >> 8 & 0x00FF00FF00FF00FFull);
    }
    return v;
  }

  static constexpr std::uint8_t kNothing[8] = {};
  const std::uint8_t* data_ = kNothing;
  std::size_t input_size_ = 0;
  std::size_t last_load_ = 0;  // the furthest position a load may start at
  std::size_t pos_ = 0;        // next byte to load
  std::uint64_t buf_ = 0;
  unsigned count_ = 0;  // valid bits at the top of buf_
};

}  // namespace tarvolin::lzx
