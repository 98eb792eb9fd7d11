/*
 * Reads regions of bytes, each checked against the size recorded at opening. Read allocates and
 * delegates to ReadAt, which MemorySource serves from its vector.
 */
#include "container/byte_source.h"

#include <cstring>
#include <string>
#include <utility>

#include "common/byte_reader.h"
#include "container/container_error.h"
#include "platform/page_prefault.h"

namespace tarvolin {

std::vector<std::uint8_t> ByteSource::Read(std::uint64_t offset, std::uint64_t length) const {
  CheckRegion(offset, length);  // before the allocation
  std::vector<std::uint8_t> bytes;
  ReservePrefaulted(bytes, static_cast<std::size_t>(length));
  bytes.resize(static_cast<std::size_t>(length));
  ReadAt(offset, bytes);
  return bytes;
}

void ByteSource::CheckRegion(std::uint64_t offset, std::uint64_t length) const {
  // RangeFits never adds offset and length, so a huge length cannot wrap around and pass.
  if (!RangeFits(offset, length, size_))
    ThrowCorrupt("read of " + std::to_string(length) + " bytes at " + std::to_string(offset) +
                 " lies outside the file");
}

MemorySource::MemorySource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
  size_ = bytes_.size();
  // Only the identity's size is set; the other fields keep their zero defaults.
  identity_.size = size_;
}

void MemorySource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
  CheckRegion(offset, out.size());
  // memcpy is skipped for an empty region, where the vector's data pointer may be null.
  if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
}

}  // namespace tarvolin
