#include "container/lzx/huffman_table.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tarvolin::lzx {

HuffmanTable::HuffmanTable(const char* name, std::size_t max_symbols, unsigned table_bits)
    : name_(name),
      table_bits_(table_bits),
      max_symbols_(max_symbols),
      table_(std::size_t{1} << table_bits, kEscape),
      sorted_(2 * max_symbols + kLanes, 0),
      padded_(max_symbols + kLanes, 0) {}

void HuffmanTable::Build(std::span<const std::uint8_t> lengths) {
  if (lengths.size() > max_symbols_) throw LzxError(std::string(name_) + ": too many symbols");
  // The symbols are counted and sorted in kLanes consecutive stretches, each
  // with counters of its own. With one set of counters, a run of symbols of
  // one length (runs of absent symbols are long) chains every increment
  // through the same memory cell; four lanes run four chains side by side.
  // The lanes are consecutive stretches, so within a length the symbols stay
  // in order. Padding symbols past the end are absent.
  const std::size_t lane_size = (lengths.size() + kLanes - 1) / kLanes;
  std::copy(lengths.begin(), lengths.end(), padded_.begin());
  std::fill(padded_.begin() + static_cast<std::ptrdiff_t>(lengths.size()),
            padded_.begin() + static_cast<std::ptrdiff_t>(lane_size * kLanes), std::uint8_t{0});
  std::uint8_t longest = 0;
  for (std::size_t sym = 0; sym < lengths.size(); ++sym) longest = std::max(longest, padded_[sym]);
  if (longest > kMaxCodeLength)
    throw LzxError(std::string(name_) + ": code length " + std::to_string(longest) + " exceeds 16");
  std::uint32_t lane_count[kLanes][kMaxCodeLength + 1] = {};
  for (std::size_t i = 0; i < lane_size; ++i)
    for (unsigned lane = 0; lane < kLanes; ++lane)
      ++lane_count[lane][padded_[lane * lane_size + i]];
  for (unsigned len = 0; len <= kMaxCodeLength; ++len) {
    count_[len] = 0;
    for (unsigned lane = 0; lane < kLanes; ++lane) count_[len] += lane_count[lane][len];
  }
  count_[0] = 0;

  // Kraft sum in units of 2^-16: more than 2^16 means some bit pattern would
  // need two codes.
  std::uint64_t kraft = 0;
  for (unsigned len = 1; len <= kMaxCodeLength; ++len)
    kraft += std::uint64_t{count_[len]} << (kMaxCodeLength - len);
  if (kraft > (std::uint64_t{1} << kMaxCodeLength))
    throw LzxError(std::string(name_) + ": over-subscribed code lengths");

  // Canonical assignment: shorter codes first, within a length by symbol.
  std::uint32_t code = 0;
  std::uint32_t index = 0;
  for (unsigned len = 1; len <= kMaxCodeLength; ++len) {
    code = (code + count_[len - 1]) << 1;  // count_[0] is 0: the first code is 0
    first_code_[len] = code;
    first_index_[len] = index;
    index += count_[len];
  }
  // Where each lane's next symbol of a length goes. Absent symbols go to the
  // second half of sorted_, each lane to a stretch of its own, where nothing
  // reads them: the loop has no branch to mispredict on lengths that change
  // at random.
  std::uint32_t lane_next[kLanes][kMaxCodeLength + 1];
  for (unsigned len = 1; len <= kMaxCodeLength; ++len) {
    std::uint32_t at = first_index_[len];
    for (unsigned lane = 0; lane < kLanes; ++lane) {
      lane_next[lane][len] = at;
      at += lane_count[lane][len];
    }
  }
  for (unsigned lane = 0; lane < kLanes; ++lane)
    lane_next[lane][0] = static_cast<std::uint32_t>(max_symbols_ + lane * lane_size);
  for (std::size_t i = 0; i < lane_size; ++i)
    for (unsigned lane = 0; lane < kLanes; ++lane) {
      const std::size_t sym = lane * lane_size + i;
      sorted_[lane_next[lane][padded_[sym]]++] = static_cast<std::uint16_t>(sym);
    }

  // The lookup table: every entry whose top bits are a short code gets that
  // code's symbol; a prefix of a long code, or of no code, an escape that
  // sends the decoder to the walk. A complete code leaves no entry out, so
  // only an incomplete one needs the table filled with escapes first.
  const bool complete = kraft == (std::uint64_t{1} << kMaxCodeLength);
  if (!complete) std::fill(table_.begin(), table_.end(), kEscape);
  std::uint16_t* const table = table_.data();
  const unsigned short_max = std::min(table_bits_, kMaxCodeLength);
  for (unsigned len = 1; len <= short_max; ++len) {
    const std::uint32_t n = count_[len];
    if (n == 0) continue;
    const std::uint16_t* symbol = sorted_.data() + first_index_[len];
    // The codes of one length are consecutive, and so are their runs.
    std::size_t from = std::size_t{first_code_[len]} << (table_bits_ - len);
    const unsigned run_bits = table_bits_ - len;
    if (run_bits >= 3) {
      // Runs of 8 or more entries, aligned to their length: 16 bytes per
      // store, runs of 32 or more 64 bytes per step (a short loop's
      // counting would cost more than its stores).
      const std::size_t run = std::size_t{1} << run_bits;
      for (std::uint32_t k = 0; k < n; ++k, from += run) {
        const std::uint64_t four =
            static_cast<std::uint16_t>(symbol[k] << kSymbolShift | len) * 0x0001000100010001ull;
        const std::uint64_t block[8] = {four, four, four, four, four, four, four, four};
        if (run_bits >= 5) {
          for (std::size_t i = from; i < from + run; i += 32) std::memcpy(table + i, block, 64);
        } else {
          std::memcpy(table + from, block, 16);
          if (run_bits == 4) std::memcpy(table + from + 8, block, 16);
        }
      }
    } else if (run_bits == 2) {
      for (std::uint32_t k = 0; k < n; ++k, from += 4) {
        const std::uint64_t four =
            static_cast<std::uint16_t>(symbol[k] << kSymbolShift | len) * 0x0001000100010001ull;
        std::memcpy(table + from, &four, sizeof four);
      }
    } else if (run_bits == 1) {
      for (std::uint32_t k = 0; k < n; ++k, from += 2) {
        const std::uint32_t two =
            static_cast<std::uint16_t>(symbol[k] << kSymbolShift | len) * 0x00010001u;
        std::memcpy(table + from, &two, sizeof two);
      }
    } else {
      for (std::uint32_t k = 0; k < n; ++k)
        table[from++] = static_cast<std::uint16_t>(symbol[k] << kSymbolShift | len);
    }
  }
  for (unsigned len = short_max + 1; len <= kMaxCodeLength; ++len) {
    for (std::uint32_t k = 0; k < count_[len]; ++k)
      table[(first_code_[len] + k) >> (len - table_bits_)] = kEscape;
  }
}

std::uint16_t HuffmanTable::DecodeLong(std::uint32_t window) const {
  for (unsigned len = table_bits_ + 1; len <= kMaxCodeLength; ++len) {
    std::uint32_t c = window >> (kMaxCodeLength - len);
    if (c - first_code_[len] < count_[len])
      return static_cast<std::uint16_t>(
          sorted_[first_index_[len] + (c - first_code_[len])] << kSymbolShift | len);
  }
  return 0;
}

}  // namespace tarvolin::lzx
