#pragma once
// The compressed section (section 1): one LZX stream, read one reset
// interval at a time. Any byte range is read by decoding from the nearest
// reset point before it; decoded intervals go into a shared SpanCache, so a
// run of reads through the section decodes every byte about once.
//
// The compressed bytes stay in the help file: each decode reads the bytes of
// its interval into a buffer of the decoder's own.
//
// Reads that go through the section in order have the following intervals
// decoded ahead (DecodeAhead), on both cores.
//
// Ownership: borrows the help file's byte source (the archive owns both and
// outlives the section); shares the cache with other sections.
// Thread safety: const members may be called from any thread at once.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "container/byte_source.h"
#include "container/control_data.h"
#include "container/decode_ahead.h"
#include "container/reset_table.h"
#include "container/span_cache.h"

namespace tarvolin {

class LzxDecoder;

class CompressedSection {
 public:
  // The LZX stream (the Content file) begins at stream_offset in source and
  // is table.compressed_length bytes long; the caller has checked that it
  // lies inside.
  CompressedSection(const ByteSource& source, std::uint64_t stream_offset, LzxParameters parameters,
                    ResetTable table, std::shared_ptr<SpanCache> cache);
  ~CompressedSection();
  CompressedSection(const CompressedSection&) = delete;
  CompressedSection& operator=(const CompressedSection&) = delete;

  // The decompressed length.
  std::uint64_t length() const { return table_.uncompressed_length; }
  // Bytes of output per reset interval; interval k starts at k * this.
  std::uint64_t interval_bytes() const { return interval_bytes_; }

  // The decoded interval that holds the section offset `offset` (which must
  // be < length()). Throws StorageError when the frame that holds `offset`
  // is damaged: a frame counts as decoded only when its bits end where the
  // reset table puts the next frame (or, at the end of an interval that
  // ends in an odd-sized uncompressed block, one byte after it: the pad byte
  // some files lack), and every frame after a damaged one in its interval
  // fails with it. The frames before it are returned as usual. One table
  // offset inside an interval may be what is damaged: a frame that ends
  // elsewhere is taken when the next frame, decoded on from there, ends
  // where the table says, both end as compilers end frames (zero padding,
  // no match running over the end), and no later frame of the interval
  // fails.
  //
  // An interval that does not decode from where the reset table puts it is
  // tried again from a few bytes before and after that place (bytes lost or
  // added earlier in the file shift every later offset); such a start is
  // taken only when every frame of the interval decodes and ends exactly at
  // its own offset in the table moved by the same amount.
  std::shared_ptr<const DecodedSpan> IntervalAt(std::uint64_t offset) const;

  // For a reader that will read the whole section in order: its first
  // intervals are decoded on the other core from now on.
  void StartDecodingAhead() const { ahead_->StartAtFirst(); }
  // Whether intervals are decoded on another core at all (not on a single
  // processor, nor with intervals too long for the cache to keep ahead).
  bool decodes_ahead() const { return ahead_->ahead() != 0; }
  // For a reader that knows every interval it will read, and in which
  // order: those are decoded on the other core ahead of it, and no others;
  // one that it will read again is kept in the cache until then (up to
  // kHeldBytes of them), so that each is decoded once; one read for the last
  // time leaves the cache then, and its memory serves the next decode.
  // EndPlannedReads lets go of the ones held.
  // Three quarters of the cache's usual budget: the rest keeps the
  // intervals decoded ahead.
  static constexpr std::uint64_t kHeldBytes = SpanCache::kDefaultBudget / 4 * 3;
  void PlanReads(std::vector<std::uint64_t> intervals) const {
    ahead_->Plan(
        std::move(intervals),
        [this](std::uint64_t interval, bool hold) { cache_->Hold(owner_, interval, hold); },
        static_cast<std::size_t>(interval_bytes_ == 0 ? 0 : kHeldBytes / interval_bytes_),
        [this](std::uint64_t interval) { cache_->Drop(owner_, interval); });
  }
  void EndPlannedReads() const { ahead_->EndPlan(); }

 private:
  // A decoder with the buffer it reads its input from.
  struct Worker;

  // Where the reset table could not tell which entry of a pair out of order
  // is damaged: takes the reading that the stream's bytes at the kept
  // interval starts speak for.
  void ChooseReadingOfDamagedEntry();
  // The interval from the cache, decoded into it when missing.
  std::shared_ptr<const DecodedSpan> Cached(std::uint64_t interval) const;
  std::shared_ptr<DecodedSpan> Decode(std::uint64_t interval) const;
  // Decodes the interval's frames from input (which begins where the
  // interval's bits are taken to begin) into span->bytes, frame by frame,
  // while they end where the table says; returns false and sets
  // span->damage at the first frame that does not. With `whole_last_frame`
  // the section's last frame must end where the stream does too: it is
  // decoded with its padding to a whole frame, which must end at the
  // compressed length (the table has no offset after it).
  //
  // `at` is where input begins in the stream, `table_start` the table offset
  // that place stands for (the interval's own, unless its start was found
  // elsewhere: moved as far as the start was, or where the previous
  // interval ended). An interval's last frame that does not end where its
  // table offset says is taken when `next_may_vouch` and the next interval
  // decodes from where it did end: then that one table entry is damaged.
  bool DecodeFrames(Worker& worker, std::span<const std::uint8_t> input, std::uint64_t interval,
                    std::uint64_t at, std::uint64_t table_start, bool whole_last_frame,
                    bool next_may_vouch, DecodedSpan& span) const;
  // Whether the interval decodes, every frame checked, from `at` in the
  // stream, its table offset taken as damaged; into span when it does.
  // vouched_at, when given, learns where the interval's last frame ended
  // when the next interval vouched for it (0 when none did).
  bool DecodesFrom(std::uint64_t interval, std::uint64_t at, bool next_may_vouch, DecodedSpan& span,
                   std::uint64_t* vouched_at = nullptr) const;
  // Whether the frame just decoded ended where the reset table puts the
  // next one (input_start: the table offset the decoder began at), allowing
  // for a pad byte left out at the end of a reset interval.
  bool EndsAtTableOffset(const LzxDecoder& decoder, std::uint64_t frame,
                         std::uint64_t input_start) const;
  // Where the interval after this one begins in the stream (the stream's
  // length after the last one); the interval must have a table entry.
  std::uint64_t NextResetOffset(std::uint64_t interval) const;
  // Where the interval's input may end: where the next interval begins, or
  // where the one after it begins when the next one's entry is damaged.
  std::uint64_t InputEnd(std::uint64_t interval) const;
  // How many of the stream's bytes the file holds (fewer where it was cut).
  std::uint64_t BytesInFile() const;
  std::unique_ptr<Worker> TakeWorker() const;
  void ReturnWorker(std::unique_ptr<Worker> worker) const;

  const ByteSource& source_;
  std::uint64_t stream_offset_;
  LzxParameters parameters_;
  ResetTable table_;
  std::shared_ptr<SpanCache> cache_;
  std::uint64_t owner_;
  std::uint64_t interval_bytes_;
  // Decoders are costly to set up (window, tables); idle ones are kept for
  // the next interval, at most one per thread that decoded at the same time.
  mutable std::mutex workers_mutex_;
  mutable std::vector<std::unique_ptr<Worker>> idle_workers_;
  // Last: its helper thread uses everything above, and goes first.
  std::unique_ptr<DecodeAhead> ahead_;
};

}  // namespace tarvolin
