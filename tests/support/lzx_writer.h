#pragma once
// The tests' own LZX writer: produces LZX streams in the form a help file's
// compressed section uses (32 KiB frames realigned to 16 bits, an E8 header
// at every reset point, no block crossing a reset point), so tests can build
// compressed sections whose content they know.
//
// Two levels:
//  - EncodeLzx() compresses whole data with a simple greedy matcher and
//    reports where each frame's bits begin (the values of a reset table).
//  - LzxStreamBuilder writes hand-made blocks token by token, with knobs to
//    write invalid streams (wrong block type, lying block size, chosen code
//    lengths). LzxBitWriter writes raw bits for anything else.
//
// Everything here is plain values; no shared state. Not for production use:
// speed and compression ratio are not goals.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tarvolin::test {

enum class LzxBlockType : unsigned { kVerbatim = 1, kAligned = 2, kUncompressed = 3 };

struct LzxStream {
  std::vector<std::uint8_t> bytes;
  // One entry per frame of 32 KiB: the offset in `bytes` where the frame's
  // bits begin (entry 0 is 0). These are the reset table's entries.
  std::vector<std::uint64_t> frame_offsets;
};

struct LzxWriterOptions {
  unsigned window_bits = 16;              // 15..21
  std::size_t reset_interval_frames = 2;  // >= 1
  // Block type of every block; nullopt cycles verbatim, aligned, uncompressed.
  std::optional<LzxBlockType> block_type = LzxBlockType::kVerbatim;
  // Output bytes per block; 0 = one block per reset interval. Blocks never
  // cross a reset point (the last block of an interval is cut short).
  std::size_t block_size = 0;
  bool find_matches = true;  // false: literals only
  // Whether a match may run past the end of its frame. Help-file compilers
  // end every match at its frame end, and other decoders reject a stream
  // whose matches do not; ours accepts it.
  bool matches_cross_frames = false;
  // When set, the E8 header bit is 1 at every reset point with this
  // translation size, and the data is pre-translated so that decoding with
  // E8 translation gives back the input.
  std::optional<std::uint32_t> e8_translation_size;
  // Encode the last frame as a whole 32 KiB frame (zero bytes after the
  // data), as help-file compilers do. false: the stream ends with the data.
  bool pad_last_frame = true;
  // Leave out the pad byte after an uncompressed block of odd size that ends
  // a reset interval, as one compiler does: the next interval then begins
  // one byte early, where the pad byte belongs.
  bool omit_pad_at_reset = false;
};

// Compresses data. Throws std::invalid_argument on bad options.
LzxStream EncodeLzx(std::span<const std::uint8_t> data, const LzxWriterOptions& options = {});

// Writes bits most significant first into 16-bit little-endian words.
class LzxBitWriter {
 public:
  void bits(std::uint32_t value, unsigned count);  // count 0..32
  // Pads with zero bits to the next 16-bit boundary (nothing if aligned).
  void align();
  // Appends bytes after aligning (as an uncompressed block's contents).
  void raw_bytes(std::span<const std::uint8_t> data);
  void raw_byte(std::uint8_t b);
  std::size_t bit_position() const { return bytes_.size() * 8 + pending_count_; }
  // Byte offset of the next bit once aligned.
  std::size_t byte_position() const { return bytes_.size() + (pending_count_ ? 2 : 0); }
  bool aligned() const { return pending_count_ == 0; }
  // Flushes a partial word and returns everything written.
  std::vector<std::uint8_t> finish();

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint32_t pending_ = 0;   // bits of the word being filled
  unsigned pending_count_ = 0;  // 0..15
};

// One token of a verbatim or aligned block.
struct LzxToken {
  enum class Kind { kLiteral, kMatch, kRepeat };
  Kind kind = Kind::kLiteral;
  std::uint8_t literal = 0;
  std::uint32_t length = 0;  // 2..257 for matches
  std::uint32_t offset = 0;  // kMatch: distance back (>= 1); kRepeat: 0, 1, 2 = R0, R1, R2

  static LzxToken Literal(std::uint8_t b) { return {Kind::kLiteral, b, 0, 0}; }
  static LzxToken Match(std::uint32_t length, std::uint32_t offset) {
    return {Kind::kMatch, 0, length, offset};
  }
  static LzxToken Repeat(unsigned which, std::uint32_t length) {
    return {Kind::kRepeat, 0, length, which};
  }
  std::size_t output_size() const { return kind == Kind::kLiteral ? 1 : length; }
};

struct LzxBlock {
  LzxBlockType type = LzxBlockType::kVerbatim;
  std::vector<LzxToken> tokens;    // verbatim / aligned
  std::vector<std::uint8_t> raw;   // uncompressed
  std::uint32_t r[3] = {1, 1, 1};  // uncompressed: R0..R2 stored in the block
  bool omit_pad_byte = false;      // uncompressed of odd size: no pad byte after it
  // Knobs for invalid streams.
  std::optional<unsigned> type_bits;           // written instead of `type` (0..7)
  std::optional<std::uint32_t> declared_size;  // written instead of the real size
  // Code lengths written instead of the ones derived from the tokens (the
  // tokens must then be encodable with them, or be empty).
  std::optional<std::vector<std::uint8_t>> main_lengths;
  std::optional<std::vector<std::uint8_t>> length_lengths;
  std::optional<std::vector<std::uint8_t>> aligned_lengths;
  bool use_run_codes = true;  // pretree codes 17/18/19 for runs, else deltas only
};

// Writes blocks one after another, keeping the frame layout: after the token
// that reaches a frame end the stream is realigned and the frame's offset
// recorded; at every reset point the E8 header is written before the next
// block and the delta base of the code lengths is cleared.
class LzxStreamBuilder {
 public:
  LzxStreamBuilder(unsigned window_bits, std::size_t reset_interval_frames,
                   std::optional<std::uint32_t> e8_translation_size = std::nullopt);
  void add_block(const LzxBlock& block);
  // Output bytes the blocks so far represent.
  std::size_t output_size() const { return out_pos_; }
  // Gives the stream; frame_offsets lists every frame begun.
  LzxStream finish();
  LzxBitWriter& bit_writer() { return writer_; }

 private:
  void write_e8_header_if_due();
  void after_output(std::size_t before);
  void write_lengths(const std::vector<std::uint8_t>& lengths, std::size_t from, std::size_t to,
                     std::vector<std::uint8_t>& previous, bool use_run_codes);
  void write_tokens(const LzxBlock& block, const std::vector<std::uint8_t>& main_lengths,
                    const std::vector<std::uint8_t>& length_lengths,
                    const std::vector<std::uint8_t>& aligned_lengths);

  unsigned window_bits_;
  std::size_t slots_;
  std::size_t reset_interval_bytes_;
  std::optional<std::uint32_t> e8_;
  LzxBitWriter writer_;
  std::size_t out_pos_ = 0;
  std::vector<std::uint64_t> frame_offsets_;
  std::vector<std::uint8_t> prev_main_, prev_length_;
};

// Number of position slots for a window of 2^window_bits bytes.
std::size_t LzxPositionSlots(unsigned window_bits);

}  // namespace tarvolin::test
