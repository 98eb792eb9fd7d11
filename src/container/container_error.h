#pragma once
// How the container layer reports a help file it cannot read.
//
// The container code throws the storage component's own error type, so that
// a failure reaches the component's caller unchanged: a result code with the
// top bit set and a text that says what was wrong and where ("directory chunk
// 12: entry runs past the chunk end"). The archive adds the file's name in
// front when it parses a file.

#include <string>

#include "storage/its_storage.h"

namespace tarvolin {

// A structure of the file is damaged or not what a help file holds.
[[noreturn]] inline void ThrowCorrupt(const std::string& text) {
  throw StorageError(kFileCorrupt, text);
}

// The file is no help file at all (wrong signature, too short for a header).
[[noreturn]] inline void ThrowNotHelpFile(const std::string& text) {
  throw StorageError(kInvalidHeader, text);
}

}  // namespace tarvolin
