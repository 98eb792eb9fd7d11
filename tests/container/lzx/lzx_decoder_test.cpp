// Round trips through the tests' LZX writer, and hand-made blocks whose
// expected output is worked out independently of the decoder.
#include <gtest/gtest.h>

#include <cstring>

#include "container/lzx/e8_translation.h"
#include "container/lzx/lzx_test_util.h"

namespace tarvolin::test {
namespace {

constexpr std::size_t kFrame = LzxDecoder::kFrameSize;

// ---- Round trips ----

struct RoundTrip {
  const char* name;
  std::vector<std::uint8_t> data;
  LzxWriterOptions options;
};

std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

LzxWriterOptions Opts(unsigned window_bits, std::size_t reset_interval,
                      std::optional<LzxBlockType> type, std::size_t block_size = 0) {
  LzxWriterOptions o;
  o.window_bits = window_bits;
  o.reset_interval_frames = reset_interval;
  o.block_type = type;
  o.block_size = block_size;
  return o;
}

std::vector<RoundTrip> RoundTrips() {
  const auto text = HtmlLikeText(150000);
  std::vector<RoundTrip> cases = {
      {"verbatim", text, Opts(16, 2, LzxBlockType::kVerbatim)},
      {"aligned", text, Opts(16, 2, LzxBlockType::kAligned)},
      {"uncompressed", text, Opts(16, 2, LzxBlockType::kUncompressed)},
      // Small blocks of all three types in turn: code lengths carried from
      // block to block, uncompressed blocks of odd size, blocks that span
      // frame ends.
      {"mixed small blocks", text, Opts(16, 2, std::nullopt, 7777)},
      {"mixed odd blocks", text, Opts(16, 3, std::nullopt, 32767)},
      {"reset every frame", text, Opts(16, 1, LzxBlockType::kVerbatim)},
      {"reset every 3 frames", text, Opts(17, 3, LzxBlockType::kAligned, 20000)},
      {"window 2^15", text, Opts(15, 1, LzxBlockType::kAligned)},
      // Interval longer than twice the window: the decoder slides its buffer.
      {"interval of 8 frames, window 2^15", HtmlLikeText(300000, 7),
       Opts(15, 8, std::nullopt, 50000)},
      {"random bytes", RandomBytes(70000, 3), Opts(16, 2, LzxBlockType::kVerbatim)},
      {"zeros", std::vector<std::uint8_t>(100000, 0), Opts(16, 2, LzxBlockType::kAligned)},
      {"tiny", {'a', 'b', 'a', 'b', 'a', 'b', 'c'}, Opts(16, 2, LzxBlockType::kVerbatim)},
  };
  // Window 2^21 with matches more than 1 MiB back (slots 40 and up).
  auto chunk = RandomBytes(200000, 5);
  auto big = Concat(Concat(chunk, HtmlLikeText(1100000, 9)), chunk);
  cases.push_back({"window 2^21 far matches verbatim", big, Opts(21, 64, LzxBlockType::kVerbatim)});
  cases.push_back({"window 2^21 far matches aligned", big, Opts(21, 64, LzxBlockType::kAligned)});
  RoundTrip literals{"literals only", text, Opts(16, 2, LzxBlockType::kVerbatim)};
  literals.options.find_matches = false;
  cases.push_back(literals);
  RoundTrip crossing{"matches across frame ends", text, Opts(16, 2, LzxBlockType::kAligned)};
  crossing.options.matches_cross_frames = true;
  cases.push_back(crossing);
  RoundTrip unpadded{"last frame not padded", HtmlLikeText(40001),
                     Opts(16, 2, std::nullopt, 10001)};
  unpadded.options.pad_last_frame = false;
  cases.push_back(unpadded);
  return cases;
}

TEST(LzxDecoder, RoundTrips) {
  for (const auto& c : RoundTrips()) {
    SCOPED_TRACE(c.name);
    LzxStream s = EncodeLzx(c.data, c.options);
    std::vector<std::uint8_t> out;
    ASSERT_NO_THROW(out = DecodeStream(s, c.data.size(), c.options.window_bits,
                                       c.options.reset_interval_frames));
    ASSERT_EQ(out.size(), c.data.size());
    EXPECT_TRUE(out == c.data);
  }
}

// A reset point in the middle of the stream can be decoded on its own.
TEST(LzxDecoder, StartsAtALaterResetPoint) {
  const auto text = HtmlLikeText(5 * kFrame + 123);
  LzxStream s = EncodeLzx(text, Opts(16, 2, std::nullopt, 9000));
  LzxDecoder d(16, 2);
  d.Reset(std::span(s.bytes).subspan(static_cast<std::size_t>(s.frame_offsets[4])), 4);
  auto frame = d.DecodeFrame(kFrame);
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), text.begin() + 4 * kFrame));
  frame = d.DecodeFrame(123);
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), text.begin() + 5 * kFrame));
}

// ---- Hand-made blocks ----

// What a list of tokens means, worked out plainly: the reference for the
// decoder. r: the repeated offsets, updated as the format says.
std::vector<std::uint8_t> Expand(const std::vector<LzxToken>& tokens, std::vector<std::uint8_t> out,
                                 std::uint32_t r[3]) {
  for (const auto& t : tokens) {
    if (t.kind == LzxToken::Kind::kLiteral) {
      out.push_back(t.literal);
      continue;
    }
    std::uint32_t offset;
    if (t.kind == LzxToken::Kind::kMatch) {
      offset = t.offset;
      r[2] = r[1];
      r[1] = r[0];
      r[0] = offset;
    } else {
      offset = r[t.offset];
      std::swap(r[0], r[t.offset]);
    }
    for (std::uint32_t i = 0; i < t.length; ++i) out.push_back(out[out.size() - offset]);
  }
  return out;
}

std::vector<std::uint8_t> DecodeAll(const LzxStream& s, unsigned window_bits, std::size_t ri,
                                    std::size_t length) {
  return DecodeStream(s, length, window_bits, ri);
}

// The tokens as one verbatim block, then as one aligned-offset block, each
// decode to the expected bytes.
void ExpectEachCompressedBlockTypeDecodes(const std::vector<LzxToken>& tokens,
                                          const std::vector<std::uint8_t>& expected) {
  for (auto type : {LzxBlockType::kVerbatim, LzxBlockType::kAligned}) {
    SCOPED_TRACE(static_cast<int>(type));
    LzxStreamBuilder b(16, 2);
    LzxBlock block;
    block.type = type;
    block.tokens = tokens;
    b.add_block(block);
    EXPECT_EQ(DecodeAll(b.finish(), 16, 2, expected.size()), expected);
  }
}

TEST(LzxDecoder, RepeatedOffsetsFollowTheirSwaps) {
  std::vector<LzxToken> tokens;
  for (char c : std::string("abcdefghijklmnopqrstuvwxyz0123456789"))
    tokens.push_back(LzxToken::Literal(c));
  // R0..R2 become 30, 20, 10; then each repeat slot moves its offset up.
  tokens.push_back(LzxToken::Match(3, 10));
  tokens.push_back(LzxToken::Match(4, 20));
  tokens.push_back(LzxToken::Match(5, 30));
  tokens.push_back(LzxToken::Repeat(0, 2));
  tokens.push_back(LzxToken::Repeat(2, 6));
  tokens.push_back(LzxToken::Repeat(1, 9));
  tokens.push_back(LzxToken::Repeat(2, 200));
  tokens.push_back(LzxToken::Match(257, 1));
  tokens.push_back(LzxToken::Repeat(1, 3));
  std::uint32_t r[3] = {1, 1, 1};
  const auto expected = Expand(tokens, {}, r);
  ExpectEachCompressedBlockTypeDecodes(tokens, expected);
}

// A verbatim block, an uncompressed block of odd size (pad byte) that loads
// R0-R2, then a verbatim block using them. Leads of different sizes put the
// uncompressed block's header at every bit phase, including the one where
// it ends on a word boundary and a whole word of padding follows.
TEST(LzxDecoder, UncompressedBlockBetweenCompressedBlocks) {
  bool saw_aligned = false, saw_unaligned = false;
  for (std::size_t lead = 0; lead < 40; ++lead) {
    SCOPED_TRACE(lead);
    LzxStreamBuilder b(16, 2);
    std::vector<std::uint8_t> expected;
    if (lead) {
      LzxBlock first;
      for (std::size_t i = 0; i < lead; ++i)
        first.tokens.push_back(LzxToken::Literal(static_cast<std::uint8_t>('A' + i % 3 * i)));
      b.add_block(first);
      std::uint32_t r[3] = {1, 1, 1};
      expected = Expand(first.tokens, {}, r);
    }
    const bool aligned = (b.bit_writer().bit_position() + 27) % 16 == 0;
    (aligned ? saw_aligned : saw_unaligned) = true;
    LzxBlock raw;
    raw.type = LzxBlockType::kUncompressed;
    raw.raw = {'x', 'y', 'z', '1', '2', '3', '4'};
    raw.r[0] = 3;
    raw.r[1] = 7;
    raw.r[2] = 2;
    b.add_block(raw);
    expected.insert(expected.end(), raw.raw.begin(), raw.raw.end());
    LzxBlock last;
    last.tokens = {LzxToken::Repeat(0, 4), LzxToken::Repeat(1, 3), LzxToken::Repeat(2, 5),
                   LzxToken::Literal('!')};
    b.add_block(last);
    std::uint32_t r[3] = {3, 7, 2};
    expected = Expand(last.tokens, expected, r);
    EXPECT_EQ(DecodeAll(b.finish(), 16, 2, expected.size()), expected);
  }
  EXPECT_TRUE(saw_aligned);
  EXPECT_TRUE(saw_unaligned);
}

// Uncompressed blocks that fill whole frames and reset intervals: no frame
// realignment inside them, and the next interval starts after the pad.
TEST(LzxDecoder, UncompressedBlocksAcrossFrames) {
  LzxStreamBuilder b(16, 2);
  LzxBlock raw;
  raw.type = LzxBlockType::kUncompressed;
  raw.raw = HtmlLikeText(kFrame + 4001);  // odd, ends inside frame 1
  b.add_block(raw);
  LzxBlock rest;
  rest.type = LzxBlockType::kUncompressed;
  rest.raw = HtmlLikeText(kFrame - 4001, 2);
  b.add_block(rest);
  b.add_block(raw);
  auto expected = Concat(Concat(raw.raw, rest.raw), raw.raw);
  EXPECT_EQ(DecodeAll(b.finish(), 16, 2, expected.size()), expected);
}

// Matches that run across a frame end: the surplus opens the next frame,
// and the next frame's bits start after realignment.
TEST(LzxDecoder, MatchesCrossFrameEnds) {
  std::vector<LzxToken> tokens;
  for (int i = 0; i < 100; ++i)
    tokens.push_back(LzxToken::Literal(static_cast<std::uint8_t>(i * 7)));
  // 100 + 127 * 257 = 32739; a 257-byte match then ends 228 bytes past the frame end.
  for (int i = 0; i < 128; ++i) tokens.push_back(LzxToken::Match(257, 100));
  for (int i = 0; i < 50; ++i) tokens.push_back(LzxToken::Literal('q'));
  for (int i = 0; i < 120; ++i) tokens.push_back(LzxToken::Repeat(0, 255));
  std::uint32_t r[3] = {1, 1, 1};
  const auto expected = Expand(tokens, {}, r);
  ASSERT_GT(expected.size(), kFrame);
  ExpectEachCompressedBlockTypeDecodes(tokens, expected);
}

// The last frame is shorter than 32 KiB: decoding stops there although the
// block goes on, and a match running past the end is accepted.
TEST(LzxDecoder, ShortLastFrameStopsInsideAMatch) {
  LzxStreamBuilder b(16, 2);
  LzxBlock block;
  block.tokens.push_back(LzxToken::Literal('a'));
  block.tokens.push_back(LzxToken::Literal('b'));
  std::size_t size = 2;
  while (size < 2 * kFrame) {
    std::size_t len = std::min<std::size_t>(200, 2 * kFrame - size);
    if (len < 2) break;
    block.tokens.push_back(LzxToken::Match(static_cast<std::uint32_t>(len), 2));
    size += len;
  }
  b.add_block(block);
  LzxStream s = b.finish();
  LzxDecoder d(16, 2);
  d.Reset(s.bytes, 0);
  d.DecodeFrame(kFrame);
  auto last = d.DecodeFrame(1001);  // ends in the middle of a 200-byte match
  ASSERT_EQ(last.size(), 1001u);
  EXPECT_EQ(last[1000], 'a');  // even positions hold 'a'
  EXPECT_THROW(d.DecodeFrame(kFrame), LzxError);
}

TEST(LzxDecoder, E8TranslationIsUndoneOnTheReturnedFrame) {
  // Calls with relative targets; several frames so positions differ.
  std::vector<std::uint8_t> data = HtmlLikeText(3 * kFrame + 500, 4);
  const std::int32_t targets[] = {100, -50, 0x7FFF0000, -0x10000, 12345};
  for (std::size_t at = 3; at + 10 < data.size(); at += 4099) {
    std::int32_t v = targets[at % 5];
    data[at] = 0xE8;
    std::memcpy(&data[at + 1], &v, 4);  // little-endian host assumed by this test only
  }
  LzxWriterOptions o = Opts(16, 2, std::nullopt, 20000);
  o.e8_translation_size = 12000000;
  LzxStream s = EncodeLzx(data, o);
  EXPECT_EQ(DecodeStream(s, data.size(), 16, 2), data);
}

// Worked examples for the translation itself. Positions count from the
// section start: the frame here is frame 1 (position 0x8000).
TEST(LzxDecoder, E8TranslationValues) {
  struct Case {
    std::int32_t stored;
    std::int32_t expected;
  } cases[] = {
      {0x9000, 0x9000 - 0x8002},  // absolute 0..size: minus the position
      {-2, -2 + 1000000},         // -pos..0: plus the size
      {1000000, 1000000},         // >= size: unchanged
      {-0x8003, -0x8003},         // < -pos: unchanged
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> frame(20, 0);
    frame[2] = 0xE8;
    for (int k = 0; k < 4; ++k)
      frame[3 + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(c.stored) >> (8 * k));
    lzx::UndoE8Translation(frame, 0x8000, 1000000);
    std::uint32_t got =
        frame[3] | frame[4] << 8 | frame[5] << 16 | static_cast<std::uint32_t>(frame[6]) << 24;
    EXPECT_EQ(static_cast<std::int32_t>(got), c.expected) << c.stored;
  }
  // An E8 within the last 10 bytes, and frames from 2^30 on, stay as they are.
  std::vector<std::uint8_t> frame(20, 0);
  frame[10] = 0xE8;
  frame[11] = 5;
  auto copy = frame;
  lzx::UndoE8Translation(frame, 0, 1000);
  EXPECT_EQ(frame, copy);
  frame[2] = 0xE8;
  frame[3] = 5;
  copy = frame;
  lzx::UndoE8Translation(frame, 0x40000000, 1000);
  EXPECT_EQ(frame, copy);
}

}  // namespace
}  // namespace tarvolin::test
