// What the output writer does the same way on every system.
#include "output/output_file.h"

#include <filesystem>

namespace tarvolin {

namespace {

// The text without a final CR LF, unless it is all the text holds.
std::span<const std::uint8_t> WithoutFinalLineEnd(const std::string& text) {
  std::size_t length = text.size();
  if (length > 1 && text[length - 2] == '\r' && text[length - 1] == '\n') length -= 2;
  return {reinterpret_cast<const std::uint8_t*>(text.data()), length};
}

}  // namespace

std::error_code MakeFolders(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path), error);
  return error;
}

void WriteWholeFile(const OutputFolder& folder, const std::string& name, const std::string& shown,
                    std::span<const std::uint8_t> bytes) {
  OutputFile file(folder, name, shown, bytes.size());
  file.Write(bytes);
  file.Commit();
}

void SaveStringToFile(const OutputFolder& folder, const std::string& name, const std::string& shown,
                      const std::string& text) {
  WriteWholeFile(folder, name, shown, WithoutFinalLineEnd(text));
}

void SaveStringToFile(const std::string& file_name, const std::string& text) {
  WriteWholeFile(file_name, WithoutFinalLineEnd(text));
}

}  // namespace tarvolin
