#include "storage/contents_reader.h"

#include "platform/codepage.h"
#include "storage/chm_reader.h"
#include "storage/its_storage.h"

namespace tarvolin {
namespace {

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

bool IsHtmlPage(const std::string& path) {
  const std::string extension = UpperExtension(path);
  return extension == ".HTM" || extension == ".HTML";
}

ContentsReader::ContentsReader(const std::string& file_name) : HelpFileReader(file_name) {
  CoInitialize(nullptr);
  Load('/',
       [this](const std::string& path, std::uint32_t type, std::uint32_t) { Visit(path, type); });
}

void ContentsReader::Visit(const std::string& path, std::uint32_t type) {
  if (type == kTypeStorage) return;  // walked whatever its name, never listed
  if (IsHtmlPage(path))
    files_.push_back(path);
  else if (UpperExtension(path) == ".HHC")
    contents_path_ = path;  // the last contents file met wins
}

std::string ContentsReader::GetContentsText() {
  if (contents_path_.empty()) return std::string();
  return ToSystemText(ReadStreamText(contents_path_));
}

std::string ContentsReader::ReadStreamText(const std::string& internal_path) {
  std::string text = ArrayToString(ReadStream(internal_path));
  return text.substr(0, text.find('\0'));
}

}  // namespace tarvolin
