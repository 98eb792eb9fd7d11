#pragma once
// The two things both help-file readers do: walking the help file's tree
// and reading one internal file through the storage component.
//
// Internal names and paths are 8-bit text in the system code page
// (platform/codepage.h). Every call makes its own component objects and
// releases them before it returns; nothing stays open between calls.
//
// Thread safety: the functions share no state; one call may run per thread.
// WalkArchive calls ProcessMessages() (common/message_pump.h), so it belongs
// on the thread that builds readers.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "container/chm_archive.h"
#include "storage/its_storage.h"

namespace tarvolin {

// The help file's path on disk from the path a reader received. Its bytes
// are the file system's own, so they go over untouched and are not cut at
// the 399 characters that limit names inside a help file.
std::filesystem::path HelpFileDiskPath(const std::string& file_name);

// Makes the storage component. Throws StorageError.
std::unique_ptr<ITStorage> CreateStorageComponent();

// A name from the program's text as the component takes it: converted to
// UTF-16; a name that needs more than 399 UTF-16 characters becomes the
// empty name, which names nothing, so the open that uses it fails.
std::u16string ComponentName(const std::string& name);

// Walks the help file's tree depth first, as the storage component
// enumerates it: the elements of a storage in directory order, and
// everything below a sub-storage before the next element. For every element
// with a name, visit(path, type, node) is called, path being the parent's
// path, separator and the name converted to the system code page ("?" for
// what it cannot hold), node the element's node in archive; sub-storages are
// then walked whatever visit did. Pending window messages are processed
// after every element.
// An element's name (UTF-8, as the tree holds it) as the walk shows it: the
// storage interface's UTF-16 name converted to code_page ("?" for what it
// cannot hold).
std::string ShownElementName(std::string_view name, unsigned code_page);

using WalkVisit =
    std::function<void(const std::string& path, std::uint32_t type, std::uint32_t node)>;
void WalkArchive(const ChmArchive& archive, char separator, const WalkVisit& visit);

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

}  // namespace tarvolin
