#pragma once
// The two things both help-file readers do through the storage component:
// walking the storage tree and reading one internal file.
//
// Internal names and paths are 8-bit text in the system code page
// (platform/codepage.h). Every call makes its own component objects and
// releases them before it returns; nothing stays open between calls.
//
// Thread safety: the functions share no state; one call may run per thread.
// WalkStorage calls ProcessMessages() (common/message_pump.h), so it belongs
// on the thread that builds readers.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "storage/its_storage.h"

namespace tarvolin {

// The help file's path on disk from the path a reader received. Its bytes
// are the file system's own, so they go over untouched and are not cut at
// the 399 characters that limit names inside a help file.
std::filesystem::path HelpFileDiskPath(const std::string& file_name);

// Makes the storage component. Throws StorageError.
std::unique_ptr<ITStorage> CreateStorageComponent();

// How many streams the help file's tree holds, for sizing lists ahead of a
// walk: its parsed copy is kept by the process, so this costs a stat() and
// a lookup right after an open. 0 when the file cannot be opened (the walk
// then reports why).
std::size_t StreamCount(const std::filesystem::path& help_file);

// A name from the program's text as the component takes it: converted to
// UTF-16; a name that needs more than 399 UTF-16 characters becomes the
// empty name, which names nothing, so the open that uses it fails.
std::u16string ComponentName(const std::string& name);

// Walks storage depth first: its elements in the component's order, and
// everything below a sub-storage before the next element. For every element
// with a name, visit(path, type) is called, path being prefix, separator and
// the name converted to the system code page ("?" for what it cannot hold);
// sub-storages are then walked with that path as their prefix, whatever
// visit did. Pending window messages are processed after every element.
// Throws StorageError when a storage cannot be opened.
void WalkStorage(const std::string& prefix, IStorage& storage, char separator,
                 const std::function<void(const std::string& path, std::uint32_t type)>& visit);

// Reads one internal file into buffer (replacing what it held): opens the
// help file anew, splits internal_path on "/" (SplitString: pieces of blanks
// left out), opens every piece but the last as a storage and the last as a
// stream, and reads it in requests of 64 bytes until one delivers fewer.
// file_name names the help file in messages. Throws StorageError when any
// open or read fails or the path leaves no piece.
void ReadInternalFile(const std::filesystem::path& help_file, const std::string& file_name,
                      const std::string& internal_path, std::vector<std::uint8_t>& buffer);

// The read loop of ReadInternalFile: reads the whole stream into buffer
// (replacing what it held) in requests of 64 bytes until one delivers fewer.
// Throws StorageError when a read delivers more than it was asked for.
void ReadWholeStream(IStream& stream, const std::string& file_name,
                     const std::string& internal_path, std::vector<std::uint8_t>& buffer);

// A help file held open for a run of reads: the decoding job's. Open finds
// an internal file exactly as ReadInternalFile does (the same split of the
// path, the same opens, the same failures), but the help file is opened
// once, at the first read, not once per read, and the caller reads the
// stream in pieces of its own size.
//
// Ownership: keeps the help file's root storage (and so its parsed copy)
// while it lives. One thread at a time.
class InternalFileSource {
 public:
  // file_name names the help file in messages.
  InternalFileSource(std::filesystem::path help_file, std::string file_name);
  ~InternalFileSource();
  InternalFileSource(const InternalFileSource&) = delete;
  InternalFileSource& operator=(const InternalFileSource&) = delete;

  // Opens the internal file for reading. Throws StorageError as
  // ReadInternalFile does; a help file that cannot be opened is tried again
  // at the next call.
  std::unique_ptr<IStream> Open(const std::string& internal_path);

 private:
  std::filesystem::path help_file_;
  std::string file_name_;
  std::unique_ptr<ITStorage> component_;
  std::unique_ptr<IStorage> root_;
};

}  // namespace tarvolin
