/*
 * Encodes bytes as an LZX stream for tests, with switches that produce unusual or deliberately
 * damaged blocks. EncodeLzx can rewrite E8 call targets frame by frame, then splits the input into
 * reset intervals, runs a fresh greedy Matcher over each interval and cuts it into blocks for
 * LzxStreamBuilder. For each block the builder writes the E8 header at reset points, the block
 * header, the trees as pretree-coded deltas against the previous lengths, and the tokens. It
 * counts output bytes to record where each 32 KiB frame starts. LzxBitWriter packs bits most
 * significant first into 16-bit little-endian words; raw bytes go out unchanged after alignment.
 */
#include "support/lzx_writer.h"

#include <algorithm>
#include <array>
#include <queue>
#include <stdexcept>
#include <string>

namespace tarvolin::test {

namespace {

// Output frame size. Frame offsets and E8 translation work on multiples of it, and so do matches
// unless crossing is enabled.
constexpr std::size_t kFrame = 0x8000;
// Length tree symbols cover match lengths 9..257, as symbol = length - 9, beyond the 7 length
// codes carried in the main symbol.
constexpr std::size_t kLengthElements = 249;
// The shortest match taken from the hash chain (repeats may be 2 bytes) and the longest match any
// token may code.
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 257;

// Footer bits and base of each position slot, computed from the format's
// rule (kept apart from the decoder's copy on purpose).
struct Slots {
  std::array<unsigned, 51> footer{};
  // One more base than slots, so base[s + 1] exists for the last slot.
  std::array<std::uint32_t, 52> base{};
  // Slots 0-3 have no footer bits; after that each pair of slots adds one bit, up to 17, so slots
  // 4 and 5 have 1 and slots 6 and 7 have 2. base sums 2^footer, giving base[4] = 4, base[6] = 8
  // and base[30] = 32768.
  Slots() {
    for (std::size_t s = 0; s < 51; ++s) {
      footer[s] = s < 4 ? 0 : std::min<unsigned>(static_cast<unsigned>((s - 2) / 2), 17);
      base[s + 1] = base[s] + (1u << footer[s]);
    }
  }
};
const Slots kSlots;

// Huffman code lengths for the given frequencies, no longer than max_len.
// Halving the frequencies flattens the tree until it fits. A lone used
// symbol gets a partner so that the code is complete.
std::vector<std::uint8_t> CodeLengths(std::vector<std::uint32_t> freq, unsigned max_len) {
  std::vector<std::uint8_t> lengths(freq.size(), 0);
  std::vector<std::size_t> used;
  for (std::size_t i = 0; i < freq.size(); ++i)
    if (freq[i] != 0) used.push_back(i);
  // With no used symbol every length stays 0, which is an empty tree.
  if (used.empty()) return lengths;
  // A lone symbol 5 gets length 1 with symbol 0 as its partner; a lone symbol 0 pairs with symbol
  // 1.
  if (used.size() == 1) {
    lengths[used[0]] = 1;
    lengths[used[0] == 0 ? 1 : 0] = 1;
    return lengths;
  }
  for (;;) {
    // Nodes: leaves 0..n-1, inner nodes after; parent links give depths.
    const std::size_t n = used.size();
    // n leaves and n - 1 inner nodes fit in 2n slots, and the last node made is the root.
    std::vector<std::size_t> parent(2 * n, 0);
    using Item = std::pair<std::uint64_t, std::size_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    // On equal frequencies the lower node number pops first, so the result is deterministic.
    for (std::size_t i = 0; i < n; ++i) queue.push({freq[used[i]], i});
    std::size_t next = n;
    while (queue.size() > 1) {
      auto a = queue.top();
      queue.pop();
      auto b = queue.top();
      queue.pop();
      parent[a.second] = parent[b.second] = next;
      queue.push({a.first + b.first, next++});
    }
    const std::size_t root = next - 1;
    unsigned longest = 0;
    for (std::size_t i = 0; i < n; ++i) {
      unsigned depth = 0;
      // A leaf's code length is the number of parent steps up to the root.
      for (std::size_t node = i; node != root; node = parent[node]) ++depth;
      lengths[used[i]] = static_cast<std::uint8_t>(depth);
      longest = std::max(longest, depth);
    }
    if (longest <= max_len) return lengths;
    // If the tree is too deep, every used frequency is halved (keeping at least 1) and the tree is
    // rebuilt. Narrower spreads give flatter trees.
    for (std::size_t i : used) freq[i] = std::max<std::uint32_t>(1, freq[i] / 2);
  }
}

// Canonical codes from lengths: shorter codes first, by symbol within a length.
std::vector<std::uint32_t> CanonicalCodes(const std::vector<std::uint8_t>& lengths) {
  std::array<std::uint32_t, 18> count{};
  for (auto len : lengths) ++count[len];
  count[0] = 0;
  std::array<std::uint32_t, 18> next{};
  std::uint32_t code = 0;
  // Lengths {2, 1, 3, 3} give first codes 0, 2 and 6 for lengths 1, 2 and 3. Symbol 1 then gets 0,
  // symbol 0 gets 10, and symbols 2 and 3 get 110 and 111.
  for (unsigned len = 1; len <= 17; ++len) {
    code = (code + count[len - 1]) << 1;
    next[len] = code;
  }
  std::vector<std::uint32_t> codes(lengths.size(), 0);
  for (std::size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
  return codes;
}

// What one token puts into the stream.
struct Coded {
  std::size_t main_symbol;
  int length_symbol;     // -1: none
  unsigned footer_bits;  // 0 for literals and repeats
  std::uint32_t footer;  // formatted offset - slot base
};

// Literals are main symbols 0-255. A match uses main symbol 256 + slot * 8 + min(length - 2, 7),
// and lengths of 9 or more add length symbol length - 9. Repeats use slots 0-2, the index of
// R0-R2. Other offsets are stored as offset + 2 in the highest slot whose base does not exceed
// that. Offset 10 with length 20 gives formatted 12, slot 7 (base 12, 2 footer bits, footer 0),
// main symbol 319 and length symbol 11.
Coded CodeToken(const LzxToken& t, std::size_t slots) {
  if (t.kind == LzxToken::Kind::kLiteral) return {t.literal, -1, 0, 0};
  // Length 2 is accepted here, although the matcher only finds new matches of 3 or more.
  if (t.length < 2 || t.length > kMaxMatch)
    throw std::invalid_argument("match length out of range");
  const std::uint32_t lh = t.length - 2;
  const int length_symbol = lh >= 7 ? static_cast<int>(lh - 7) : -1;
  std::size_t slot;
  std::uint32_t footer = 0;
  if (t.kind == LzxToken::Kind::kRepeat) {
    if (t.offset > 2)
      throw std::invalid_argument("repeat token names R" + std::to_string(t.offset));
    slot = t.offset;
  } else {
    const std::uint32_t formatted = t.offset + 2;
    // The search starts at slot 3 because slots 0-2 are taken by the repeats.
    slot = 3;
    while (slot + 1 < slots && kSlots.base[slot + 1] <= formatted) ++slot;
    footer = formatted - kSlots.base[slot];
  }
  return {256 + slot * 8 + std::min<std::uint32_t>(lh, 7), length_symbol,
          slot >= 3 ? kSlots.footer[slot] : 0, footer};
}

void WriteCode(LzxBitWriter& w, const std::vector<std::uint8_t>& lengths,
               const std::vector<std::uint32_t>& codes, std::size_t symbol, const char* tree) {
  // Throws for a symbol without a code, which caller-supplied lengths can cause.
  if (symbol >= lengths.size() || lengths[symbol] == 0)
    throw std::invalid_argument(std::string("symbol ") + std::to_string(symbol) +
                                " has no code in the " + tree);
  w.bits(codes[symbol], lengths[symbol]);
}

// The encoder's side of E8: turns relative CALL targets into the absolute
// form that the decoder translates back (the inverse of its rule).
void ApplyE8(std::span<std::uint8_t> frame, std::uint64_t frame_pos, std::uint32_t size) {
  // Positions from 0x40000000 on and frames of 10 bytes or less stay unchanged. The scan also
  // stops 10 bytes before the frame's end.
  if (frame_pos >= 0x40000000u || frame.size() <= 10) return;
  const std::int64_t t = size;
  for (std::size_t i = 0; i + 10 < frame.size();) {
    if (frame[i] != 0xE8) {
      ++i;
      continue;
    }
    const std::int64_t pos = static_cast<std::int64_t>(frame_pos + i);
    const std::int32_t x =
        static_cast<std::int32_t>(frame[i + 1] | frame[i + 2] << 8 | frame[i + 3] << 16 |
                                  static_cast<std::uint32_t>(frame[i + 4]) << 24);
    std::int64_t v = x;
    // With size 12000000 at position 100, x = 50 becomes 150 and x = 11999950, which lies in [size
    // - pos, size), becomes -50. Other values stay as they are.
    if (x >= -pos && x < t - pos)
      v = x + pos;
    else if (x >= t - pos && x < t)
      v = x - t;
    const auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) frame[i + 1 + k] = static_cast<std::uint8_t>(u >> (8 * k));
    // The four operand bytes are skipped whether or not they changed.
    i += 5;
  }
}

}  // namespace

// The smallest slot count whose base reaches the window size: 30 for 15 bits, 32 for 16 and 50 for
// 21.
std::size_t LzxPositionSlots(unsigned window_bits) {
  std::size_t n = 0;
  while (kSlots.base[n] < (std::uint32_t{1} << window_bits)) ++n;
  return n;
}

// ---- LzxBitWriter ----

void LzxBitWriter::bits(std::uint32_t value, unsigned count) {
  // Bits go most significant first, and every 16 bits leave as a little-endian word. bits(0b101,
  // 3) followed by 13 zero bits yields 0x00 0xA0.
  for (unsigned i = count; i-- > 0;) {
    pending_ = (pending_ << 1) | ((value >> i) & 1u);
    if (++pending_count_ == 16) {
      bytes_.push_back(static_cast<std::uint8_t>(pending_));
      bytes_.push_back(static_cast<std::uint8_t>(pending_ >> 8));
      pending_ = 0;
      pending_count_ = 0;
    }
  }
}

void LzxBitWriter::align() {
  // Pads with zero bits to a word boundary, and adds nothing when already aligned.
  if (pending_count_ != 0) bits(0, 16 - pending_count_);
}

void LzxBitWriter::raw_bytes(std::span<const std::uint8_t> data) {
  // Raw bytes follow the alignment as plain bytes, not as words.
  align();
  bytes_.insert(bytes_.end(), data.begin(), data.end());
}

void LzxBitWriter::raw_byte(std::uint8_t b) {
  align();
  bytes_.push_back(b);
}

std::vector<std::uint8_t> LzxBitWriter::finish() {
  // Pending bits are flushed as zeros before the bytes are returned.
  align();
  return bytes_;
}

// ---- LzxStreamBuilder ----

LzxStreamBuilder::LzxStreamBuilder(unsigned window_bits, std::size_t reset_interval_frames,
                                   std::optional<std::uint32_t> e8_translation_size)
    : window_bits_(window_bits),
      slots_(LzxPositionSlots(window_bits)),
      reset_interval_bytes_(reset_interval_frames * kFrame),
      e8_(e8_translation_size),
      frame_offsets_{0},
      prev_main_(256 + 8 * slots_, 0),
      prev_length_(kLengthElements, 0) {
  if (window_bits < 15 || window_bits > 21) throw std::invalid_argument("window bits out of range");
  if (reset_interval_frames == 0) throw std::invalid_argument("reset interval 0");
}

void LzxStreamBuilder::write_e8_header_if_due() {
  // Only checked at block starts, so a reset point takes effect only when a block begins exactly
  // on it, as EncodeLzx arranges. Position 0 counts as a reset point.
  if (out_pos_ % reset_interval_bytes_ != 0) return;
  // A reset point: the decoder reads the E8 header here and starts the code
  // lengths from zero again.
  writer_.bits(e8_ ? 1 : 0, 1);
  if (e8_) {
    writer_.bits(*e8_ >> 16, 16);
    writer_.bits(*e8_ & 0xFFFF, 16);
  }
  // Clearing the previous lengths makes the next trees code their deltas from zero.
  std::fill(prev_main_.begin(), prev_main_.end(), 0);
  std::fill(prev_length_.begin(), prev_length_.end(), 0);
}

// After output that reached a frame end: realign (bit mode only; raw bytes
// are never misaligned) and note where the next frame's bits begin.
void LzxStreamBuilder::after_output(std::size_t before) {
  // A 10-byte token at output 32760 ends at 32770, in the next frame, so the writer aligns and
  // records the byte position.
  if (out_pos_ / kFrame == before / kFrame) return;
  writer_.align();
  frame_offsets_.push_back(writer_.byte_position());
}

// A block is 3 type bits, then the 24-bit output size as 16 high bits and 8 low bits, then either
// raw data or trees and tokens. type_bits and declared_size change what is written there without
// changing what follows.
void LzxStreamBuilder::add_block(const LzxBlock& block) {
  write_e8_header_if_due();
  std::size_t size = 0;
  if (block.type == LzxBlockType::kUncompressed) {
    size = block.raw.size();
  } else {
    // The size is the sum of what the tokens expand to.
    for (const auto& t : block.tokens) size += t.output_size();
  }
  const std::uint32_t declared = block.declared_size.value_or(static_cast<std::uint32_t>(size));
  writer_.bits(block.type_bits.value_or(static_cast<unsigned>(block.type)), 3);
  writer_.bits(declared >> 8, 16);
  writer_.bits(declared & 0xFF, 8);

  if (block.type == LzxBlockType::kUncompressed) {
    // 1..16 bits of padding: a whole word when already aligned.
    if (writer_.aligned()) writer_.bits(0, 16);
    writer_.align();
    // R0, R1 and R2 go out as 4-byte little-endian values, then the data.
    for (std::uint32_t r : block.r)
      for (int k = 0; k < 4; ++k) writer_.raw_byte(static_cast<std::uint8_t>(r >> (8 * k)));
    for (std::size_t i = 0; i < block.raw.size(); ++i) {
      writer_.raw_byte(block.raw[i]);
      ++out_pos_;
      // A frame that ends with the block begins after the pad byte.
      if (out_pos_ % kFrame == 0 && i + 1 < block.raw.size())
        frame_offsets_.push_back(writer_.byte_position());
    }
    // Odd-sized data gets one zero pad byte unless omit_pad_byte is set.
    if (block.raw.size() % 2 != 0 && !block.omit_pad_byte) writer_.raw_byte(0);
    // A frame ending exactly at the block's end is recorded after the pad byte, so the next frame
    // begins at the next block header.
    if (!block.raw.empty() && out_pos_ % kFrame == 0)
      frame_offsets_.push_back(writer_.byte_position());
    return;
  }

  const std::size_t main_n = 256 + 8 * slots_;
  // Frequencies come from the block's own tokens. The aligned tree counts only footers of 3 or
  // more bits, by their low 3 bits.
  std::vector<std::uint32_t> main_freq(main_n, 0), length_freq(kLengthElements, 0),
      aligned_freq(8, 0);
  const bool aligned_block = block.type == LzxBlockType::kAligned;
  for (const auto& t : block.tokens) {
    Coded c = CodeToken(t, slots_);
    ++main_freq.at(c.main_symbol);
    if (c.length_symbol >= 0) ++length_freq[static_cast<std::size_t>(c.length_symbol)];
    if (aligned_block && c.footer_bits >= 3) ++aligned_freq[c.footer & 7];
  }
  // Caller-supplied lengths replace the computed ones, which lets tests write trees that do not
  // match the tokens.
  const auto main_lengths = block.main_lengths.value_or(CodeLengths(main_freq, 16));
  const auto length_lengths = block.length_lengths.value_or(CodeLengths(length_freq, 16));
  const auto aligned_lengths = block.aligned_lengths.value_or(CodeLengths(aligned_freq, 7));
  // Override arrays are size-checked too. The main tree has 256 + 8 × slots entries, which is 512
  // for a 16-bit window.
  if (main_lengths.size() != main_n || length_lengths.size() != kLengthElements ||
      aligned_lengths.size() != 8)
    throw std::invalid_argument("code length arrays of the wrong size");

  // The write order is: the aligned tree (8 × 3 bits) for aligned blocks, then the main tree in
  // two parts (literals, then match symbols) with a pretree each, then the length tree.
  if (aligned_block)
    for (auto len : aligned_lengths) writer_.bits(len, 3);
  write_lengths(main_lengths, 0, 256, prev_main_, block.use_run_codes);
  write_lengths(main_lengths, 256, main_n, prev_main_, block.use_run_codes);
  write_lengths(length_lengths, 0, kLengthElements, prev_length_, block.use_run_codes);
  write_tokens(block, main_lengths, length_lengths, aligned_lengths);
}

// Sends lengths[from, to) as changes to `previous` through a pretree; with
// run codes, zero runs use 17/18 and runs of one value use 19.
void LzxStreamBuilder::write_lengths(const std::vector<std::uint8_t>& lengths, std::size_t from,
                                     std::size_t to, std::vector<std::uint8_t>& previous,
                                     bool use_run_codes) {
  struct Op {
    unsigned symbol;
    std::uint32_t extra;
    unsigned extra_bits;
    int second;  // for 19: the delta symbol after the extra bit
  };
  // The delta symbol is (previous - target) mod 17: previous 0 and target 5 give 12, and an
  // unchanged length gives 0.
  auto delta = [&](std::size_t i, std::uint8_t target) {
    return static_cast<unsigned>((previous[i] + 17 - target) % 17);
  };
  std::vector<Op> ops;
  for (std::size_t i = from; i < to;) {
    const std::uint8_t target = lengths[i];
    std::size_t same = 1;
    while (i + same < to && lengths[i + same] == target) ++same;
    // Zero runs of 20-51 use symbol 18 with 5 extra bits (run - 20). A run of 60 zeros becomes 18
    // with 31, then 17 with 5 for the remaining 9.
    if (use_run_codes && target == 0 && same >= 20) {
      std::size_t k = std::min<std::size_t>(same, 51);
      ops.push_back({18, static_cast<std::uint32_t>(k - 20), 5, -1});
      i += k;
    } else if (use_run_codes && target == 0 && same >= 4) {
      std::size_t k = std::min<std::size_t>(same, 19);
      ops.push_back({17, static_cast<std::uint32_t>(k - 4), 4, -1});
      i += k;
    } else if (use_run_codes && same >= 4) {
      std::size_t k = std::min<std::size_t>(same, 5);
      ops.push_back({19, static_cast<std::uint32_t>(k - 4), 1, static_cast<int>(delta(i, target))});
      i += k;
    } else {
      ops.push_back({delta(i, target), 0, 0, -1});
      ++i;
    }
  }
  // The pretree is built from the ops actually emitted, including the delta that follows each 19.
  std::vector<std::uint32_t> freq(20, 0);
  for (const auto& op : ops) {
    ++freq[op.symbol];
    if (op.second >= 0) ++freq[static_cast<std::size_t>(op.second)];
  }
  // All 20 pretree lengths are sent as 4-bit values, so they are capped at 15.
  const auto pre_lengths = CodeLengths(freq, 15);
  const auto pre_codes = CanonicalCodes(pre_lengths);
  for (auto len : pre_lengths) writer_.bits(len, 4);
  for (const auto& op : ops) {
    WriteCode(writer_, pre_lengths, pre_codes, op.symbol, "pretree");
    writer_.bits(op.extra, op.extra_bits);
    if (op.second >= 0)
      WriteCode(writer_, pre_lengths, pre_codes, static_cast<std::size_t>(op.second), "pretree");
  }
  // previous now holds the lengths just sent, as the base for the next block's deltas.
  std::copy(lengths.begin() + static_cast<std::ptrdiff_t>(from),
            lengths.begin() + static_cast<std::ptrdiff_t>(to),
            previous.begin() + static_cast<std::ptrdiff_t>(from));
}

void LzxStreamBuilder::write_tokens(const LzxBlock& block,
                                    const std::vector<std::uint8_t>& main_lengths,
                                    const std::vector<std::uint8_t>& length_lengths,
                                    const std::vector<std::uint8_t>& aligned_lengths) {
  const auto main_codes = CanonicalCodes(main_lengths);
  const auto length_codes = CanonicalCodes(length_lengths);
  const auto aligned_codes = CanonicalCodes(aligned_lengths);
  const bool aligned_block = block.type == LzxBlockType::kAligned;
  // Each token writes its main code, an optional length code and its footer, then advances the
  // output count.
  for (const auto& t : block.tokens) {
    Coded c = CodeToken(t, slots_);
    WriteCode(writer_, main_lengths, main_codes, c.main_symbol, "main tree");
    if (c.length_symbol >= 0)
      WriteCode(writer_, length_lengths, length_codes, static_cast<std::size_t>(c.length_symbol),
                "length tree");
    // Aligned blocks send footers of 3 or more bits as the high bits verbatim, then the low 3 bits
    // through the aligned tree. Footer 13 with 5 bits is sent as 0b01 followed by aligned symbol
    // 5.
    if (aligned_block && c.footer_bits >= 3) {
      writer_.bits(c.footer >> 3, c.footer_bits - 3);
      WriteCode(writer_, aligned_lengths, aligned_codes, c.footer & 7, "aligned offset tree");
    } else {
      writer_.bits(c.footer, c.footer_bits);
    }
    // out_pos_ counts decoded bytes, which decide where frames end.
    const std::size_t before = out_pos_;
    out_pos_ += t.output_size();
    after_output(before);
  }
}

LzxStream LzxStreamBuilder::finish() {
  LzxStream s;
  s.bytes = writer_.finish();
  s.frame_offsets = frame_offsets_;
  // One offset per frame, with 0 for frame 0 from construction. The entry recorded when the last
  // frame ends exactly at the end is dropped, so 65536 bytes keep the offsets of frames 0 and 1.
  s.frame_offsets.resize((out_pos_ + kFrame - 1) / kFrame);
  return s;
}

// ---- EncodeLzx ----

namespace {

// Greedy matcher over one reset interval: repeated offsets first, then a
// hash chain of earlier positions. Matches never cross the block end, and
// frame ends only when asked to.
class Matcher {
 public:
  // Offsets stay within window_size - 3. head_ holds the newest position for each 16-bit hash, and
  // prev_ links each position to the previous one with the same hash. Positions index the
  // interval, so matches never reach into an earlier interval.
  Matcher(std::span<const std::uint8_t> interval, std::size_t window_size, bool cross_frames)
      : data_(interval),
        max_offset_(window_size - 3),
        cross_frames_(cross_frames),
        head_(1u << 16, kNone),
        prev_(interval.size(), kNone) {}

  std::vector<LzxToken> tokens(std::size_t begin, std::size_t end, std::uint32_t r[3]) {
    std::vector<LzxToken> out;
    std::size_t p = begin;
    while (p < end) {
      // Matches stop at the current frame's end unless crossing is allowed, and never exceed 257
      // bytes.
      const std::size_t stop = cross_frames_ ? end : std::min(end, (p / kFrame + 1) * kFrame);
      const std::size_t limit = std::min(stop - p, kMaxMatch);
      std::size_t best_len = 0;
      std::uint32_t best_offset = 0;
      int best_repeat = -1;
      // Repeat offsets come first: any of R0-R2 that matches at least 2 bytes. The longest wins,
      // and the earlier one on ties.
      for (int k = 0; k < 3; ++k) {
        std::size_t len = match_length(p, r[k], limit);
        if (len >= 2 && len > best_len) {
          best_len = len;
          best_repeat = k;
          best_offset = r[k];
        }
      }
      // The hash chain is tried only when the repeats gave under 5 bytes and three bytes remain
      // for the hash. Up to 32 candidates are checked, and a strictly longer match replaces the
      // best.
      if (best_len < kMinMatch + 2 && p + 2 < data_.size()) {
        for (std::size_t c = head_[hash(p)], tries = 0; c != kNone && tries < 32;
             c = prev_[c], ++tries) {
          const std::size_t len = match_length(p, static_cast<std::uint32_t>(p - c), limit);
          if (len >= kMinMatch && len > best_len) {
            best_len = len;
            best_offset = static_cast<std::uint32_t>(p - c);
            best_repeat = -1;
          }
        }
      }
      const std::size_t step = best_len >= 2 ? best_len : 1;
      if (best_len < 2) {
        out.push_back(LzxToken::Literal(data_[p]));
      } else if (best_repeat >= 0) {
        out.push_back(LzxToken::Repeat(static_cast<unsigned>(best_repeat),
                                       static_cast<std::uint32_t>(best_len)));
        // Using Rk swaps it into R0; k = 0 leaves the order as it was.
        std::swap(r[0], r[best_repeat]);
      } else {
        out.push_back(LzxToken::Match(static_cast<std::uint32_t>(best_len), best_offset));
        // A new offset pushes R0 and R1 down and drops R2.
        r[2] = r[1];
        r[1] = r[0];
        r[0] = best_offset;
      }
      // Every covered position enters the hash, so later matches can start inside this one.
      for (std::size_t i = 0; i < step; ++i) insert(p + i);
      p += step;
    }
    return out;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::size_t hash(std::size_t p) const {
    // Reads p + 2, so callers check that it lies inside the data first.
    return (data_[p] * 2654435761u ^ data_[p + 1] * 40503u ^ data_[p + 2] * 97u) & 0xFFFF;
  }
  void insert(std::size_t p) {
    if (p + 2 >= data_.size()) return;
    std::size_t h = hash(p);
    prev_[p] = head_[h];
    head_[h] = p;
  }
  std::size_t match_length(std::size_t p, std::uint32_t offset, std::size_t limit) const {
    // An offset beyond p would read before the interval. Overlapping copies (offset < length) are
    // allowed, so a run of one byte matches with offset 1.
    if (offset == 0 || offset > p || offset > max_offset_) return 0;
    std::size_t n = 0;
    while (n < limit && data_[p + n] == data_[p + n - offset]) ++n;
    return n;
  }

  std::span<const std::uint8_t> data_;
  std::size_t max_offset_;
  bool cross_frames_;
  std::vector<std::size_t> head_;
  std::vector<std::size_t> prev_;
};

}  // namespace

LzxStream EncodeLzx(std::span<const std::uint8_t> data, const LzxWriterOptions& options) {
  if (options.window_bits < 15 || options.window_bits > 21)
    throw std::invalid_argument("window bits out of range");
  if (options.reset_interval_frames == 0) throw std::invalid_argument("reset interval 0");

  // Works on a copy, so E8 translation and padding leave the caller's data untouched.
  std::vector<std::uint8_t> input(data.begin(), data.end());
  if (options.e8_translation_size) {
    // Each frame is translated with its absolute position in the input.
    for (std::size_t f = 0; f < input.size(); f += kFrame) {
      const std::size_t len = std::min(kFrame, input.size() - f);
      ApplyE8(std::span(input).subspan(f, len), f, *options.e8_translation_size);
    }
  }
  // pad_last_frame fills the last frame with zeros to a full 0x8000 bytes.
  if (options.pad_last_frame) input.resize((input.size() + kFrame - 1) / kFrame * kFrame, 0);

  LzxStreamBuilder builder(options.window_bits, options.reset_interval_frames,
                           options.e8_translation_size);
  const std::size_t interval = options.reset_interval_frames * kFrame;
  std::size_t block_index = 0;
  for (std::size_t start = 0; start < input.size(); start += interval) {
    const std::size_t end = std::min(input.size(), start + interval);
    auto span = std::span<const std::uint8_t>(input).subspan(start, end - start);
    // A fresh matcher and R0-R2 of 1 for every interval, so no match or repeat reaches back past a
    // reset point.
    Matcher matcher(span, std::size_t{1} << options.window_bits, options.matches_cross_frames);
    std::uint32_t r[3] = {1, 1, 1};
    // block_size 0 makes one block per interval. Blocks never span two intervals, so each reset
    // point begins a block.
    const std::size_t block_size = options.block_size ? options.block_size : interval;
    for (std::size_t b = 0; b < span.size(); b += block_size) {
      const std::size_t b_end = std::min(span.size(), b + block_size);
      LzxBlock block;
      // Without a fixed type, block_index counts across all intervals and the type cycles through
      // the values 1, 2, 3.
      block.type = options.block_type.value_or(static_cast<LzxBlockType>(1 + block_index % 3));
      ++block_index;
      if (block.type == LzxBlockType::kUncompressed) {
        // Only the last block of an interval may lose its pad byte.
        block.omit_pad_byte = options.omit_pad_at_reset && b_end == span.size();
        block.raw.assign(span.begin() + static_cast<std::ptrdiff_t>(b),
                         span.begin() + static_cast<std::ptrdiff_t>(b_end));
        std::copy(r, r + 3, block.r);
        // The matcher's history still has to see these bytes.
        matcher.tokens(b, b_end, r);
        std::copy(block.r, block.r + 3, r);
      } else if (options.find_matches) {
        block.tokens = matcher.tokens(b, b_end, r);
      } else {
        // With find_matches off, every byte becomes a literal.
        for (std::size_t i = b; i < b_end; ++i) block.tokens.push_back(LzxToken::Literal(span[i]));
      }
      builder.add_block(block);
    }
  }
  return builder.finish();
}

}  // namespace tarvolin::test
