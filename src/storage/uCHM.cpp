#include "storage/uCHM.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <span>
#include <stdexcept>
#include <utility>

#include "common/message_pump.h"
#include "platform/codepage.h"
#include "storage/HH_ITS.h"
#include "storage/uSystemHelper.h"

namespace tarvolin {
namespace {

// The most UTF-16 characters a name inside a help file may have (the
// component's name buffer holds 400 with the terminator).
constexpr std::size_t kMaxNameChars = 399;

// The size of every request to a stream.
constexpr std::uint32_t kReadRequest = 64;

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

bool IsBlank(const std::string& text) {
  for (char c : text)
    if (!IsBlankOrControl(c)) return false;
  return true;
}

// A name from the program's text (system code page) as the component takes
// it. A name too long for the component's buffer becomes the empty name,
// which names nothing, so the open that uses it fails.
std::u16string ComponentName(const std::string& name) {
  std::u16string wide = codepage::ToUtf16(name, codepage::SystemCodePage());
  if (wide.size() > kMaxNameChars) wide.clear();
  return wide;
}

// The help file's own path on disk. Its bytes are the file system's own
// (system code page), so they are handed over untouched and not cut.
std::filesystem::path DiskPath(const std::string& file_name) {
  return std::filesystem::path(file_name);
}

std::unique_ptr<ITStorage> CreateComponent() {
  return CoCreateInstance(CLSID_ITStorage, nullptr, CLSCTX_INPROC_SERVER, IID_ITStorage);
}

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

// Reads one internal file the way both readers do: the help file is opened
// anew, the path is split on "/" and followed storage by storage, and the
// stream is read in requests of 64 bytes until one delivers fewer.
void ReadInternalFile(const std::filesystem::path& help_file, const std::string& file_name,
                      const std::string& internal_path, std::vector<std::uint8_t>& buffer) {
  CoInitialize(nullptr);
  OpenChain chain;
  chain.component = CreateComponent();
  chain.root = chain.component->StgOpenStorage(help_file, STGM_SHARE_DENY_WRITE);

  TStringList pieces;
  SplitString('/', internal_path, pieces);
  if (pieces.empty())
    throw EStorageError(STG_E_INVALIDNAME,
                        file_name + ": \"" + internal_path + "\" names no internal file");

  IStorage* current = chain.root.get();
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    chain.storages.push_back(
        current->OpenStorage(ComponentName(pieces[i]), nullptr, STGM_SHARE_DENY_WRITE, nullptr, 0));
    current = chain.storages.back().get();
  }
  chain.stream = current->OpenStream(ComponentName(pieces.back()), nullptr, STGM_SHARE_EXCLUSIVE, 0);

  buffer.clear();
  std::size_t total = 0;
  std::uint32_t count = 0;
  do {
    buffer.resize(total + kReadRequest);
    const std::span<std::uint8_t> request = std::span(buffer).subspan(total, kReadRequest);
    count = 0;
    chain.stream->Read(request.data(), kReadRequest, &count);
    if (count > kReadRequest)
      throw EStorageError(STG_E_READFAULT, file_name + ": " + internal_path +
                                               ": the stream delivered more than was asked for");
    total += count;
  } while (count == kReadRequest);
  buffer.resize(total);
}

// The help file's code page follows from the locale record of its system
// data; without one its text is taken to be in the system code page.
unsigned HelpFileCodePage(const TSystemHelper& system) {
  if (system.LocaleOffset() < 0) return codepage::SystemCodePage();
  return codepage::CodePageForLocale(static_cast<std::uint32_t>(system.LocaleId()));
}

// Text of the help file handed out in the system code page; unchanged when
// both code pages are the same.
std::string ToSystemText(const std::string& text, const TSystemHelper& system) {
  return codepage::Convert(text, HelpFileCodePage(system), codepage::SystemCodePage());
}

// The title is shown as zero-terminated text: it ends at its first zero byte.
std::string TitleText(const TSystemHelper& system) {
  const std::string& title = system.Title();
  return ToSystemText(title.substr(0, title.find('\0')), system);
}

// The walk shared by both readers: depth first, every storage's elements in
// the component's order, everything below a storage before the storage's
// next element, the window's pending messages processed after every element.
// An explicit stack stands in for recursion so that a help file with very
// deeply nested folders cannot exhaust the call stack. visit(path, type) is
// called for every named element with its path (prefix, separator, name in
// the system code page); storages are then walked whatever visit did.
template <typename Visit>
void WalkStorage(const std::string& prefix, IStorage& storage, char separator, Visit visit) {
  struct Level {
    std::string prefix;
    std::unique_ptr<IStorage> owned;  // empty for the storage the walk started with
    std::unique_ptr<IEnumSTATSTG> elements;
  };
  std::vector<Level> stack;
  stack.push_back({prefix, nullptr, storage.EnumElements(0, nullptr, 0)});
  while (!stack.empty()) {
    STATSTG element;
    std::uint32_t fetched = 0;
    const HRESULT answer = stack.back().elements->Next(1, &element, &fetched);
    if (answer == S_OK && !element.pwcsName.empty()) {
      const std::string path = stack.back().prefix + separator +
                               codepage::FromUtf16(element.pwcsName, codepage::SystemCodePage());
      visit(path, element.type);
      if (element.type == STGTY_STORAGE) {
        IStorage& parent = stack.back().owned ? *stack.back().owned : storage;
        auto sub = parent.OpenStorage(element.pwcsName, nullptr, STGM_SHARE_DENY_WRITE, nullptr, 0);
        auto elements = sub->EnumElements(0, nullptr, 0);
        CoTaskMemFree(element);
        stack.push_back({path, std::move(sub), std::move(elements)});
        continue;  // the messages for this element follow once its storage is walked
      }
      CoTaskMemFree(element);
    }
    ProcessMessages();
    if (answer != S_OK) {
      stack.pop_back();
      if (!stack.empty()) ProcessMessages();  // the parent's element is done
    }
  }
}

// The extension of a path for the contents reader: from the last full stop
// to the end, when no backslash or colon comes after it; ASCII letters in
// capitals. A slash does not end the search.
std::string UpperExtension(const std::string& path) {
  const std::size_t at = codepage::FindLastDelimiter(path, ".\\:", codepage::SystemCodePage());
  if (at == std::string::npos || path[at] != '.') return std::string();
  std::string extension = path.substr(at);
  for (char& c : extension)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return extension;
}

}  // namespace

void SplitString(char separator, std::string text, TStringList& list) {
  list.clear();
  // Each piece is cut off the front of the text; a text without separator
  // is one piece. Pieces that are empty or only blanks and control
  // characters are left out; the others are kept as they are.
  while (!text.empty()) {
    const std::size_t at = text.find(separator);
    std::string piece;
    if (at == std::string::npos) {
      piece = std::move(text);
      text.clear();
    } else {
      piece = text.substr(0, at);
      text.erase(0, at + 1);
    }
    if (!IsBlank(piece)) list.push_back(std::move(piece));
  }
}

std::string ArrayToString(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

void SaveStringToFile(const std::string& file_name, const std::string& text) {
  std::size_t length = text.size();
  if (length > 1 && text[length - 2] == '\r' && text[length - 1] == '\n') length -= 2;
  std::ofstream out(DiskPath(file_name), std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error(file_name + ": cannot create the file: " + std::strerror(errno));
  out.write(text.data(), static_cast<std::streamsize>(length));
  out.flush();
  if (!out) throw std::runtime_error(file_name + ": cannot write the file: " + std::strerror(errno));
}

// ---------------------------------------------------------------------------
// TChmReader

TChmReader::TChmReader(const std::string& file_name)
    : FSystem(std::make_unique<TSystemHelper>()), FPath(DiskPath(file_name)), FFileName(file_name) {
  // COM is initialised by the program at start; this needs no apartment.
  auto component = CreateComponent();
  auto root = component->StgOpenStorage(FPath, STGM_SHARE_DENY_WRITE);
  ScanStorage(std::string(), *root);
  // The system data are parsed where they were read, in memory; no copy of
  // them goes to disk.
  FSystem->LoadFromBytes(ReadStream("#SYSTEM"));
}

TChmReader::~TChmReader() = default;

std::string TChmReader::GetTitle() const { return TitleText(*FSystem); }

const TArrChar& TChmReader::ReadStream(const std::string& internal_path) {
  ReadInternalFile(FPath, FFileName, internal_path, FBuffer);
  return FBuffer;
}

void TChmReader::ScanStorage(const std::string& prefix, IStorage& storage) {
  WalkStorage(prefix, storage, '\\', [this](const std::string& path, std::uint32_t type) {
    if (type != STGTY_STORAGE) FFiles.push_back(path);
  });
}

// ---------------------------------------------------------------------------
// TChmReaderNew

TChmReaderNew::TChmReaderNew(const std::string& file_name)
    : FSystem(std::make_unique<TSystemHelper>()), FPath(DiskPath(file_name)), FFileName(file_name) {
  CoInitialize(nullptr);
  auto component = CreateComponent();
  auto root = component->StgOpenStorage(FPath, STGM_READ);
  ScanStorage(std::string(), *root);
  FSystem->LoadFromBytes(ReadStream("#SYSTEM"));
}

TChmReaderNew::~TChmReaderNew() = default;

std::string TChmReaderNew::GetTitle() const { return TitleText(*FSystem); }

std::string TChmReaderNew::GetContentsText() {
  if (FContentsPath.empty()) return std::string();
  return ToSystemText(ReadStreamText(FContentsPath), *FSystem);
}

std::string TChmReaderNew::ReadStreamText(const std::string& internal_path) {
  const TArrCharNew& bytes = ReadStream(internal_path);
  std::string text = ArrayToString(bytes);
  return text.substr(0, text.find('\0'));
}

const TArrCharNew& TChmReaderNew::ReadStream(const std::string& internal_path) {
  ReadInternalFile(FPath, FFileName, internal_path, FBuffer);
  return FBuffer;
}

void TChmReaderNew::ScanStorage(const std::string& prefix, IStorage& storage) {
  WalkStorage(prefix, storage, '/', [this](const std::string& path, std::uint32_t type) {
    if (type == STGTY_STORAGE) return;  // walked whatever its name, never listed
    const std::string extension = UpperExtension(path);
    if (extension == ".HTM" || extension == ".HTML")
      FFiles.push_back(path);
    else if (extension == ".HHC")
      FContentsPath = path;  // the last contents file met wins
  });
}

}  // namespace tarvolin
