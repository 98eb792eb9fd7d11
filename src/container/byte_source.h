#pragma once
// Where a parsed help file's bytes come from: a file on disk, read with
// positioned reads into the caller's bounded buffers, or bytes held in
// memory. Also the identity of a file on disk (used to recognise a file that
// was opened before).
//
// A file on disk is read, not mapped: a help file that is cut short or
// rewritten while it is read then gives an error, never a signal, and none
// of its pages count in the memory of the process.
//
// Ownership: a source owns its open file or its bytes. Thread safety:
// immutable after construction; ReadAt may be called from any number of
// threads at once.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tarvolin {

// What identifies one version of a file: the same device, inode, size and
// modification time mean the same bytes (for our purposes).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Looks the file up. Throws StorageError (kFileNotFound,
// kAccessDenied, ...) naming the file and the system's reason.
FileIdentity StatFile(const std::filesystem::path& path);

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // The size the bytes had when the source was opened; callers check every
  // region against it before they read or allocate.
  std::uint64_t size() const { return size_; }
  const FileIdentity& identity() const { return identity_; }

  // Fills out with the bytes from offset. Throws StorageError when the
  // region lies past size() or the bytes are no longer there (a file cut
  // short since it was opened); the text does not name the file, the caller
  // prefixes its name.
  virtual void ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
  // The same into a new array of length bytes.
  std::vector<std::uint8_t> Read(std::uint64_t offset, std::uint64_t length) const;

 protected:
  ByteSource() = default;
  // Throws StorageError when the region lies past size().
  void CheckRegion(std::uint64_t offset, std::uint64_t length) const;

  std::uint64_t size_ = 0;
  FileIdentity identity_;
};

// Bytes held in memory (tests, fuzzing).
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::vector<std::uint8_t> bytes);
  void ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override;

 private:
  std::vector<std::uint8_t> bytes_;
};

// A regular file on disk, held open.
class DiskSource final : public ByteSource {
 public:
  // Opens the file. Throws StorageError naming the file and the reason.
  explicit DiskSource(const std::filesystem::path& path);
  ~DiskSource() override;
  void ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override;

 private:
  int handle_ = -1;
};

}  // namespace tarvolin
