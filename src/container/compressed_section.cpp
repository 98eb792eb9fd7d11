#include "container/compressed_section.h"

#include <algorithm>
#include <string>

#include "container/container_error.h"
#include "container/lzx/lzx_decoder.h"

namespace tarvolin {
namespace {

constexpr std::uint64_t kFrame = LzxDecoder::kFrameSize;

// Input read past the next reset point: the decoder looks a few bytes
// ahead, and a damaged stream that runs on past its interval meets the same
// bytes as in the file before it fails.
constexpr std::uint64_t kInputSlack = 4096;

}  // namespace

struct CompressedSection::Worker {
  Worker(unsigned window_bits, std::size_t reset_interval_frames)
      : decoder(window_bits, reset_interval_frames) {}
  LzxDecoder decoder;
  std::vector<std::uint8_t> input;
};

CompressedSection::CompressedSection(const ByteSource& source, std::uint64_t stream_offset,
                                     LzxParameters parameters, ResetTable table,
                                     std::shared_ptr<SpanCache> cache)
    : source_(source),
      stream_offset_(stream_offset),
      parameters_(parameters),
      table_(std::move(table)),
      cache_(std::move(cache)),
      // The section's address is its key in the shared cache: unique while it
      // lives, and its spans are dropped when it goes.
      owner_(reinterpret_cast<std::uintptr_t>(this)),
      interval_bytes_(parameters.reset_interval_frames * kFrame) {
  const std::uint64_t frames = table_.frame_offsets.size();
  const std::uint64_t per_interval = parameters_.reset_interval_frames;
  const std::uint64_t intervals =
      per_interval == 0 ? 0 : frames / per_interval + (frames % per_interval != 0);
  ahead_ = std::make_unique<DecodeAhead>(intervals,
                                         [this](std::uint64_t interval) { Cached(interval); });
}

CompressedSection::~CompressedSection() {
  ahead_.reset();  // no decode runs on after this
  cache_->Forget(owner_);
}

std::unique_ptr<CompressedSection::Worker> CompressedSection::TakeWorker() const {
  {
    std::lock_guard lock(workers_mutex_);
    if (!idle_workers_.empty()) {
      auto worker = std::move(idle_workers_.back());
      idle_workers_.pop_back();
      return worker;
    }
  }
  return std::make_unique<Worker>(parameters_.window_bits,
                                  static_cast<std::size_t>(parameters_.reset_interval_frames));
}

void CompressedSection::ReturnWorker(std::unique_ptr<Worker> worker) const {
  std::lock_guard lock(workers_mutex_);
  idle_workers_.push_back(std::move(worker));
}

std::shared_ptr<const DecodedSpan> CompressedSection::IntervalAt(std::uint64_t offset) const {
  if (offset >= length())
    ThrowCorrupt("compressed section: read at " + std::to_string(offset) + " past its end");
  const std::uint64_t interval = offset / interval_bytes_;
  ahead_->Want(interval);
  return Cached(interval);
}

std::shared_ptr<const DecodedSpan> CompressedSection::Cached(std::uint64_t interval) const {
  if (auto span = cache_->Get(owner_, interval)) return span;
  auto span = Decode(interval);
  cache_->Put(owner_, interval, span);
  return span;
}

std::shared_ptr<DecodedSpan> CompressedSection::Decode(std::uint64_t interval) const {
  const std::uint64_t frames = table_.frame_offsets.size();
  const std::uint64_t first = interval * parameters_.reset_interval_frames;
  const std::uint64_t end_frame = std::min(first + parameters_.reset_interval_frames, frames);
  if (first >= frames)
    ThrowCorrupt("compressed section: no reset table entry for frame " + std::to_string(first));
  const std::uint64_t start = first * kFrame;
  const std::uint64_t input_start = table_.frame_offsets[static_cast<std::size_t>(first)];
  const std::uint64_t next_reset = end_frame < frames
                                       ? table_.frame_offsets[static_cast<std::size_t>(end_frame)]
                                       : table_.compressed_length;
  // The slack past the next reset point is only read ahead by the bit
  // reader; a file cut short after the interval's own bytes still decodes it.
  const std::uint64_t in_file =
      source_.size() > stream_offset_ ? source_.size() - stream_offset_ : 0;
  const std::uint64_t input_end =
      std::max(next_reset, std::min({table_.compressed_length, next_reset + kInputSlack, in_file}));
  if (input_end > in_file)
    ThrowCorrupt("compressed section: the file ends at byte " + std::to_string(source_.size()) +
                 ", before the data of reset interval " + std::to_string(interval) +
                 ": it was cut short");

  auto span = cache_->NewSpan();
  span->start = start;
  span->bytes.reserve(static_cast<std::size_t>(std::min(end_frame * kFrame, length()) - start));
  std::uint64_t frame = first;
  try {
    std::unique_ptr<Worker> worker = TakeWorker();
    LzxDecoder& decoder = worker->decoder;
    worker->input.resize(static_cast<std::size_t>(input_end - input_start));
    source_.ReadAt(stream_offset_ + input_start, worker->input);
    decoder.Reset(worker->input, first);
    for (; frame < end_frame; ++frame) {
      const std::uint64_t frame_len = std::min(kFrame, length() - frame * kFrame);
      auto out = decoder.DecodeFrame(static_cast<std::size_t>(frame_len));
      span->bytes.insert(span->bytes.end(), out.begin(), out.end());
      // The table says where each frame's bits begin; a decoder that ends a
      // frame elsewhere is reading a damaged stream (or table).
      if (frame + 1 < frames &&
          decoder.input_position() !=
              table_.frame_offsets[static_cast<std::size_t>(frame + 1)] - input_start)
        ThrowCorrupt("compressed section, frame " + std::to_string(frame) +
                     ": does not end where the reset table says");
    }
    // Only a decoder that finished cleanly goes back; reset() starts it
    // afresh anyway, but a failed one is not worth keeping.
    ReturnWorker(std::move(worker));
  } catch (const LzxError& e) {
    ThrowCorrupt("compressed section, frame " + std::to_string(frame) + ": " + e.what());
  }
  return span;
}

}  // namespace tarvolin
