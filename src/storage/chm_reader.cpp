#include "storage/chm_reader.h"

#include <span>
#include <utility>

#include "common/blank_text.h"
#include "platform/codepage.h"
#include "storage/its_storage.h"
#include "storage/output_file.h"
#include "storage/storage_access.h"
#include "storage/system_data.h"

namespace tarvolin {
namespace {

// The help file's code page follows from the locale record of its system
// data; without one its text is taken to be in the system code page.
unsigned HelpFileCodePage(const SystemData& system) {
  if (system.LocaleOffset() < 0) return codepage::SystemCodePage();
  return codepage::CodePageForLocale(static_cast<std::uint32_t>(system.LocaleId()));
}

// Text of the help file handed out in the system code page; unchanged when
// both code pages are the same.
std::string ToSystemText(const std::string& text, const SystemData& system) {
  return codepage::Convert(text, HelpFileCodePage(system), codepage::SystemCodePage());
}

// The title is shown as zero-terminated text: it ends at its first zero byte.
std::string TitleText(const SystemData& system) {
  const std::string& title = system.Title();
  return ToSystemText(title.substr(0, title.find('\0')), system);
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

void SplitString(char separator, std::string text, StringList& list) {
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
    if (!IsBlankText(piece)) list.push_back(std::move(piece));
  }
}

std::string ArrayToString(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

void SaveStringToFile(const std::string& file_name, const std::string& text) {
  std::size_t length = text.size();
  if (length > 1 && text[length - 2] == '\r' && text[length - 1] == '\n') length -= 2;
  WriteWholeFile(file_name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), length));
}

// ---------------------------------------------------------------------------
// ChmReader

ChmReader::ChmReader(const std::string& file_name)
    : system_(std::make_unique<SystemData>()), path_(HelpFileDiskPath(file_name)), file_name_(file_name) {
  // COM is initialised by the program at start; this needs no apartment.
  auto component = CreateStorageComponent();
  auto root = component->StgOpenStorage(path_, kModeShareDenyWrite);
  ScanStorage(std::string(), *root);
  // The system data are parsed where they were read, in memory; no copy of
  // them goes to disk.
  system_->LoadFromBytes(ReadStream("#SYSTEM"));
}

ChmReader::~ChmReader() = default;

std::string ChmReader::GetTitle() const { return TitleText(*system_); }

const ByteArray& ChmReader::ReadStream(const std::string& internal_path) {
  ReadInternalFile(path_, file_name_, internal_path, buffer_);
  return buffer_;
}

void ChmReader::ScanStorage(const std::string& prefix, IStorage& storage) {
  WalkStorage(prefix, storage, '\\', [this](const std::string& path, std::uint32_t type) {
    if (type != kTypeStorage) files_.push_back(path);
  });
}

// ---------------------------------------------------------------------------
// ContentsReader

ContentsReader::ContentsReader(const std::string& file_name)
    : system_(std::make_unique<SystemData>()), path_(HelpFileDiskPath(file_name)), file_name_(file_name) {
  CoInitialize(nullptr);
  auto component = CreateStorageComponent();
  auto root = component->StgOpenStorage(path_, kModeRead);
  ScanStorage(std::string(), *root);
  system_->LoadFromBytes(ReadStream("#SYSTEM"));
}

ContentsReader::~ContentsReader() = default;

std::string ContentsReader::GetTitle() const { return TitleText(*system_); }

std::string ContentsReader::GetContentsText() {
  if (contents_path_.empty()) return std::string();
  return ToSystemText(ReadStreamText(contents_path_), *system_);
}

std::string ContentsReader::ReadStreamText(const std::string& internal_path) {
  const ByteArray& bytes = ReadStream(internal_path);
  std::string text = ArrayToString(bytes);
  return text.substr(0, text.find('\0'));
}

const ByteArray& ContentsReader::ReadStream(const std::string& internal_path) {
  ReadInternalFile(path_, file_name_, internal_path, buffer_);
  return buffer_;
}

void ContentsReader::ScanStorage(const std::string& prefix, IStorage& storage) {
  WalkStorage(prefix, storage, '/', [this](const std::string& path, std::uint32_t type) {
    if (type == kTypeStorage) return;  // walked whatever its name, never listed
    const std::string extension = UpperExtension(path);
    if (extension == ".HTM" || extension == ".HTML")
      files_.push_back(path);
    else if (extension == ".HHC")
      contents_path_ = path;  // the last contents file met wins
  });
}

}  // namespace tarvolin
