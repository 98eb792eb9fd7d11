#include "container/lzx/lzx_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "common/byte_reader.h"
#include "container/lzx/bit_reader.h"
#include "container/lzx/e8_translation.h"
#include "container/lzx/huffman_table.h"
#include "container/lzx/position_slots.h"
#include "platform/page_prefault.h"

namespace tarvolin {

namespace {

using lzx::BitReader;
using lzx::HuffmanTable;

constexpr std::size_t kMaxMatch = 257;
// Lookup widths of the trees used per token. Compile-time constants, so the
// hot loop's peeks are shifts by an immediate and need no register.
constexpr unsigned kMainTableBits = 12;
constexpr unsigned kLengthTableBits = 10;
constexpr unsigned kPretreeTableBits = 8;
// Match copies move 16-byte chunks, at least two of them, and may write up
// to 30 bytes past the match; the buffer keeps this much room after the
// furthest possible match.
constexpr std::size_t kCopyChunk = 16;
constexpr std::size_t kCopySlack = 2 * kCopyChunk;
// Reset intervals are counted in frames; this keeps interval sizes far from
// overflow while allowing any value a real file could carry.
constexpr std::size_t kMaxResetIntervalFrames = std::size_t{1} << 32;

enum class BlockType : unsigned { kVerbatim = 1, kAligned = 2, kUncompressed = 3 };

std::string Str(std::uint64_t v) { return std::to_string(v); }

// A code length changed by a pretree symbol: the difference modulo 17
// (both are 0..16), without a division.
std::uint8_t LengthMinus(unsigned length, unsigned delta) {
  const unsigned v = length - delta;
  return static_cast<std::uint8_t>(v + (17 & (0u - (v >> 31))));
}

}  // namespace

struct LzxDecoder::State {
  State(unsigned window_bits, std::size_t reset_interval_frames);

  void Restart(std::span<const std::uint8_t> input, std::uint64_t absolute_frame);
  std::span<const std::uint8_t> DecodeFrame(std::size_t frame_len);
  std::size_t input_position() const;
  bool ends_with_pad_byte() const { return ends_with_pad_byte_; }
  bool zero_padded() const { return zero_padded_; }
  bool ends_inside_match() const { return ends_inside_match_; }
  std::optional<std::uint64_t> recent_uncompressed_block_frame() const {
    if (raw_block_frame_ == kNoFrame || headers_since_raw_ > 1) return std::nullopt;
    return raw_block_frame_;
  }
  bool e8_translation() const { return e8_on_; }
  bool TakeOutput(std::vector<std::uint8_t>& bytes);
  bool keeps_interval() const { return interval_bytes_ + kMaxMatch + kCopySlack <= window_bytes_; }
  std::span<const std::uint8_t> output() const { return {window_.data(), returned_}; }

 private:
  void ReadE8Header();
  void ReadBlockHeader();
  void ReadLengths(std::span<std::uint8_t> lengths, std::size_t from, std::size_t to,
                   const char* tree);
  void EnterByteMode();
  void MakeRoom();
  template <bool kAligned>
  void DecodeCompressed(std::size_t frame_end);
  void CopyUncompressed(std::size_t frame_end);
  std::uint64_t produced() const { return slid_ + out_pos_; }

  // Errors while reading bits: when the reader has run into the zero fill
  // past the input, the real cause is a cut-off stream, so say that. Only
  // that answer is passed in, not the reader: the hot loop's reader must
  // never have its address taken, or it would live in memory, not registers.
  [[noreturn]] static void Fail(bool cut, const std::string& what);
  [[noreturn]] void BadMatch(bool cut, std::uint32_t offset, std::size_t length, std::size_t out,
                             std::size_t block_end) const;

  // Configuration.
  const std::size_t window_size_;
  const std::size_t reset_interval_frames_;
  const std::uint64_t interval_bytes_;
  const std::size_t main_elements_;
  std::size_t window_bytes_ = 0;  // size of window_ while decoding

  // Input.
  std::span<const std::uint8_t> input_;
  std::vector<std::uint8_t> prepared_;  // input_ as the bit reader reads it
  BitReader bits_;
  bool byte_mode_ = false;   // inside an uncompressed block
  std::size_t raw_pos_ = 0;  // next raw byte while in byte mode

  // Progress since the reset point.
  bool ready_ = false;     // Reset() done and no error since
  bool finished_ = false;  // a short (last) frame was returned
  std::size_t frames_done_ = 0;
  std::size_t returned_ = 0;          // bytes of the frames returned since the reset point
  std::uint64_t absolute_frame_ = 0;  // number of the next frame
  bool e8_on_ = false;
  std::uint32_t e8_size_ = 0;

  // LZ state.
  std::uint32_t r0_ = 1, r1_ = 1, r2_ = 1;
  BlockType block_type_ = BlockType::kVerbatim;
  std::size_t block_remaining_ = 0;  // 0: the next block header is due
  bool block_odd_ = false;
  bool ends_with_pad_byte_ = false;  // the last frame ended with an odd uncompressed block
  bool zero_padded_ = true;          // the bits that realigned the last frame's end were 0
  bool ends_inside_match_ = false;   // the last frame's last match ran past its end
  // The frame in which the latest uncompressed block since the reset began,
  // and how many block headers were read after its own.
  static constexpr std::uint64_t kNoFrame = ~std::uint64_t{0};
  std::uint64_t raw_block_frame_ = kNoFrame;
  unsigned headers_since_raw_ = 0;
  std::array<std::uint8_t, lzx::kMaxMainElements> main_lengths_{};
  std::array<std::uint8_t, lzx::kLengthElements> length_lengths_{};
  HuffmanTable main_tree_{"main tree", lzx::kMaxMainElements, kMainTableBits};
  HuffmanTable length_tree_{"length tree", lzx::kLengthElements, kLengthTableBits};
  HuffmanTable aligned_tree_{"aligned offset tree", lzx::kAlignedElements, 7};
  HuffmanTable pretree_{"pretree", lzx::kPretreeElements, kPretreeTableBits};

  // Output. window_ holds the output since the reset point, linearly; when
  // a reset interval is longer than the buffer, the oldest bytes that no
  // match can reach any more are slid out (slid_ counts them).
  std::vector<std::uint8_t> window_;
  std::size_t out_pos_ = 0;
  std::size_t frame_start_ = 0;
  std::uint64_t slid_ = 0;
  std::vector<std::uint8_t> e8_copy_;
};

LzxDecoder::State::State(unsigned window_bits, std::size_t reset_interval_frames)
    : window_size_(std::size_t{1} << window_bits),
      reset_interval_frames_(reset_interval_frames),
      interval_bytes_(std::uint64_t{reset_interval_frames} * kFrameSize),
      main_elements_(lzx::kNumChars + 8 * lzx::PositionSlotCount(window_bits)) {
  // The whole interval when it is short (the usual case: no sliding ever);
  // otherwise two windows plus a frame, so sliding moves at most one byte
  // per byte decoded.
  const std::uint64_t span =
      std::min<std::uint64_t>(interval_bytes_, 2 * window_size_ + kFrameSize);
  window_bytes_ = static_cast<std::size_t>(span) + kMaxMatch + kCopySlack;
  ReservePrefaulted(window_, window_bytes_);
  window_.assign(window_bytes_, 0);
}

void LzxDecoder::State::Restart(std::span<const std::uint8_t> input, std::uint64_t absolute_frame) {
  input_ = input;
  BitReader::Prepare(input, prepared_);
  bits_ = BitReader(prepared_, input.size());
  byte_mode_ = false;
  raw_pos_ = 0;
  finished_ = false;
  frames_done_ = 0;
  returned_ = 0;
  // After TakeOutput() the window is memory handed in: make it whole again.
  if (window_.size() < window_bytes_) {
    ReservePrefaulted(window_, window_bytes_);
    window_.resize(window_bytes_);
  }
  absolute_frame_ = absolute_frame;
  e8_on_ = false;
  e8_size_ = 0;
  r0_ = r1_ = r2_ = 1;
  block_remaining_ = 0;
  ends_with_pad_byte_ = false;
  ends_inside_match_ = false;
  raw_block_frame_ = kNoFrame;
  headers_since_raw_ = 0;
  main_lengths_.fill(0);
  length_lengths_.fill(0);
  out_pos_ = 0;
  frame_start_ = 0;
  slid_ = 0;
  ready_ = true;
}

std::size_t LzxDecoder::State::input_position() const {
  return byte_mode_ ? raw_pos_ : static_cast<std::size_t>(bits_.bit_position() / 8);
}

std::span<const std::uint8_t> LzxDecoder::State::DecodeFrame(std::size_t frame_len) {
  if (!ready_)
    throw LzxError("no reset point to decode from (Reset() missing, or an earlier error)");
  if (frame_len == 0 || frame_len > kFrameSize)
    throw LzxError("frame length " + Str(frame_len) + " out of range");
  if (finished_ || frames_done_ == reset_interval_frames_)
    throw LzxError("no frame left before the next reset point");
  // Any error leaves the state half-updated: refuse to go on until Reset().
  ready_ = false;

  if (frames_done_ == 0) ReadE8Header();
  MakeRoom();
  const std::size_t frame_end = frame_start_ + frame_len;
  while (out_pos_ < frame_end) {
    if (block_remaining_ == 0) ReadBlockHeader();
    switch (block_type_) {
      case BlockType::kVerbatim:
        DecodeCompressed<false>(frame_end);
        break;
      case BlockType::kAligned:
        DecodeCompressed<true>(frame_end);
        break;
      case BlockType::kUncompressed:
        CopyUncompressed(frame_end);
        break;
    }
  }
  ends_with_pad_byte_ =
      block_remaining_ == 0 && block_type_ == BlockType::kUncompressed && block_odd_;
  ends_inside_match_ = out_pos_ > frame_end;
  zero_padded_ = true;
  if (!byte_mode_) {
    // Every frame's bits start on a 16-bit boundary. Raw bytes are never
    // misaligned, so inside an uncompressed block there is nothing to skip.
    bits_.Refill();
    const auto pad = static_cast<unsigned>(0 - bits_.bit_position()) & 15u;
    zero_padded_ = pad == 0 || bits_.Peek(pad) == 0;
    bits_.Align();
    if (bits_.overran()) Fail(true, "frame");
  }

  std::span<const std::uint8_t> frame(window_.data() + frame_start_, frame_len);
  if (e8_on_) {
    // Translate a copy: later matches refer to the untranslated bytes.
    e8_copy_.assign(frame.begin(), frame.end());
    lzx::UndoE8Translation(e8_copy_, absolute_frame_ * kFrameSize, e8_size_);
    frame = e8_copy_;
  }
  frame_start_ += kFrameSize;
  returned_ += frame_len;
  ++frames_done_;
  ++absolute_frame_;
  if (frame_len < kFrameSize) finished_ = true;
  ready_ = true;
  return frame;
}

void LzxDecoder::State::ReadE8Header() {
  bits_.Refill();
  e8_on_ = bits_.Read(1) != 0;
  if (e8_on_) {
    std::uint32_t high = bits_.Read(16);
    e8_size_ = high << 16 | bits_.Read(16);
  }
}

void LzxDecoder::State::ReadBlockHeader() {
  bits_.Refill();
  const unsigned type = bits_.Read(3);
  std::uint32_t size = bits_.Read(16) << 8;
  size |= bits_.Read(8);
  if (type < 1 || type > 3) Fail(bits_.overran(), "block header: invalid block type " + Str(type));
  if (size == 0) Fail(bits_.overran(), "block header: block size 0");
  const std::uint64_t left = interval_bytes_ - produced();
  if (size > left)
    Fail(bits_.overran(), "block header: block of " + Str(size) +
                              " bytes runs past the reset point (" + Str(left) + " bytes left)");
  block_type_ = static_cast<BlockType>(type);
  block_remaining_ = size;
  block_odd_ = (size & 1) != 0;
  if (block_type_ == BlockType::kUncompressed) {
    raw_block_frame_ = absolute_frame_;
    headers_since_raw_ = 0;
  } else if (raw_block_frame_ != kNoFrame) {
    ++headers_since_raw_;
  }

  if (block_type_ == BlockType::kUncompressed) {
    EnterByteMode();
    return;
  }
  std::array<std::uint8_t, lzx::kAlignedElements> aligned{};
  if (block_type_ == BlockType::kAligned) {
    bits_.Refill();
    for (auto& len : aligned) len = static_cast<std::uint8_t>(bits_.Read(3));
  }
  ReadLengths(main_lengths_, 0, lzx::kNumChars, "main tree");
  ReadLengths(main_lengths_, lzx::kNumChars, main_elements_, "main tree");
  ReadLengths(length_lengths_, 0, lzx::kLengthElements, "length tree");
  // Lengths made up from the zero fill past a cut could form any tree;
  // report the cut, not the tree.
  if (bits_.overran()) Fail(true, "block header");
  if (block_type_ == BlockType::kAligned) aligned_tree_.Build(aligned);
  main_tree_.Build(std::span(main_lengths_).first(main_elements_));
  length_tree_.Build(length_lengths_);
}

// Code lengths are sent as changes to the previous block's lengths, coded
// with a small tree of their own (the pretree); 17 and 18 are runs of zeros,
// 19 a short run of one changed value.
void LzxDecoder::State::ReadLengths(std::span<std::uint8_t> lengths, std::size_t from,
                                    std::size_t to, const char* tree) {
  std::array<std::uint8_t, lzx::kPretreeElements> pre{};
  for (std::size_t k = 0; k < pre.size(); ++k) {
    if (k % 10 == 0) bits_.Refill();  // 40 of the >= 56 bits
    pre[k] = static_cast<std::uint8_t>(bits_.Read(4));
  }
  if (bits_.overran()) Fail(true, std::string(tree) + " pretree");
  pretree_.Build(pre);
  const std::string name(tree);
  // A local reader and table, as in the main loop: kept in registers.
  BitReader bits = bits_;
  const std::uint16_t* const entries = pretree_.entries();
  std::uint8_t* const out = lengths.data();
  std::size_t i = from;
  while (i < to) {
    // Up to three codes of at most 16 bits per refill of >= 56 bits, while
    // they change one length each (most of them do).
    bits.Refill();
    std::uint16_t sym = pretree_.Decode(bits, entries, kPretreeTableBits);
    for (int more = 2; sym <= 16; --more) {
      out[i] = LengthMinus(out[i], sym);
      if (++i == to || more == 0) break;
      sym = pretree_.Decode(bits, entries, kPretreeTableBits);
    }
    if (sym <= 16) continue;
    if (sym == HuffmanTable::kNoCode)
      Fail(bits.overran(), name + ": pretree: bit pattern with no code");
    // A run takes at most 17 bits more (symbol 19: one bit and a code).
    bits.Refill();
    std::size_t run = 0;
    std::uint8_t value = 0;
    if (sym == 17) {
      run = 4 + bits.Read(4);
    } else if (sym == 18) {
      run = 20 + bits.Read(5);
    } else {
      run = 4 + bits.Read(1);
      std::uint16_t delta = pretree_.Decode(bits, entries, kPretreeTableBits);
      if (delta == HuffmanTable::kNoCode)
        Fail(bits.overran(), name + ": pretree: bit pattern with no code");
      if (delta > 16)
        Fail(bits.overran(), name + ": pretree symbol 19 followed by symbol " + Str(delta));
      value = LengthMinus(out[i], delta);
    }
    if (run > to - i)
      Fail(bits.overran(), name + ": run of " + Str(run) + " lengths passes the end of the tree");
    std::memset(out + i, value, run);
    i += run;
  }
  bits_ = bits;
}

// An uncompressed block: padding to the next 16-bit boundary (a whole word
// when already aligned), R0-R2 as three little-endian DWORDs, then the raw
// bytes. The bits already buffered past the padding are given back by
// continuing from the byte position instead.
void LzxDecoder::State::EnterByteMode() {
  bits_.Refill();
  const unsigned pad = static_cast<unsigned>(0 - bits_.bit_position()) & 15u;
  bits_.Skip(pad == 0 ? 16 : pad);
  if (bits_.overran()) Fail(true, "uncompressed block header");
  const std::size_t pos = static_cast<std::size_t>(bits_.bit_position() / 8);
  if (!RangeFits(pos, 12, input_.size()))
    throw LzxError("compressed data ends early (uncompressed block header)");
  ByteReader r(input_);
  r.Seek(pos);
  r0_ = r.U32();
  r1_ = r.U32();
  r2_ = r.U32();
  raw_pos_ = r.position();
  byte_mode_ = true;
}

void LzxDecoder::State::CopyUncompressed(std::size_t frame_end) {
  const std::size_t n = std::min(block_remaining_, frame_end - out_pos_);
  if (!RangeFits(raw_pos_, n, input_.size()))
    throw LzxError("compressed data ends early (uncompressed block)");
  auto raw = input_.subspan(raw_pos_, n);
  std::copy(raw.begin(), raw.end(), window_.begin() + static_cast<std::ptrdiff_t>(out_pos_));
  raw_pos_ += n;
  out_pos_ += n;
  block_remaining_ -= n;
  if (block_remaining_ == 0) {
    // An odd-sized block is followed by one pad byte. A stream that ends
    // right there may lack it; nothing could follow it anyway.
    if (block_odd_) ++raw_pos_;
    bits_.RestartAt(std::min(raw_pos_, input_.size()));
    byte_mode_ = false;
  }
}

void LzxDecoder::State::MakeRoom() {
  if (frame_start_ + kFrameSize + kMaxMatch + kCopySlack <= window_.size()) return;
  // Only reached when the interval is longer than the buffer, which then
  // holds more than two windows: keep one window before the frame (no match
  // reaches further back) and whatever of this frame a match already wrote.
  const std::size_t keep_from = frame_start_ - window_size_;
  std::memmove(window_.data(), window_.data() + keep_from, out_pos_ - keep_from);
  slid_ += keep_from;
  frame_start_ -= keep_from;
  out_pos_ -= keep_from;
}

template <bool kAligned>
void LzxDecoder::State::DecodeCompressed(std::size_t frame_end) {
  // Locals instead of members: writes through the byte pointer could alias
  // members, which would force reloads in the hot loop.
  BitReader bits = bits_;
  // The output as a pointer, not an index into the window: one register
  // fewer in a loop that has too few.
  std::uint8_t* const win = window_.data();
  std::uint8_t* out = win + out_pos_;
  std::uint8_t* const block_end = out + block_remaining_;
  std::uint8_t* const stop = win + std::min(out_pos_ + block_remaining_, frame_end);
  // produced() == reach + (out - win): what a match may reach back to.
  const std::uint64_t reach = slid_;
  const std::uint32_t max_offset = static_cast<std::uint32_t>(window_size_ - 3);
  std::uint32_t r0 = r0_, r1 = r1_, r2 = r2_;
  const auto& slots = lzx::kPositionSlots;
  const std::uint16_t* const main_entries = main_tree_.entries();
  const std::uint16_t* const length_entries = length_tree_.entries();

  // Main-tree entries below this are literals with a code of at most
  // kMainTableBits bits: one compare tells the common case.
  constexpr std::uint16_t kLiteralEntries = lzx::kNumChars << 6;
  static_assert(HuffmanTable::entry_symbol(kLiteralEntries) == lzx::kNumChars);
  auto next_entry = [&bits, main_entries] {
    const std::uint16_t e = main_entries[bits.Peek(kMainTableBits)];
    bits.Skip(HuffmanTable::entry_length(e));  // 0 for an escape
    return e;
  };

  while (out < stop) {
    // One refill per match or four literals: four main codes take at most
    // 48 of the >= 56 bits, one main code and a match's codes at most 44;
    // after two literals or more a match refills first. Footers that may
    // not fit in the rest refill below.
    bits.Refill();
    std::uint16_t e = next_entry();
    if (e < kLiteralEntries) {
      *out++ = static_cast<std::uint8_t>(HuffmanTable::entry_symbol(e));
      // Near the block's or frame's end, one symbol per round; elsewhere
      // three more literals fit without a check each.
      if (stop - out < 3) continue;
      e = next_entry();
      if (e < kLiteralEntries) {
        *out++ = static_cast<std::uint8_t>(HuffmanTable::entry_symbol(e));
        e = next_entry();
        if (e < kLiteralEntries) {
          *out++ = static_cast<std::uint8_t>(HuffmanTable::entry_symbol(e));
          e = next_entry();
          if (e < kLiteralEntries) {
            *out++ = static_cast<std::uint8_t>(HuffmanTable::entry_symbol(e));
            continue;
          }
        }
        bits.Refill();
      }
    }
    std::uint32_t sym =
        HuffmanTable::is_escape(e) ? main_tree_.DecodeEscaped(bits) : HuffmanTable::entry_symbol(e);
    if (sym < lzx::kNumChars) {
      // A literal whose code is longer than the table (rare).
      *out++ = static_cast<std::uint8_t>(sym);
      continue;
    }
    if (sym == HuffmanTable::kNoCode) [[unlikely]]
      Fail(bits.overran(), "main tree: bit pattern with no code");
    sym -= lzx::kNumChars;
    const std::uint32_t slot = sym >> 3;
    // A length header of 7 means a length-tree code follows, in about half
    // of all matches: a branch on it would be mispredicted often. So the
    // code is always looked up and consumed only when there is one; only
    // codes longer than the table (or none) need the branch.
    const std::uint32_t header = sym & 7;
    const bool has_extra = header == 7;
    const std::uint16_t entry = length_entries[bits.Peek(kLengthTableBits)];
    const unsigned entry_len = HuffmanTable::entry_length(entry);
    std::size_t length;
    if (has_extra & HuffmanTable::is_escape(entry)) [[unlikely]] {
      std::uint16_t extra = length_tree_.DecodeEscaped(bits);
      if (extra == HuffmanTable::kNoCode)
        Fail(bits.overran(), "length tree: bit pattern with no code");
      length = header + extra + 2;
    } else {
      const std::uint32_t mask = 0u - static_cast<std::uint32_t>(has_extra);
      bits.Skip(entry_len & mask);
      length = header + (HuffmanTable::entry_symbol(entry) & mask) + 2;
    }

    std::uint32_t offset;
    if (slot < 3) {
      // Repeated offsets: slot 1 and 2 move their offset to the front.
      if (slot == 0) {
        offset = r0;
      } else if (slot == 1) {
        offset = r1;
        r1 = r0;
        r0 = offset;
      } else {
        offset = r2;
        r2 = r0;
        r0 = offset;
      }
    } else {
      const unsigned footer = slots.footer_bits[slot];
      std::uint32_t formatted = slots.base[slot];
      // Footers of 17 bits (large windows), or up to 21 bits with an aligned
      // code, may not fit in what is left.
      if (kAligned || bits.count() < footer) bits.Refill();
      if (kAligned && footer >= 3) {
        formatted += bits.Read(footer - 3) << 3;
        std::uint16_t low = aligned_tree_.Decode(bits);
        if (low == HuffmanTable::kNoCode) [[unlikely]]
          Fail(bits.overran(), "aligned offset tree: bit pattern with no code");
        formatted += low;
      } else {
        formatted += bits.Read(footer);
      }
      offset = formatted - 2;
      r2 = r1;
      r1 = r0;
      r0 = offset;
    }

    // One check covers every way a match could leave the decoded data or
    // the block; past it, the copy below stays inside window_.
    const auto done = static_cast<std::size_t>(out - win);
    if (offset == 0 || offset > max_offset || offset > reach + done ||
        length > static_cast<std::size_t>(block_end - out)) [[unlikely]]
      BadMatch(bits.overran(), offset, length, done,
               done + static_cast<std::size_t>(block_end - out));
    std::uint8_t* dst = out;
    const std::uint8_t* src = dst - offset;
    if (offset >= kCopyChunk) {
      // Chunks never overlap their source. Most matches are at most 32
      // bytes long: two chunks unconditionally spare them a loop whose exit
      // would be hard to predict.
      std::memcpy(dst, src, kCopyChunk);
      std::memcpy(dst + kCopyChunk, src + kCopyChunk, kCopyChunk);
      for (std::size_t i = 2 * kCopyChunk; i < length; i += kCopyChunk)
        std::memcpy(dst + i, src + i, kCopyChunk);
    } else if (offset == 1) {
      std::memset(dst, src[0], length);
    } else {
      for (std::size_t i = 0; i < length; ++i) dst[i] = src[i];
    }
    out += length;
  }

  bits_ = bits;
  out_pos_ = static_cast<std::size_t>(out - win);
  block_remaining_ = static_cast<std::size_t>(block_end - out);
  r0_ = r0;
  r1_ = r1;
  r2_ = r2;
}

void LzxDecoder::State::Fail(bool cut, const std::string& what) {
  if (cut) throw LzxError("compressed data ends early (" + what + ")");
  throw LzxError(what);
}

void LzxDecoder::State::BadMatch(bool cut, std::uint32_t offset, std::size_t length,
                                 std::size_t out, std::size_t block_end) const {
  if (offset == 0) Fail(cut, "match offset 0");
  if (offset > window_size_ - 3) Fail(cut, "match offset " + Str(offset) + " exceeds the window");
  if (offset > slid_ + out)
    Fail(cut, "match offset " + Str(offset) + " reaches before the reset point");
  Fail(cut, "match of " + Str(length) + " bytes runs past the end of its block (" +
                Str(block_end - out) + " bytes left)");
}

LzxDecoder::LzxDecoder(unsigned window_bits, std::size_t reset_interval_frames) {
  if (window_bits < lzx::kMinWindowBits || window_bits > lzx::kMaxWindowBits)
    throw LzxError("window of 2^" + Str(window_bits) + " bytes not supported (2^15 to 2^21)");
  if (reset_interval_frames == 0 || reset_interval_frames > kMaxResetIntervalFrames)
    throw LzxError("reset interval of " + Str(reset_interval_frames) + " frames out of range");
  state_ = std::make_unique<State>(window_bits, reset_interval_frames);
}

LzxDecoder::~LzxDecoder() = default;

void LzxDecoder::Reset(std::span<const std::uint8_t> input, std::uint64_t absolute_frame) {
  state_->Restart(input, absolute_frame);
}

std::span<const std::uint8_t> LzxDecoder::DecodeFrame(std::size_t frame_len) {
  return state_->DecodeFrame(frame_len);
}

std::size_t LzxDecoder::input_position() const { return state_->input_position(); }

bool LzxDecoder::ends_with_pad_byte() const { return state_->ends_with_pad_byte(); }

bool LzxDecoder::zero_padded() const { return state_->zero_padded(); }

bool LzxDecoder::ends_inside_match() const { return state_->ends_inside_match(); }

std::optional<std::uint64_t> LzxDecoder::recent_uncompressed_block_frame() const {
  return state_->recent_uncompressed_block_frame();
}

bool LzxDecoder::e8_translation() const { return state_->e8_translation(); }

bool LzxDecoder::TakeOutput(std::vector<std::uint8_t>& bytes) { return state_->TakeOutput(bytes); }

bool LzxDecoder::keeps_interval() const { return state_->keeps_interval(); }

std::span<const std::uint8_t> LzxDecoder::output() const { return state_->output(); }

bool LzxDecoder::State::TakeOutput(std::vector<std::uint8_t>& bytes) {
  // The returned frames lie back to back from the window's start only when
  // nothing was slid out; translated frames were copies.
  if (!ready_ || e8_on_ || !keeps_interval()) return false;
  std::vector<std::uint8_t> memory = std::move(bytes);
  bytes = std::move(window_);
  bytes.resize(returned_);
  window_ = std::move(memory);
  ready_ = false;  // the window is gone: only Restart() may follow
  return true;
}

}  // namespace tarvolin
