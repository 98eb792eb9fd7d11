#pragma once
// Sequential reading of one directory entry's bytes, from either section.
//
// Built for many small reads (the readers above ask for 64 bytes at a
// time): for the compressed section the reader holds on to the decoded
// interval it is in, so a read costs one copy and no cache lookup until it
// crosses into the next interval.
//
// Ownership: keeps its archive alive. Not thread safe: one reader per thread.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "container/chm_archive.h"

namespace tarvolin {

class EntryReader {
 public:
  // Checks the entry against its section; throws StorageError naming the
  // help file and the entry when its bytes cannot be read.
  EntryReader(std::shared_ptr<const ChmArchive> archive, const DirectoryEntry& entry);
  // The same for the entry of a stream node of the archive's tree.
  EntryReader(const std::shared_ptr<const ChmArchive>& archive, std::uint32_t node);

  std::uint64_t size() const { return length_; }
  std::uint64_t position() const { return position_; }

  // Copies up to out.size() bytes from the current position and moves on;
  // returns the count, fewer only at the end. Throws StorageError when the
  // compressed data is damaged.
  std::size_t Read(std::span<std::uint8_t> out);

  // Moves on as Read(n bytes) would, decoding and checking every byte it
  // passes and throwing as Read does, but copies the compressed section's
  // bytes nowhere (a test of the entry needs them decoded, not moved).
  // Bytes of section 0 are read into `scratch`, which grows to hold them
  // (up to n bytes): a test that passes only compressed entries never
  // allocates it.
  std::size_t Skip(std::size_t n, std::vector<std::uint8_t>& scratch);

  // Moves on by up to n bytes and shows them without copying: a view into
  // the decoded interval (so it ends at the interval's end), valid until
  // the next call; bytes of section 0 are read into `scratch`, which grows
  // to hold them. Empty only at the entry's end. Throws as Read does.
  std::span<const std::uint8_t> ReadView(std::size_t n, std::vector<std::uint8_t>& scratch);

 private:
  [[noreturn]] void Fail(const std::string& reason) const;
  // Read's work for up to n bytes; copies them into out only with `copy`
  // (out then holds n bytes). Section 0 always reads into out.
  std::size_t Pass(std::size_t n, std::span<std::uint8_t> out, bool copy);
  // Makes span_ the decoded interval that holds section offset `at`.
  void EnterIntervalOf(std::uint64_t at);

  std::shared_ptr<const ChmArchive> archive_;
  std::string name_;
  const CompressedSection* compressed_ = nullptr;  // null for section 0
  std::uint64_t offset_ = 0;                       // start in the entry's section
  std::uint64_t length_ = 0;
  std::uint64_t position_ = 0;
  std::shared_ptr<const DecodedSpan> span_;  // section 1: the interval being read
};

}  // namespace tarvolin
