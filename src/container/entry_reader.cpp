/*
 * Reads one directory entry's bytes in order, either from the file's uncompressed data (section 0)
 * or from the compressed section (section 1). The constructor checks the entry's range against its
 * section. Read, Skip and ReadView all move position_ forward. For compressed data, the current
 * reset interval is kept in span_ and a new one is fetched only when the position leaves it. Every
 * failure is rethrown with the archive's display name and the entry's name in front.
 */
#include "container/entry_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/byte_reader.h"
#include "container/container_error.h"

namespace tarvolin {

EntryReader::EntryReader(std::shared_ptr<const ChmArchive> archive, const DirectoryEntry& entry)
    : archive_(std::move(archive)),
      name_(entry.name),
      offset_(entry.offset),
      length_(entry.length) {
  if (entry.section == 0) {
    if (!RangeFits(entry.offset, entry.length, archive_->uncompressed_size()))
      Fail("data lies outside the file");
  } else if (entry.section == 1) {
    compressed_ = archive_->compressed();
    if (compressed_ == nullptr) Fail(archive_->compressed_error());
    if (!RangeFits(entry.offset, entry.length, compressed_->length()))
      Fail("data lies outside the compressed section");
  } else {
    Fail("unknown section " + std::to_string(entry.section));
  }
}

EntryReader::EntryReader(const std::shared_ptr<const ChmArchive>& archive, std::uint32_t node)
    : EntryReader(archive, archive->StreamEntry(node)) {}

void EntryReader::Fail(const std::string& reason) const {
  ThrowCorrupt(archive_->display_name() + ": " + name_ + ": " + reason);
}

std::size_t EntryReader::Read(std::span<std::uint8_t> out) { return Pass(out.size(), out, true); }

std::size_t EntryReader::Skip(std::size_t n, std::vector<std::uint8_t>& scratch) {
  // Compressed data is walked with Pass without copying anything, while uncompressed data is read
  // into scratch through ReadView.
  if (compressed_ != nullptr) return Pass(n, {}, false);
  return ReadView(n, scratch).size();
}

std::span<const std::uint8_t> EntryReader::ReadView(std::size_t n,
                                                    std::vector<std::uint8_t>& scratch) {
  // The request is clipped to what is left of the entry: with length_ 100, position_ 90 and n 50,
  // wanted is 10.
  const std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(n, length_ - position_));
  if (compressed_ == nullptr) {
    // Uncompressed bytes have no buffer to point into, so they are copied into scratch, which
    // grows but never shrinks.
    if (scratch.size() < wanted) scratch.resize(wanted);
    return std::span<const std::uint8_t>(scratch).first(Read(std::span(scratch).first(wanted)));
  }
  if (wanted == 0) return {};
  const std::uint64_t at = offset_ + position_;
  EnterIntervalOf(at);
  const std::size_t from = static_cast<std::size_t>(at - span_->start);
  // The view ends at the current interval's end, so it may be shorter than wanted.
  const std::size_t count = std::min(wanted, span_->bytes.size() - from);
  position_ += count;
  return {span_->bytes.data() + from, count};
}

void EntryReader::EnterIntervalOf(std::uint64_t at) {
  // While at stays inside the current interval nothing is fetched, so a read in order fetches each
  // interval once.
  if (span_ && at >= span_->start && at < span_->start + span_->bytes.size()) return;
  try {
    span_ = compressed_->IntervalAt(at);
  } catch (const StorageError& e) {
    Fail(e.what());
  }
  // A damaged stream may decode to fewer bytes than the interval should
  // hold; never index past what is there.
  if (at < span_->start || at >= span_->start + span_->bytes.size())
    Fail("compressed data ends early");
}

std::size_t EntryReader::Pass(std::size_t n, std::span<std::uint8_t> out, bool copy) {
  const std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(n, length_ - position_));
  std::size_t done = 0;
  if (compressed_ == nullptr) {
    try {
      archive_->ReadUncompressed(offset_ + position_, out.first(wanted));
    } catch (const StorageError& e) {
      Fail(e.what());
    }
    done = wanted;
  }
  while (done < wanted) {
    const std::uint64_t at = offset_ + position_ + done;
    EnterIntervalOf(at);
    const std::size_t from = static_cast<std::size_t>(at - span_->start);
    // Each step copies at most up to the interval's end: with an interval starting at 0 holding
    // 32768 bytes, at 32760 and 20 wanted, 8 bytes come from it and 12 from the next.
    const std::size_t count = std::min(wanted - done, span_->bytes.size() - from);
    if (copy) std::memcpy(out.data() + done, span_->bytes.data() + from, count);
    done += count;
  }
  // position_ moves only after the whole range passed; a failure midway leaves it where it was.
  position_ += done;
  return done;
}

}  // namespace tarvolin
