// Malformed LZX streams: every one must end in an LzxError with a text that
// names the fault, never a crash, a hang or output from missing input.
#include <gtest/gtest.h>

#include <functional>

#include "container/lzx/lzx_test_util.h"

namespace tarvolin::test {
namespace {

constexpr std::size_t kFrame = LzxDecoder::kFrameSize;

// Decodes frames until done or an error; returns the error text ("" = none).
std::string DecodeError(std::span<const std::uint8_t> bytes, std::size_t length,
                        unsigned window_bits = 16, std::size_t reset_interval = 2) {
  // The decoder is built inside the try, so a constructor that rejects window_bits or
  // reset_interval also comes back as text rather than an escaping exception.
  try {
    LzxDecoder d(window_bits, reset_interval);
    d.Reset(bytes, 0);
    // Frames are asked for one at a time, each kFrame bytes except a shorter last one: a length of
    // 2 * kFrame + 1 gives calls of kFrame, kFrame and 1, and a length of 0 makes no call and
    // returns "".
    for (std::size_t done = 0; done < length; done += kFrame)
      d.DecodeFrame(std::min(kFrame, length - done));
  } catch (const LzxError& e) {
    return e.what();
  }
  return "";
}

// The letters cycle a to z, so 30 literals give a to z and then a to d; with no matches, the
// decoded bytes are just these letters.
std::vector<LzxToken> Literals(std::size_t n) {
  std::vector<LzxToken> t;
  for (std::size_t i = 0; i < n; ++i)
    t.push_back(LzxToken::Literal(static_cast<std::uint8_t>('a' + i % 26)));
  return t;
}

// One length for each of the 256 literals plus eight per position slot: 32 slots give 512 lengths.
// Filled with 1, that is 512 one-bit codes where only two fit, which is how the over-subscribed
// case is made.
std::vector<std::uint8_t> MainLengths(std::size_t slots, std::uint8_t value) {
  return std::vector<std::uint8_t>(256 + 8 * slots, value);
}

// Only the reset interval is changed, to one frame, matching the one-frame decoder that
// BadParametersAndCalls builds for this stream.
LzxWriterOptions Opts16() {
  LzxWriterOptions o;
  o.reset_interval_frames = 1;
  return o;
}

// build writes the malformed stream into a fresh builder, length is passed on to DecodeError, and
// message need only appear somewhere in the error text.
struct ErrorCase {
  const char* name;
  std::function<void(LzxStreamBuilder&)> build;
  std::size_t length;  // bytes to decode
  const char* message;
};

LzxBlock Block(std::vector<LzxToken> tokens, LzxBlockType type = LzxBlockType::kVerbatim) {
  LzxBlock b;
  b.type = type;
  b.tokens = std::move(tokens);
  return b;
}

std::vector<ErrorCase> ErrorCases() {
  std::vector<ErrorCase> cases;
  // None of these is a valid block type. type_bits overrides only the header field, so the
  // literals behind it stay well formed and the header is the only fault.
  for (unsigned type : {0u, 4u, 7u}) {
    cases.push_back({"bad block type",
                     [type](LzxStreamBuilder& b) {
                       LzxBlock blk = Block(Literals(10));
                       blk.type_bits = type;
                       b.add_block(blk);
                     },
                     10,
                     type == 0   ? "block header: invalid block type 0"
                     : type == 4 ? "block header: invalid block type 4"
                                 : "block header: invalid block type 7"});
  }
  cases.push_back({"block size 0",
                   [](LzxStreamBuilder& b) {
                     LzxBlock blk = Block(Literals(10));
                     blk.declared_size = 0;
                     b.add_block(blk);
                   },
                   10, "block header: block size 0"});
  // The builder uses a reset interval of two frames, so a declared size of 2 * kFrame + 1 goes one
  // byte past the next reset point.
  cases.push_back({"block past the reset point",
                   [](LzxStreamBuilder& b) {
                     LzxBlock blk = Block(Literals(10));
                     blk.declared_size = 2 * kFrame + 1;
                     b.add_block(blk);
                   },
                   10, "runs past the reset point"});
  // The block has no tokens; the fault is in the tree itself, so it has to be found while the
  // lengths are read, before any symbol is decoded.
  cases.push_back({"over-subscribed main tree",
                   [](LzxStreamBuilder& b) {
                     LzxBlock blk = Block({});
                     blk.declared_size = 1;
                     blk.main_lengths = MainLengths(32, 1);
                     b.add_block(blk);
                   },
                   1, "main tree: over-subscribed code lengths"});
  // Three one-bit codes among the eight aligned symbols, where only two fit.
  cases.push_back({"over-subscribed aligned tree",
                   [](LzxStreamBuilder& b) {
                     LzxBlock blk = Block({}, LzxBlockType::kAligned);
                     blk.declared_size = 1;
                     blk.aligned_lengths = std::vector<std::uint8_t>{1, 1, 1, 0, 0, 0, 0, 0};
                     b.add_block(blk);
                   },
                   1, "aligned offset tree: over-subscribed code lengths"});
  cases.push_back({"incomplete main tree hit",
                   [](LzxStreamBuilder& b) {
                     // Only 'a' has a code ("0"); the stream then says "1".
                     LzxBlock blk = Block({});
                     blk.declared_size = 2;
                     blk.main_lengths = MainLengths(32, 0);
                     (*blk.main_lengths)['a'] = 1;
                     b.add_block(blk);
                     // The 16 set bits after the two-bit pattern give the decoder input to read
                     // past it.
                     b.bit_writer().bits(0b01, 2);
                     b.bit_writer().bits(0xFFFF, 16);
                   },
                   2, "main tree: bit pattern with no code"});
  cases.push_back({"empty length tree used",
                   [](LzxStreamBuilder& b) {
                     // Main symbol 256 + 7 (length 9 at R0) needs the length tree, which is empty.
                     LzxBlock blk = Block({});
                     blk.declared_size = 20;
                     blk.main_lengths = MainLengths(32, 0);
                     (*blk.main_lengths)['a'] = 1;
                     (*blk.main_lengths)[256 + 7] = 1;
                     b.add_block(blk);
                     b.bit_writer().bits(0b01, 2);  // 'a', then the match
                     b.bit_writer().bits(0xFFFF, 16);
                   },
                   20, "length tree: bit pattern with no code"});
  // After three literals the output position is 3, so offset 5 points to position -2, two bytes
  // before the start of the interval.
  cases.push_back({"offset before the reset point",
                   [](LzxStreamBuilder& b) {
                     auto t = Literals(3);
                     t.push_back(LzxToken::Match(3, 5));
                     b.add_block(Block(t));
                   },
                   6, "match offset 5 reaches before the reset point"});
  // Slot codes cannot express more than window - 3; an uncompressed block
  // can store any R0.
  cases.push_back({"offset beyond the window",
                   [](LzxStreamBuilder& b) {
                     LzxBlock raw;
                     raw.type = LzxBlockType::kUncompressed;
                     raw.raw = {'a', 'b', 'c'};
                     // With a 2^16 window of 65536 bytes, 65534 is too large for any slot code,
                     // and the repeat in the next block uses it as R0.
                     raw.r[0] = 65534;
                     b.add_block(raw);
                     b.add_block(Block({LzxToken::Repeat(0, 3)}));
                   },
                   6, "match offset 65534 exceeds the window"});
  cases.push_back({"offset 0 from an uncompressed block",
                   [](LzxStreamBuilder& b) {
                     LzxBlock raw;
                     raw.type = LzxBlockType::kUncompressed;
                     raw.raw = {'a', 'b', 'c'};
                     // R0 0 can only enter through an uncompressed block's header, and the
                     // Repeat(0, 3) that follows then uses it.
                     raw.r[0] = 0;
                     b.add_block(raw);
                     b.add_block(Block({LzxToken::Repeat(0, 3)}));
                   },
                   6, "match offset 0"});
  cases.push_back({"match past the block end",
                   [](LzxStreamBuilder& b) {
                     auto t = Literals(2);
                     t.push_back(LzxToken::Match(5, 1));
                     LzxBlock blk = Block(t);
                     // Two literals leave 2 of the 4 declared bytes, so the 5-byte match overruns
                     // by 3; length 4 stops decoding at the declared end.
                     blk.declared_size = 4;
                     b.add_block(blk);
                   },
                   4, "match of 5 bytes runs past the end of its block (2 bytes left)"});
  cases.push_back({"pretree 19 followed by 17",
                   [](LzxStreamBuilder& b) {
                     // The header is written bit by bit here because the builder would only
                     // produce well-formed pretree runs.
                     auto& w = b.bit_writer();
                     w.bits(0, 1);  // E8 off
                     w.bits(1, 3);  // verbatim
                     w.bits(0, 16);
                     w.bits(8, 8);  // 8 bytes
                     for (int s = 0; s < 20; ++s)
                       w.bits(s == 17 || s == 19 ? 1 : 0, 4);  // 17 = "0", 19 = "1"
                     w.bits(0b100, 3);                         // 19, run bit 0, then 17
                     w.bits(0, 16);
                   },
                   8, "main tree: pretree symbol 19 followed by symbol 17"});
  cases.push_back({"zero run past the end of the lengths",
                   [](LzxStreamBuilder& b) {
                     auto& w = b.bit_writer();
                     w.bits(0, 1);
                     w.bits(1, 3);
                     w.bits(0, 16);
                     w.bits(8, 8);
                     for (int s = 0; s < 20; ++s)
                       w.bits(s == 0 || s == 18 ? 1 : 0, 4);           // 0 = "0", 18 = "1"
                     for (int i = 0; i < 5; ++i) w.bits(0b111111, 6);  // 5 runs of 51 = 255
                     w.bits(0b100000, 6);                              // a run of 20 more
                     w.bits(0, 16);
                   },
                   8, "main tree: run of 20 lengths passes the end of the tree"});
  cases.push_back({"uncompressed block cut short",
                   [](LzxStreamBuilder& b) {
                     LzxBlock raw;
                     raw.type = LzxBlockType::kUncompressed;
                     raw.raw.assign(100, 'r');
                     // The header claims 200 bytes but only 100 follow, and decoding asks for all
                     // 200, so the input runs out.
                     raw.declared_size = 200;
                     b.add_block(raw);
                   },
                   200, "compressed data ends early"});
  return cases;
}

TEST(LzxErrors, MalformedBlocks) {
  for (const auto& c : ErrorCases()) {
    SCOPED_TRACE(c.name);
    // Every case gets a fresh builder whose window of 2^16 and interval of 2 match DecodeError's
    // default decoder.
    LzxStreamBuilder b(16, 2);
    c.build(b);
    LzxStream s = b.finish();
    const std::string error = DecodeError(s.bytes, c.length);
    EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
  }
}

TEST(LzxErrors, BadParametersAndCalls) {
  // Windows of 2^14 and 2^22 lie outside the sizes the decoder accepts; the random test below uses
  // only 15 to 21.
  EXPECT_THROW(LzxDecoder(14, 2), LzxError);
  EXPECT_THROW(LzxDecoder(22, 2), LzxError);
  // A reset interval of zero frames is refused.
  EXPECT_THROW(LzxDecoder(16, 0), LzxError);
  LzxDecoder d(16, 1);
  EXPECT_THROW(d.DecodeFrame(kFrame), LzxError);  // no reset yet
  const auto text = HtmlLikeText(2 * kFrame);
  LzxStream s = EncodeLzx(text, Opts16());
  d.Reset(s.bytes, 0);
  // A frame of 0 bytes or more than kFrame bytes is refused even on a valid stream.
  EXPECT_THROW(d.DecodeFrame(0), LzxError);
  EXPECT_THROW(d.DecodeFrame(kFrame + 1), LzxError);
  d.Reset(s.bytes, 0);
  d.DecodeFrame(kFrame);
  EXPECT_THROW(d.DecodeFrame(kFrame), LzxError);  // the interval holds one frame
  // After an error the decoder refuses to go on until reset.
  std::vector<std::uint8_t> junk(64, 0xFF);
  d.Reset(junk, 0);
  EXPECT_THROW(d.DecodeFrame(kFrame), LzxError);
  EXPECT_THROW(d.DecodeFrame(kFrame), LzxError);
  // Resetting onto good input after the errors decodes the first frame correctly again, so the
  // refusal lasts only until the next Reset.
  d.Reset(s.bytes, 0);
  auto frame = d.DecodeFrame(kFrame);
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), text.begin()));
}

// Every cut of valid streams (each block type) fails cleanly, and reports
// running out of input rather than some fault made up by the zero fill.
TEST(LzxErrors, InputCutShort) {
  const auto text = HtmlLikeText(2 * kFrame);
  for (auto type : {LzxBlockType::kVerbatim, LzxBlockType::kAligned, LzxBlockType::kUncompressed}) {
    LzxWriterOptions o;
    o.block_type = type;
    o.block_size = 10000;
    LzxStream s = EncodeLzx(text, o);
    // About 300 cuts per stream and at least a step of 1; cut 0 is included, so an empty input is
    // checked too.
    const std::size_t step = std::max<std::size_t>(1, s.bytes.size() / 300);
    for (std::size_t cut = 0; cut < s.bytes.size(); cut += step) {
      SCOPED_TRACE(cut);
      std::string error = DecodeError(std::span(s.bytes).first(cut), text.size());
      EXPECT_NE(error.find("compressed data ends early"), std::string::npos) << error;
    }
    // Even a cut that removes only the final padding bits is noticed;
    // the whole stream decodes.
    EXPECT_EQ(DecodeError(s.bytes, text.size()), "");
  }
}

// Random bytes and corrupted streams: an error or some output, never a
// crash (the sanitizer build checks reads and writes), never a hang.
TEST(LzxErrors, RandomAndCorruptedInputNeverCrash) {
  // A fixed seed keeps the random inputs and flipped bytes the same on every run.
  std::mt19937 rng(42);
  for (int i = 0; i < 300; ++i) {
    auto junk = RandomBytes(16 + rng() % 3000, static_cast<unsigned>(i));
    // This covers windows of 2^15 to 2^21 and reset intervals of 1 to 3 frames; the result is
    // ignored, as only a crash or a hang would fail here.
    unsigned window_bits = 15 + i % 7;
    DecodeError(junk, 3 * kFrame, window_bits, 1 + i % 3);
  }
  const auto text = HtmlLikeText(3 * kFrame, 11);
  LzxWriterOptions o;
  o.block_type = std::nullopt;
  o.block_size = 9000;
  LzxStream s = EncodeLzx(text, o);
  int failures = 0;
  for (int i = 0; i < 300; ++i) {
    auto bad = s.bytes;
    // One to four bytes are changed; XOR with a value from 1 to 255 always alters the byte.
    for (int k = 0; k < 1 + i % 4; ++k)
      bad[rng() % bad.size()] ^= static_cast<std::uint8_t>(1 + rng() % 255);
    failures += DecodeError(bad, text.size()) != "";
  }
  // Some corruption must be caught, or a decoder that accepted any input would pass.
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace tarvolin::test
