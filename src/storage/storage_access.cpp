#include "storage/storage_access.h"

#include <span>
#include <utility>

#include "common/message_pump.h"
#include "container/archive_registry.h"
#include "platform/codepage.h"
#include "storage/chm_reader.h"

namespace tarvolin {
namespace {

// The most UTF-16 characters a name inside a help file may have (the
// component's name buffer holds 400 with the terminator).
constexpr std::size_t kMaxNameChars = 399;

// The size of every request to a stream.
constexpr std::uint32_t kReadRequest = 64;

// Everything one read holds open, released in the reverse order of opening
// (stream, storages from the deepest up, root, component).
struct OpenChain {
  std::unique_ptr<ITStorage> component;
  std::unique_ptr<IStorage> root;
  std::vector<std::unique_ptr<IStorage>> storages;
  std::unique_ptr<IStream> stream;
  ~OpenChain() {
    stream.reset();
    while (!storages.empty()) storages.pop_back();
  }
};

}  // namespace

std::u16string ComponentName(const std::string& name) {
  std::u16string wide = codepage::ToUtf16(name, codepage::SystemCodePage());
  if (wide.size() > kMaxNameChars) wide.clear();
  return wide;
}

std::filesystem::path HelpFileDiskPath(const std::string& file_name) {
  return std::filesystem::path(file_name);
}

std::unique_ptr<ITStorage> CreateStorageComponent() {
  return CoCreateInstance(CLSID_ITStorage, nullptr, kInprocServer, IID_ITStorage);
}

std::string ShownElementName(std::string_view name, unsigned code_page) {
  // An ASCII name comes back from UTF-16 to UTF-8 as it was: most names are
  // spared both conversions.
  if (code_page == codepage::kUtf8 && codepage::IsAscii(name)) return std::string(name);
  return codepage::FromUtf16(ElementName(name), code_page);
}

void WalkArchive(const ChmArchive& archive, char separator, const WalkVisit& visit) {
  // An explicit stack stands in for recursion so that a help file with very
  // deeply nested folders cannot exhaust the call stack.
  // Each level keeps only the length of its prefix; the prefix itself is one
  // string shared by all levels, so memory grows with the depth, not with
  // its square.
  struct Level {
    std::size_t prefix_length;
    std::uint32_t next;  // the next child to visit, kNoNode at the end
  };
  const unsigned code_page = codepage::SystemCodePage();
  std::string prefix;
  std::vector<Level> stack;
  stack.push_back({0, archive.node(ChmArchive::kRoot).first_child});
  while (!stack.empty()) {
    const std::uint32_t index = stack.back().next;
    if (index != ChmArchive::kNoNode) {
      const ChmArchive::Node& node = archive.node(index);
      stack.back().next = node.next_sibling;
      if (!node.name().empty()) {
        std::string path = prefix + separator + ShownElementName(node.name(), code_page);
        visit(path, node.storage ? kTypeStorage : kTypeStream, index);
        if (node.storage) {
          stack.push_back({path.size(), node.first_child});
          prefix = std::move(path);
          continue;  // the messages for this element follow once its storage is walked
        }
      }
    }
    ProcessMessages();
    if (index == ChmArchive::kNoNode) {
      stack.pop_back();
      if (stack.empty()) break;
      prefix.resize(stack.back().prefix_length);
      ProcessMessages();  // the parent's element is done
    }
  }
}

namespace {

// Opens the stream that internal_path names below root: split on "/", every
// piece but the last a storage, the last the stream. The storages opened on
// the way go into storages.
std::unique_ptr<IStream> OpenInternalStream(IStorage& root, const std::string& file_name,
                                            const std::string& internal_path,
                                            std::vector<std::unique_ptr<IStorage>>& storages) {
  StringList pieces;
  SplitString('/', internal_path, pieces);
  if (pieces.empty())
    throw StorageError(kInvalidName,
                       file_name + ": \"" + internal_path + "\" names no internal file");

  IStorage* current = &root;
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    storages.push_back(
        current->OpenStorage(ComponentName(pieces[i]), nullptr, kModeShareDenyWrite, nullptr, 0));
    current = storages.back().get();
  }
  return current->OpenStream(ComponentName(pieces.back()), nullptr, kModeShareExclusive, 0);
}

}  // namespace

void ReadInternalFile(const std::filesystem::path& help_file, const std::string& file_name,
                      const std::string& internal_path, std::vector<std::uint8_t>& buffer) {
  CoInitialize(nullptr);
  OpenChain chain;
  chain.component = CreateStorageComponent();
  chain.root = chain.component->StgOpenStorage(help_file, kModeShareDenyWrite);
  chain.stream = OpenInternalStream(*chain.root, file_name, internal_path, chain.storages);

  ReadWholeStream(*chain.stream, file_name, internal_path, buffer);
}

void ReadWholeStream(IStream& stream, const std::string& file_name,
                     const std::string& internal_path, std::vector<std::uint8_t>& buffer) {
  buffer.clear();
  std::size_t total = 0;
  std::uint32_t count = 0;
  do {
    buffer.resize(total + kReadRequest);
    const std::span<std::uint8_t> request = std::span(buffer).subspan(total, kReadRequest);
    count = 0;
    stream.Read(request.data(), kReadRequest, &count);
    if (count > kReadRequest)
      throw StorageError(kReadFault, file_name + ": " + internal_path +
                                         ": the stream delivered more than was asked for");
    total += count;
  } while (count == kReadRequest);
  buffer.resize(total);
}

}  // namespace tarvolin
