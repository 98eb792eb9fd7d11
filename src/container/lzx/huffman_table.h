#pragma once
// A canonical Huffman code built from code lengths, decoded by table lookup.
//
// Codes of up to `table_bits` bits are resolved with one lookup in a table of
// 2^table_bits entries; longer codes (rare) by a walk over the code lengths.
// Over-subscribed length sets are rejected when the table is built.
// Incomplete sets (including the empty one) are accepted, because a block may
// carry a tree it never uses; decoding a bit pattern that has no code then
// returns kNoCode and the caller reports it.
//
// Owns its tables. Not thread safe; one per decoder.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "container/lzx/bit_reader.h"

namespace tarvolin::lzx {

class HuffmanTable {
 public:
  static constexpr unsigned kMaxCodeLength = 16;
  static constexpr std::uint16_t kNoCode = 0xFFFF;

  // name: used in error texts ("main tree"); must be a string literal.
  HuffmanTable(const char* name, std::size_t max_symbols, unsigned table_bits);

  // Builds the code for lengths.size() symbols (<= max_symbols); 0 = absent.
  // Throws LzxError when a length exceeds 16 or the set is over-subscribed.
  void Build(std::span<const std::uint8_t> lengths);

  // Decodes one symbol; needs at least 16 bits available in `bits`.
  std::uint16_t Decode(BitReader& bits) const { return Decode(bits, table_.data(), table_bits_); }

  // The same with the lookup table and its width held by the caller: a hot
  // loop keeps them in locals, which stores through byte pointers elsewhere
  // in the loop cannot force it to reload. entries() is valid as long as the
  // table exists; Build() changes its contents, not its address.
  const std::uint16_t* entries() const { return table_.data(); }
  unsigned table_bits() const { return table_bits_; }
  std::uint16_t Decode(BitReader& bits, const std::uint16_t* entries, unsigned table_bits) const {
    const std::uint16_t e = entries[bits.Peek(table_bits)];
    // An escape's length is 0: skipping it unconditionally costs nothing.
    bits.Skip(entry_length(e));
    if (!is_escape(e)) [[likely]]
      return static_cast<std::uint16_t>(e >> kSymbolShift);
    return DecodeEscaped(bits);
  }
  // The symbol of a code longer than the table (or kNoCode), for a caller
  // that met an escape entry; needs at least 16 bits available.
  std::uint16_t DecodeEscaped(BitReader& bits) const {
    // The walk gets the bits by value, so the reader's state never has its
    // address taken and a hot loop can keep it in registers.
    const std::uint16_t long_entry = DecodeLong(bits.Peek(kMaxCodeLength));
    if (long_entry == 0) return kNoCode;
    bits.Skip(long_entry & kLengthMask);
    return static_cast<std::uint16_t>(long_entry >> kSymbolShift);
  }

  // Parts of a table entry, for a caller that looks one up itself:
  // entries()[Peek(table_bits)] is either a symbol and its code length, or
  // an escape (length 0): a longer code, or none, that DecodeEscaped()
  // resolves. Symbols (< 1023) shifted into place make every other entry
  // smaller than an escape.
  static constexpr std::uint16_t kEscape = 0xFFC0;
  static constexpr bool is_escape(std::uint16_t entry) { return entry >= kEscape; }
  static constexpr unsigned entry_length(std::uint16_t entry) { return entry & kLengthMask; }
  static constexpr unsigned entry_symbol(std::uint16_t entry) { return entry >> kSymbolShift; }

  const char* name() const { return name_; }

 private:
  // The length takes the low 6 bits although 5 would hold it: a shift by
  // an entry then needs no mask of its own (x86 shifts take the count's low
  // 6 bits), one instruction fewer between two lookups of a hot loop.
  static constexpr unsigned kSymbolShift = 6;
  static constexpr std::uint16_t kLengthMask = 0x3F;

  // Resolves a code longer than table_bits from the next 16 bits; returns
  // its entry (symbol << 6 | length), or 0 when the bits have no code.
  std::uint16_t DecodeLong(std::uint32_t window) const;

  const char* name_;
  unsigned table_bits_;
  std::size_t max_symbols_;
  // Entry: symbol << 6 | code length; kEscape = no code of <= table_bits bits.
  std::vector<std::uint16_t> table_;
  // For the long-code walk: per length, the first canonical code, the number
  // of codes and where their symbols start in sorted_.
  std::uint32_t first_code_[kMaxCodeLength + 1] = {};
  std::uint32_t count_[kMaxCodeLength + 1] = {};
  std::uint32_t first_index_[kMaxCodeLength + 1] = {};
  // Symbols ordered by (length, symbol), then the absent ones.
  std::vector<std::uint16_t> sorted_;
  // The lengths being built from, padded with absent symbols to whole lanes.
  static constexpr unsigned kLanes = 4;
  std::vector<std::uint8_t> padded_;
};

}  // namespace tarvolin::lzx
