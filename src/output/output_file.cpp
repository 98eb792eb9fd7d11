// What the output writer does the same way on every system.
#include "output/output_file.h"

namespace tarvolin {

void SaveStringToFile(const std::string& file_name, const std::string& text) {
  std::size_t length = text.size();
  if (length > 1 && text[length - 2] == '\r' && text[length - 1] == '\n') length -= 2;
  WriteWholeFile(file_name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), length));
}

}  // namespace tarvolin
