#pragma once
// The compressed section (section 1): one LZX stream, read one reset
// interval at a time. Any byte range is read by decoding from the nearest
// reset point before it; decoded intervals go into a shared SpanCache, so a
// run of reads through the section decodes every byte about once.
//
// Ownership: does not own the compressed bytes (they belong to the archive,
// which outlives it); shares the cache with other sections.
// Thread safety: const members may be called from any thread at once.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "container/control_data.h"
#include "container/reset_table.h"
#include "container/span_cache.h"

namespace tarvolin {

class LzxDecoder;

class CompressedSection {
 public:
  // stream: the whole LZX stream (the Content file).
  CompressedSection(std::span<const std::uint8_t> stream, LzxParameters parameters, ResetTable table,
                    std::shared_ptr<SpanCache> cache);
  ~CompressedSection();
  CompressedSection(const CompressedSection&) = delete;
  CompressedSection& operator=(const CompressedSection&) = delete;

  // The decompressed length.
  std::uint64_t length() const { return table_.uncompressed_length; }
  // Bytes of output per reset interval; interval k starts at k * this.
  std::uint64_t interval_bytes() const { return interval_bytes_; }

  // The decoded interval that holds the section offset `offset` (which must
  // be < length()). Throws StorageError when the stream is damaged.
  std::shared_ptr<const DecodedSpan> IntervalAt(std::uint64_t offset) const;

 private:
  std::shared_ptr<DecodedSpan> Decode(std::uint64_t interval) const;
  std::unique_ptr<LzxDecoder> TakeDecoder() const;
  void ReturnDecoder(std::unique_ptr<LzxDecoder> decoder) const;

  std::span<const std::uint8_t> stream_;
  LzxParameters parameters_;
  ResetTable table_;
  std::shared_ptr<SpanCache> cache_;
  std::uint64_t owner_;
  std::uint64_t interval_bytes_;
  // Decoders are costly to set up (window, tables); idle ones are kept for
  // the next interval, at most one per thread that decoded at the same time.
  mutable std::mutex decoders_mutex_;
  mutable std::vector<std::unique_ptr<LzxDecoder>> idle_decoders_;
};

}  // namespace tarvolin
