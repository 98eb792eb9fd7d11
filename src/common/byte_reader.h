#pragma once
// A bounds-checked cursor over untrusted bytes.
//
// Every read checks the remaining length first and throws ByteReaderError
// when the data runs out, so a damaged or hostile file can never make a
// decoder read past its input. Integers are little-endian, assembled byte by
// byte (never by casting pointers), so the result does not depend on the
// host's byte order or alignment.
//
// A ByteReader does not own its bytes; the span must outlive it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvolin {

// Thrown when a read would run past the end of the bytes. The text says what
// was being read ("ENCINT", "u32", ...) so callers can add the place.
class ByteReaderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t position() const { return pos_; }
  std::size_t size() const { return bytes_.size(); }
  std::size_t remaining() const { return bytes_.size() - pos_; }
  bool at_end() const { return pos_ >= bytes_.size(); }

  // Moves to an absolute position; throws when it lies beyond the end.
  void Seek(std::size_t pos) {
    if (pos > bytes_.size()) throw ByteReaderError("seek past the end");
    pos_ = pos;
  }
  void Skip(std::size_t n) {
    Need(n, "skip");
    pos_ += n;
  }

  std::uint8_t U8() {
    Need(1, "u8");
    return bytes_[pos_++];
  }
  std::uint16_t U16() { return static_cast<std::uint16_t>(LittleEndian(2, "u16")); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(LittleEndian(4, "u32")); }
  std::uint64_t U64() { return LittleEndian(8, "u64"); }

  // The variable-length integer of the help-file directory: 7 bits per byte,
  // most significant group first, a set top bit means another byte follows.
  // At most 9 bytes (63 bits) are accepted.
  std::uint64_t Encint() {
    std::uint64_t value = 0;
    for (int i = 0; i < 9; ++i) {
      std::uint8_t b = U8();
      value = (value << 7) | (b & 0x7Fu);
      if ((b & 0x80u) == 0) return value;
    }
    throw ByteReaderError("ENCINT longer than 9 bytes");
  }

  // The next n bytes as a sub-span; the cursor moves past them.
  std::span<const std::uint8_t> Bytes(std::size_t n) {
    Need(n, "bytes");
    auto out = bytes_.subspan(pos_, n);
    pos_ += n;
    return out;
  }

  // A reader over the next n bytes; this cursor moves past them.
  ByteReader Sub(std::size_t n) { return ByteReader(Bytes(n)); }

  // The whole underlying span.
  std::span<const std::uint8_t> all() const { return bytes_; }

 private:
  void Need(std::size_t n, const char* what) const {
    if (n > bytes_.size() - pos_)
      throw ByteReaderError(std::string(what) + " runs past the end (" + std::to_string(n) +
                            " bytes wanted, " + std::to_string(bytes_.size() - pos_) + " left)");
  }
  std::uint64_t LittleEndian(int n, const char* what) {
    Need(static_cast<std::size_t>(n), what);
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | bytes_[pos_ + static_cast<std::size_t>(i)];
    pos_ += static_cast<std::size_t>(n);
    return v;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// Overflow-safe test that [offset, offset + length) lies inside [0, limit).
inline bool RangeFits(std::uint64_t offset, std::uint64_t length, std::uint64_t limit) {
  return offset <= limit && length <= limit - offset;
}

}  // namespace tarvolin
