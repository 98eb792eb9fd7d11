#pragma once
// Decoder for the LZX stream of a help file's compressed section.
//
// The stream is cut into frames of 32 KiB of output; every `reset interval`
// frames the decoder state is reset, so decoding can start at any reset
// point. One LzxDecoder decodes forward from one reset point: Reset() with
// the compressed bytes that begin there, then DecodeFrame() once per frame.
// The decoder keeps the output since the reset point as its window, so no
// match can reach before it.
//
// Every malformed input raises LzxError; the decoder never reads outside its
// input, never writes outside its buffer and always terminates.
//
// Not thread safe; use one decoder per thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "container/lzx/lzx_error.h"

namespace tarvolin {

class LzxDecoder {
 public:
  static constexpr std::size_t kFrameSize = 0x8000;

  // window_bits: 15..21. reset_interval_frames: frames between reset points
  // (>= 1). Throws LzxError when either is out of range.
  LzxDecoder(unsigned window_bits, std::size_t reset_interval_frames);
  ~LzxDecoder();
  LzxDecoder(const LzxDecoder&) = delete;
  LzxDecoder& operator=(const LzxDecoder&) = delete;

  // Starts at a reset point. input: the compressed bytes from the reset
  // point on (they must outlive the decoding). absolute_frame: the number of
  // the first frame, counted from the start of the section. The E8
  // translation counts byte positions from the start of the section
  // (absolute_frame * kFrameSize + offset in the frame), as it would if the
  // stream had been compressed in one piece.
  void Reset(std::span<const std::uint8_t> input, std::uint64_t absolute_frame);

  // Decodes the next frame. frame_len is kFrameSize, or less for the last
  // frame of the section (decoding stops there; asked for kFrameSize, the
  // last frame is decoded with its padding). At most
  // reset_interval_frames frames may follow one Reset(). The span is valid
  // until the next call of DecodeFrame() or Reset().
  std::span<const std::uint8_t> DecodeFrame(std::size_t frame_len);

  // Bytes of input consumed so far, counted from the reset point; after a
  // frame it equals the offset where the next frame's bits begin.
  std::size_t input_position() const;

  // Whether the last frame decoded ended with the end of an uncompressed
  // block of odd size: the last byte input_position() counts is then that
  // block's pad byte, which one compiler leaves out at the end of a reset
  // interval.
  bool ends_with_pad_byte() const;

  // Whether the bits that padded the last frame decoded to a 16-bit word
  // were all zero, as writers leave them. Codes decoded out of step after
  // damage pad with whatever bits come: a frame whose padding is not zero
  // was decoded from damaged bytes, even when it ends in the right word.
  bool zero_padded() const;

  // Whether the last frame decoded ended inside a match that runs on into
  // the next frame. Compilers end every match at its frame's end. Codes
  // decoded out of step after damage that fall back into step leave the
  // output a few bytes off: such a frame still ends where it should only
  // when a match runs over its end, and the damage shows in a later frame.
  bool ends_inside_match() const;

  // The frame (counted from the section's start) in which the latest
  // uncompressed block since Reset() began, while that block is the current
  // one or the one just before it; nullopt otherwise. Raw bytes lost or
  // added inside such a block leave the frames it spans ending where they
  // should: the damage shows only in what follows it, so a failure there
  // may lie anywhere from that frame on.
  std::optional<std::uint64_t> recent_uncompressed_block_frame() const;

  // Whether the interval begun by the last Reset() has E8 translation on.
  bool e8_translation() const;

  // Moves the frames decoded since Reset(), back to back, into `bytes`
  // without copying them, when the decoder holds them in one piece (no E8
  // translation, an interval no longer than its buffer); the decoder keeps
  // the memory `bytes` had for its next window. Returns false and changes
  // nothing otherwise. Only Reset() may follow a successful call.
  bool TakeOutput(std::vector<std::uint8_t>& bytes);

  // Whether the decoder holds a whole reset interval's output in one piece
  // (intervals no longer than about two windows): then, unless E8
  // translation is on, output() is every frame returned since Reset(), back
  // to back, valid until the next DecodeFrame() or Reset().
  bool keeps_interval() const;
  std::span<const std::uint8_t> output() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tarvolin
