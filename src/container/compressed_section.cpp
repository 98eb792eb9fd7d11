#include "container/compressed_section.h"

#include <algorithm>
#include <string>

#include "container/container_error.h"
#include "container/lzx/lzx_decoder.h"

namespace tarvolin {
namespace {

constexpr std::uint64_t kFrame = LzxDecoder::kFrameSize;

}  // namespace

CompressedSection::CompressedSection(std::span<const std::uint8_t> stream, LzxParameters parameters,
                                     ResetTable table, std::shared_ptr<SpanCache> cache)
    : stream_(stream.first(static_cast<std::size_t>(table.compressed_length))),
      parameters_(parameters),
      table_(std::move(table)),
      cache_(std::move(cache)),
      // The section's address is its key in the shared cache: unique while it
      // lives, and its spans are dropped when it goes.
      owner_(reinterpret_cast<std::uintptr_t>(this)),
      interval_bytes_(parameters.reset_interval_frames * kFrame) {}

CompressedSection::~CompressedSection() { cache_->Forget(owner_); }

std::unique_ptr<LzxDecoder> CompressedSection::TakeDecoder() const {
  {
    std::lock_guard lock(decoders_mutex_);
    if (!idle_decoders_.empty()) {
      auto decoder = std::move(idle_decoders_.back());
      idle_decoders_.pop_back();
      return decoder;
    }
  }
  return std::make_unique<LzxDecoder>(parameters_.window_bits,
                                      static_cast<std::size_t>(parameters_.reset_interval_frames));
}

void CompressedSection::ReturnDecoder(std::unique_ptr<LzxDecoder> decoder) const {
  std::lock_guard lock(decoders_mutex_);
  idle_decoders_.push_back(std::move(decoder));
}

std::shared_ptr<const DecodedSpan> CompressedSection::IntervalAt(std::uint64_t offset) const {
  if (offset >= length()) ThrowCorrupt("compressed section: read at " + std::to_string(offset) + " past its end");
  const std::uint64_t interval = offset / interval_bytes_;
  if (auto span = cache_->Get(owner_, interval)) return span;
  auto span = Decode(interval);
  cache_->Put(owner_, interval, span);
  return span;
}

std::shared_ptr<DecodedSpan> CompressedSection::Decode(std::uint64_t interval) const {
  const std::uint64_t frames = table_.frame_offsets.size();
  const std::uint64_t first = interval * parameters_.reset_interval_frames;
  const std::uint64_t end_frame = std::min(first + parameters_.reset_interval_frames, frames);
  if (first >= frames) ThrowCorrupt("compressed section: no reset table entry for frame " + std::to_string(first));
  const std::uint64_t start = first * kFrame;
  const std::uint64_t input_start = table_.frame_offsets[static_cast<std::size_t>(first)];

  auto span = cache_->NewSpan();
  span->start = start;
  span->bytes.reserve(static_cast<std::size_t>(std::min(end_frame * kFrame, length()) - start));
  std::uint64_t frame = first;
  try {
    std::unique_ptr<LzxDecoder> owned = TakeDecoder();
    LzxDecoder& decoder = *owned;
    decoder.reset(stream_.subspan(static_cast<std::size_t>(input_start)), first);
    for (; frame < end_frame; ++frame) {
      const std::uint64_t frame_len = std::min(kFrame, length() - frame * kFrame);
      auto out = decoder.decode_frame(static_cast<std::size_t>(frame_len));
      span->bytes.insert(span->bytes.end(), out.begin(), out.end());
      // The table says where each frame's bits begin; a decoder that ends a
      // frame elsewhere is reading a damaged stream (or table).
      if (frame + 1 < frames &&
          decoder.input_position() != table_.frame_offsets[static_cast<std::size_t>(frame + 1)] - input_start)
        ThrowCorrupt("compressed section, frame " + std::to_string(frame) +
                     ": does not end where the reset table says");
    }
    // Only a decoder that finished cleanly goes back; reset() starts it
    // afresh anyway, but a failed one is not worth keeping.
    ReturnDecoder(std::move(owned));
  } catch (const LzxError& e) {
    ThrowCorrupt("compressed section, frame " + std::to_string(frame) + ": " + e.what());
  }
  return span;
}

}  // namespace tarvolin
