#pragma once
// The storage component: presents a Compiled HTML Help file as a tree of
// storages (folders) and streams (files).
//
// The shape follows the structured-storage interfaces (ITStorage, IStorage,
// IEnumSTATSTG, IStream) so that the readers above it can be written against
// them, but the inside is plain C++: objects are owned through unique_ptr
// instead of reference counting, and a failing call throws StorageError,
// which carries a result code with its top bit set and a text that names what
// was wrong and where.
//
// Thread safety: every object may be used from any thread, but one object
// must not be used by two threads at once. Objects opened on the same help
// file share one parsed copy of it (see ChmArchive), which is thread safe.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "container/container_error.h"

namespace tarvolin {

class ChmArchive;

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
  friend bool operator==(const GUID&, const GUID&) = default;
};

constexpr GUID CLSID_ITStorage = {
    0x5D02926A, 0x212E, 0x11D0, {0x9D, 0xF9, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC}};
constexpr GUID IID_ITStorage = {
    0x88CC31DE, 0x27AB, 0x11D0, {0x9D, 0xF9, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC}};
constexpr std::uint32_t kInprocServer = 1;  // the context that CoCreateInstance takes

// Element types in STATSTG::type.
constexpr std::uint32_t kTypeStorage = 1;
constexpr std::uint32_t kTypeStream = 2;

// Open modes; every access is read-only, so they are taken and ignored.
constexpr std::uint32_t kModeRead = 0x00;
constexpr std::uint32_t kModeShareExclusive = 0x10;
constexpr std::uint32_t kModeShareDenyWrite = 0x20;

// One element of a storage as the enumerator hands it out.
struct STATSTG {
  std::u16string pwcsName;   // the element's own name, no separators
  std::uint32_t type = 0;    // kTypeStorage or kTypeStream
  std::uint64_t cbSize = 0;  // a stream's length in bytes; 0 for a storage
};

class IStream {
 public:
  virtual ~IStream() = default;
  // Copies up to cb bytes into buffer; *pcbRead receives the count. Fewer
  // than cb bytes only at the stream's end (0 at the very end). Throws
  // StorageError when the data cannot be decoded.
  virtual void Read(void* buffer, std::uint32_t cb, std::uint32_t* pcbRead) = 0;
  // The stream's length in bytes.
  virtual std::uint64_t Size() const = 0;
};

class IEnumSTATSTG {
 public:
  virtual ~IEnumSTATSTG() = default;
  // Fills up to celt elements; returns kOk when all celt came back,
  // kFalse when fewer (0 at the end of the storage).
  virtual HRESULT Next(std::uint32_t celt, STATSTG* rgelt, std::uint32_t* pceltFetched) = 0;
};

class IStorage {
 public:
  virtual ~IStorage() = default;
  // The direct elements, in the help file's directory order. Kept because
  // the interface has it (the program's readers walk the tree through the
  // container); the reserved parameters are the interface's and unused.
  virtual std::unique_ptr<IEnumSTATSTG> EnumElements(std::uint32_t reserved1, void* reserved2,
                                                     std::uint32_t reserved3) = 0;
  virtual std::unique_ptr<IStorage> OpenStorage(std::u16string_view name, void* priority,
                                                std::uint32_t mode, void* exclude,
                                                std::uint32_t reserved) = 0;
  // On the root storage name may also be a whole path that begins with a
  // backslash and has backslashes between names ("\html\intro.htm").
  virtual std::unique_ptr<IStream> OpenStream(std::u16string_view name, void* reserved1,
                                              std::uint32_t mode, std::uint32_t reserved2) = 0;
};

class ITStorage {
 public:
  virtual ~ITStorage() = default;
  // Opens a help file; returns its root storage. Throws StorageError. The
  // UTF-16 path is the interface's form, kept for its shape; the program
  // opens files by the overload below.
  virtual std::unique_ptr<IStorage> StgOpenStorage(std::u16string_view path, IStorage* priority,
                                                   std::uint32_t mode, void* exclude,
                                                   std::uint32_t reserved) = 0;
  // The same, for a path already in the file system's own form.
  virtual std::unique_ptr<IStorage> StgOpenStorage(const std::filesystem::path& path,
                                                   std::uint32_t mode) = 0;
};

// The parsed copy of the help file, as the storage component opens it: from
// the process's registry (container/archive_registry.h), so a second open
// costs a stat() and a lookup. Throws StorageError naming the file and the
// reason; an empty path names no file (kInvalidName).
std::shared_ptr<const ChmArchive> OpenArchive(const std::filesystem::path& help_file);

// An element's name as the component hands it out: the help file's UTF-8
// name in UTF-16, each byte that starts no UTF-8 character as U+FFFD.
std::u16string ElementName(std::string_view name);

// Kept for the shape of the interface: there is no apartment to set up.
void CoInitialize(void* reserved);

// Makes the component. Throws StorageError (kClassNotRegistered,
// kNoInterface) for any class or interface other than ITStorage's.
std::unique_ptr<ITStorage> CoCreateInstance(const GUID& clsid, void* outer, std::uint32_t context,
                                            const GUID& iid);

// Frees the name of an element handed out by Next. Kept because the
// interface hands names out so; an element's name is a value here, so this
// only empties it.
void CoTaskMemFree(STATSTG& element);

}  // namespace tarvolin
