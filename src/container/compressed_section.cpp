#include "container/compressed_section.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "container/container_error.h"
#include "container/lzx/lzx_decoder.h"
#include "platform/page_prefault.h"
#include "platform/processor_count.h"

namespace tarvolin {
namespace {

constexpr std::uint64_t kFrame = LzxDecoder::kFrameSize;

// Input read past the next reset point: the decoder looks a few bytes
// ahead, and a damaged stream that runs on past its interval meets the same
// bytes as in the file before it fails.
constexpr std::uint64_t kInputSlack = 4096;

// How far before and after its table offset an interval that does not
// decode from there is tried. Each byte a text tool dropped or added before
// it (a line end "repaired") moves it by one.
constexpr std::uint64_t kMaxShift = 8;

std::string Damaged(std::uint64_t frame, const std::string& reason) {
  return "compressed section, frame " + std::to_string(frame) + ": damaged: " + reason;
}

// Whether bytes can be the start of a reset interval: the E8 bit (with the
// translation size after a 1), then a block header whose type is 1 to 3 and
// whose size is 1 to interval_bytes. The bits come in 16-bit little-endian
// words, high bit first. Too few bytes to tell count as a start.
bool LooksLikeIntervalStart(std::span<const std::uint8_t> bytes, std::uint64_t interval_bytes) {
  if (bytes.size() < 8) return true;
  std::uint64_t bits = 0;
  for (std::size_t word = 0; word < 4; ++word)
    bits = bits << 16 | static_cast<std::uint64_t>(bytes[2 * word] | bytes[2 * word + 1] << 8);
  unsigned left = 64;
  const auto take = [&](unsigned count) {
    left -= count;
    return (bits >> left) & ((std::uint64_t{1} << count) - 1);
  };
  if (take(1) != 0) take(32);
  const std::uint64_t type = take(3);
  const std::uint64_t size = take(24);
  return type >= 1 && type <= 3 && size >= 1 && size <= interval_bytes;
}

}  // namespace

struct CompressedSection::Worker {
  Worker(unsigned window_bits, std::size_t reset_interval_frames)
      : decoder(window_bits, reset_interval_frames) {}
  LzxDecoder decoder;
  std::vector<std::uint8_t> input;
  // The last decode refused the section's last frame only because E8
  // translation is on, which a frame decoded whole cannot be checked with.
  bool e8_last_frame = false;
  // Where the last decode's interval ended in the stream when the next
  // interval vouched for its last frame (0 when none did).
  std::uint64_t vouched_at = 0;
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
  ChooseReadingOfDamagedEntry();
  const std::uint64_t frames = table_.frame_offsets.size();
  const std::uint64_t per_interval = parameters_.reset_interval_frames;
  const std::uint64_t intervals =
      per_interval == 0 ? 0 : frames / per_interval + (frames % per_interval != 0);
  // Intervals decoded ahead must stay in the cache until they are read,
  // beside the one being read: long intervals allow fewer of them, or none.
  // On a single processor nothing is decoded ahead: the helper would only
  // take turns with the reader.
  const std::uint64_t room = interval_bytes_ == 0 ? 0 : cache_->budget() / interval_bytes_;
  const std::uint64_t ahead =
      UsableProcessorCount() < 2
          ? 0
          : std::min<std::uint64_t>(DecodeAhead::kAhead, room > 1 ? room - 1 : 0);
  ahead_ = std::make_unique<DecodeAhead>(
      intervals, [this](std::uint64_t interval) { Cached(interval); }, ahead);
}

CompressedSection::~CompressedSection() {
  ahead_.reset();  // no decode runs on after this
  cache_->Forget(owner_);
}

void CompressedSection::ChooseReadingOfDamagedEntry() {
  if (!table_.other_candidate || parameters_.reset_interval_frames == 0) return;
  // What the bytes at an entry kept as read say: an interval's start that
  // looks like one speaks for the reading, one that does not against it.
  // Entries inside an interval say nothing here.
  const auto evidence = [&](std::size_t entry, std::uint64_t offset) {
    if (entry % parameters_.reset_interval_frames != 0) return 0;
    std::array<std::uint8_t, 8> bytes{};
    if (offset >= table_.compressed_length || offset > BytesInFile() ||
        bytes.size() > BytesInFile() - offset)
      return -1;
    source_.ReadAt(stream_offset_ + offset, bytes);
    return LooksLikeIntervalStart(bytes, interval_bytes_) ? 1 : -1;
  };
  const std::size_t kept = *table_.other_candidate;
  const std::size_t other_kept = *table_.damaged_entry;
  if (evidence(other_kept, table_.damaged_as_read) > evidence(kept, table_.frame_offsets[kept]))
    TakeOtherEntryAsDamaged(table_);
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
  auto span = Cached(interval);
  if (offset - span->start >= span->bytes.size())
    ThrowCorrupt(span->damage.empty() ? "compressed section: data ends early" : span->damage);
  return span;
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
  if (first >= frames)
    ThrowCorrupt("compressed section: no reset table entry for frame " + std::to_string(first));
  const std::uint64_t input_start = table_.frame_offsets[static_cast<std::size_t>(first)];
  const std::uint64_t next_reset = NextResetOffset(interval);
  const std::uint64_t in_file = BytesInFile();
  const std::string cut_short =
      "compressed section: the file ends at byte " + std::to_string(source_.size()) +
      ", before the data of reset interval " + std::to_string(interval) + ": it was cut short";
  if (input_start >= in_file) ThrowCorrupt(cut_short);
  const bool cut = next_reset > in_file;
  // The bytes of every start tried, and the slack past the next reset point
  // that the bit reader looks ahead. A start moved later moves the stream's
  // end as far: the last interval may run that far past the recorded length.
  const std::uint64_t low = input_start - std::min(input_start, kMaxShift);
  const std::uint64_t high = std::min({table_.compressed_length + kMaxShift,
                                       InputEnd(interval) + kInputSlack + kMaxShift, in_file});

  auto span = cache_->NewSpan();
  span->start = first * kFrame;
  std::unique_ptr<Worker> worker = TakeWorker();
  ReservePrefaulted(worker->input, static_cast<std::size_t>(high - low));
  worker->input.resize(static_cast<std::size_t>(high - low));
  source_.ReadAt(stream_offset_ + low, worker->input);
  const std::span<const std::uint8_t> bytes(worker->input);
  // The section's last frame has no table offset after it: it is decoded
  // whole, with its padding, and must end where the stream does. Only a
  // stream with E8 translation, or one cut short, goes without that check.
  const std::span<const std::uint8_t> from_table = bytes.subspan(input_start - low);
  worker->e8_last_frame = false;
  bool decoded =
      DecodeFrames(*worker, from_table, interval, input_start, input_start, !cut, true, *span);
  if (!decoded && worker->e8_last_frame) {
    span->damage.clear();
    decoded =
        DecodeFrames(*worker, from_table, interval, input_start, input_start, false, true, *span);
  }
  if (decoded) {
    ReturnWorker(std::move(worker));
    return span;
  }
  // Bytes lost or added before this interval move its start and every later
  // offset by the same amount: try the nearest starts first. The last frame
  // must end where the stream does, moved as far: a start that merely
  // decodes without an error is not enough. A stream that seems cut short
  // by a byte or two may have lost them, so it is tried too.
  auto trial = cache_->NewSpan();
  for (std::uint64_t distance = 1; distance <= kMaxShift; ++distance) {
    for (const bool earlier : {true, false}) {
      if (earlier && distance > input_start - low) continue;
      const std::uint64_t start = earlier ? input_start - distance : input_start + distance;
      if (start >= high) continue;
      trial->start = span->start;
      trial->damage.clear();
      if (DecodeFrames(*worker, bytes.subspan(start - low), interval, start, input_start, true,
                       true, *trial)) {
        ReturnWorker(std::move(worker));
        return trial;
      }
    }
  }
  // A damaged table offset of the interval itself: it may begin where the
  // previous interval's last frame ended, if the previous one decodes and
  // this one decodes from there.
  if (interval > 0 && !cut) {
    const std::uint64_t previous_first = first - parameters_.reset_interval_frames;
    auto previous = cache_->NewSpan();
    previous->start = previous_first * kFrame;
    std::uint64_t vouched_at = 0;
    if (DecodesFrom(interval - 1, table_.frame_offsets[static_cast<std::size_t>(previous_first)],
                    true, *previous, &vouched_at) &&
        vouched_at != 0) {
      trial->start = span->start;
      trial->damage.clear();
      if (DecodesFrom(interval, vouched_at, true, *trial)) {
        ReturnWorker(std::move(worker));
        return trial;
      }
    }
  }
  ReturnWorker(std::move(worker));
  // A file cut short inside the interval still gives the frames that lie
  // wholly in it; the first one that does not is named as cut off.
  if (cut) {
    span->damage = cut_short;
    return span;
  }
  return span;
}

bool CompressedSection::EndsAtTableOffset(const LzxDecoder& decoder, std::uint64_t frame,
                                          std::uint64_t input_start) const {
  const std::uint64_t next =
      table_.frame_offsets[static_cast<std::size_t>(frame + 1)] - input_start;
  const std::uint64_t end = decoder.input_position();
  if (end == next) return true;
  // One compiler leaves out the pad byte after an uncompressed block of odd
  // size when that block ends a reset interval: its next interval begins
  // where the pad byte would be. Nothing else may put a frame's end one
  // byte after the table's offset.
  const bool interval_end = (frame + 1) % parameters_.reset_interval_frames == 0;
  return interval_end && decoder.ends_with_pad_byte() && end == next + 1;
}

std::uint64_t CompressedSection::NextResetOffset(std::uint64_t interval) const {
  const std::uint64_t next = (interval + 1) * parameters_.reset_interval_frames;
  return next < table_.frame_offsets.size() ? table_.frame_offsets[static_cast<std::size_t>(next)]
                                            : table_.compressed_length;
}

std::uint64_t CompressedSection::InputEnd(std::uint64_t interval) const {
  // A damaged entry is a guess: where it is the next interval's, this
  // interval's bits may run on to the interval after that.
  const std::uint64_t next_first = (interval + 1) * parameters_.reset_interval_frames;
  if (table_.damaged_entry == next_first) return NextResetOffset(interval + 1);
  return NextResetOffset(interval);
}

std::uint64_t CompressedSection::BytesInFile() const {
  return source_.size() > stream_offset_ ? source_.size() - stream_offset_ : 0;
}

bool CompressedSection::DecodesFrom(std::uint64_t interval, std::uint64_t at, bool next_may_vouch,
                                    DecodedSpan& span, std::uint64_t* vouched_at) const {
  if (interval * parameters_.reset_interval_frames >= table_.frame_offsets.size()) return false;
  const std::uint64_t high = std::min(
      {table_.compressed_length + kMaxShift, InputEnd(interval) + kInputSlack, BytesInFile()});
  if (at >= high) return false;
  std::unique_ptr<Worker> worker = TakeWorker();
  worker->input.resize(static_cast<std::size_t>(high - at));
  source_.ReadAt(stream_offset_ + at, worker->input);
  worker->vouched_at = 0;
  const bool decoded =
      DecodeFrames(*worker, worker->input, interval, at, at, true, next_may_vouch, span);
  if (vouched_at) *vouched_at = worker->vouched_at;
  ReturnWorker(std::move(worker));
  return decoded;
}

bool CompressedSection::DecodeFrames(Worker& worker, std::span<const std::uint8_t> input,
                                     std::uint64_t interval, std::uint64_t at,
                                     std::uint64_t table_start, bool whole_last_frame,
                                     bool next_may_vouch, DecodedSpan& span) const {
  const std::uint64_t frames = table_.frame_offsets.size();
  const std::uint64_t first = interval * parameters_.reset_interval_frames;
  const std::uint64_t end_frame = std::min(first + parameters_.reset_interval_frames, frames);
  const std::uint64_t input_start = table_start;
  bool vouched = false;
  LzxDecoder& decoder = worker.decoder;
  // Memory for the decoder's next window, in exchange for this one's output.
  std::vector<std::uint8_t> memory = std::move(span.bytes);
  span.bytes.clear();
  decoder.Reset(input, first);
  // Frames that passed their check stay in the decoder while it holds them
  // all in one piece (`held` bytes of them); the whole interval is then
  // taken over without a copy, a failed one has them copied out.
  std::size_t held = 0;
  // The first frame of this decode that passed its check but may hide
  // damage (it ended inside a match, or not where the table says), and why.
  std::optional<std::uint64_t> suspect_frame;
  std::string suspect_reason;
  // The suspect frame did not end where the table says, and the frame after
  // it has yet to end there.
  bool unconfirmed = false;
  auto fail = [&](std::uint64_t frame, const std::string& reason) {
    const std::uint64_t found_in = frame;
    // Raw bytes lost or added inside an uncompressed block do not move the
    // ends of the frames it spans: when the damage shows right after such
    // a block, every frame from the one it began in fails with it.
    std::string where;
    if (const auto raw_frame = decoder.recent_uncompressed_block_frame();
        raw_frame && *raw_frame < frame && *raw_frame >= first) {
      where = " (after an uncompressed block from frame " + std::to_string(*raw_frame) + ")";
      frame = *raw_frame;
    }
    // A frame that passed its check but ended in a way no compiler ends a
    // frame (or not where the table says) was most likely decoded out of
    // step already: it fails too.
    if (suspect_frame && *suspect_frame < frame) {
      where += " (frame " + std::to_string(*suspect_frame) + " " + suspect_reason + ")";
      frame = *suspect_frame;
    }
    const auto kept = static_cast<std::size_t>((frame - first) * kFrame);
    held = std::min(held, kept);
    if (span.bytes.size() > kept) span.bytes.resize(kept);
    span.bytes.insert(span.bytes.end(), decoder.output().begin(),
                      decoder.output().begin() + static_cast<std::ptrdiff_t>(held));
    span.damage =
        Damaged(frame, (frame == found_in ? "" : "in frame " + std::to_string(found_in) + ": ") +
                           reason + where);
    return false;
  };
  for (std::uint64_t frame = first; frame < end_frame; ++frame) {
    const std::uint64_t frame_len = std::min(kFrame, length() - frame * kFrame);
    const bool last = frame + 1 == frames;
    std::span<const std::uint8_t> out;
    try {
      out = decoder.DecodeFrame(
          static_cast<std::size_t>(last && whole_last_frame ? kFrame : frame_len));
    } catch (const LzxError& e) {
      return fail(frame, e.what());
    }
    if (last && whole_last_frame) {
      // E8 translation of a whole frame differs near the data's end from
      // that of the shorter one: the caller decodes such a frame again, as
      // long as the data is.
      if (decoder.e8_translation()) {
        worker.e8_last_frame = true;
        return fail(frame, "E8 translation of a whole last frame");
      }
      // The pad byte that some files leave out at the end of an interval
      // is left out at the stream's end as well.
      const std::uint64_t stream_end = table_.compressed_length - input_start;
      const std::uint64_t end = decoder.input_position();
      if (end != stream_end && !(decoder.ends_with_pad_byte() && end == stream_end + 1))
        return fail(frame, "does not end where the compressed stream does");
      out = out.first(static_cast<std::size_t>(frame_len));
    }
    // The table says where each frame's bits begin; a frame that ends
    // elsewhere was decoded from damaged bytes (or a damaged table), and not
    // one byte of it can be trusted.
    const bool off_table = frame + 1 < frames && !EndsAtTableOffset(decoder, frame, input_start);
    if (off_table) {
      // At the end of an interval, the table's offset for the next one may be
      // what is damaged: the next interval, decoded from where this one
      // ended, tells.
      // (Where the interval ends in an odd uncompressed block, the next may
      // begin at its pad byte, which some files leave out.)
      std::uint64_t ended_at = at + decoder.input_position();
      auto next = cache_->NewSpan();
      next->start = end_frame * kFrame;
      const bool vouches =
          next_may_vouch && !unconfirmed && frame + 1 == end_frame && decoder.zero_padded() &&
          (DecodesFrom(interval + 1, ended_at, false, *next) ||
           (decoder.ends_with_pad_byte() && DecodesFrom(interval + 1, --ended_at, false, *next)));
      if (vouches) {
        worker.vouched_at = ended_at;
        vouched = true;
      } else if (frame + 1 < end_frame && !suspect_frame && decoder.zero_padded() &&
                 !decoder.ends_inside_match()) {
        // Inside an interval, the table's offset for the next frame may be
        // what is damaged: the next frame, decoded on from where this one
        // ended, tells. It must end where the table says, and both must end
        // as compilers end frames (zero padding, no match running over), or
        // both fail.
        suspect_frame = frame;
        suspect_reason = "did not end where the reset table says";
        unconfirmed = true;
      } else {
        return fail(frame, "does not end where the reset table says");
      }
    }
    // Compilers pad every frame to its 16-bit word with zero bits. Codes
    // decoded out of step after damage pad with whatever bits come, even
    // where they happen to end in the right word.
    if (!decoder.zero_padded()) return fail(frame, "padded with bits that are not zero");
    if (unconfirmed && !off_table) {
      if (decoder.ends_inside_match()) return fail(frame, "ends inside a match");
      unconfirmed = false;
    }
    if (!suspect_frame && decoder.ends_inside_match()) {
      suspect_frame = frame;
      suspect_reason = "ended inside a match";
    }
    if (decoder.keeps_interval() && !decoder.e8_translation()) {
      held += out.size();
    } else {
      span.bytes.insert(span.bytes.end(), out.begin(), out.end());
    }
  }
  // The last frame's end is checked against where the next interval begins,
  // and the next interval must begin there as well. Bytes lost or added in
  // the last frame may still have let it end at the table's offset: an
  // uncompressed block ends there whatever its raw bytes are, and codes
  // decoded out of step may happen to make up the difference.
  if (end_frame < frames && !vouched) {
    const std::uint64_t next =
        table_.frame_offsets[static_cast<std::size_t>(end_frame)] - input_start;
    if (next < input.size() &&
        !LooksLikeIntervalStart(input.subspan(static_cast<std::size_t>(next)),
                                parameters_.reset_interval_frames * kFrame))
      return fail(end_frame - 1, "the next reset interval does not begin where it ends");
  }
  if (held != 0) {
    // Every frame was held (E8 translation is on or off for the whole
    // interval): the bytes change hands instead of being copied.
    if (decoder.TakeOutput(memory)) {
      span.bytes = std::move(memory);
    } else {
      span.bytes.assign(decoder.output().begin(),
                        decoder.output().begin() + static_cast<std::ptrdiff_t>(held));
    }
    span.bytes.resize(held);  // a whole last frame was decoded past the data
  }
  return true;
}

}  // namespace tarvolin
