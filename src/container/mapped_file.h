#pragma once
// A whole file mapped read-only into memory, and the identity of a file on
// disk (used to recognise a file that was opened before).
//
// Ownership: a MappedFile owns its mapping and unmaps it when destroyed; the
// span it hands out is valid as long as the object lives. Immutable after
// construction, so it may be read from any number of threads.

#include <cstdint>
#include <filesystem>
#include <span>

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

class MappedFile {
 public:
  // Maps the whole file. Throws StorageError naming the file and reason.
  explicit MappedFile(const std::filesystem::path& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
  const FileIdentity& identity() const { return identity_; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  FileIdentity identity_;
};

}  // namespace tarvolin
