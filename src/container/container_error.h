#pragma once
// How the container layer reports a help file it cannot read, and the result
// codes its callers see.
//
// A failure is a StorageError: a result code with the top bit set and a text
// that says what was wrong and where ("directory chunk 12: entry runs past the
// chunk end"). The archive adds the file's name in front when it parses a
// file. The storage component above passes these errors on unchanged and
// raises the same type for its own failures.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tarvolin {

using HRESULT = std::int32_t;

// Result codes, with the values that the structured-storage interfaces give
// them. They carry names of their own so that they can never meet the
// macros that <windows.h> defines for the same codes (S_OK, STG_E_...).
constexpr HRESULT kOk = 0;
constexpr HRESULT kFalse = 1;
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT kInvalidArgument = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT kOutOfMemory = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT kClassNotRegistered = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT kNoInterface = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80030002u);
constexpr HRESULT kPathNotFound = static_cast<HRESULT>(0x80030003u);
constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80030005u);
constexpr HRESULT kInvalidName = static_cast<HRESULT>(0x800300FCu);
constexpr HRESULT kReadFault = static_cast<HRESULT>(0x8003001Eu);
constexpr HRESULT kFileAlreadyExists = static_cast<HRESULT>(0x80030050u);
constexpr HRESULT kInvalidHeader = static_cast<HRESULT>(0x800300FBu);
constexpr HRESULT kFileCorrupt = static_cast<HRESULT>(0x80030109u);

inline bool Failed(HRESULT hr) { return hr < 0; }

// The error raised by every failing call of the container and of the storage
// component above it.
class StorageError : public std::runtime_error {
 public:
  StorageError(HRESULT code, const std::string& text) : std::runtime_error(text), code_(code) {}
  HRESULT ErrorCode() const { return code_; }

 private:
  HRESULT code_;
};

// A structure of the file is damaged or not what a help file holds.
[[noreturn]] inline void ThrowCorrupt(const std::string& text) {
  throw StorageError(kFileCorrupt, text);
}

// The file is no help file at all (wrong signature, too short for a header).
[[noreturn]] inline void ThrowNotHelpFile(const std::string& text) {
  throw StorageError(kInvalidHeader, text);
}

}  // namespace tarvolin
