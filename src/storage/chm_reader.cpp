#include "storage/chm_reader.h"

#include <span>
#include <utility>

#include "common/blank_text.h"
#include "platform/codepage.h"
#include "storage/its_storage.h"
#include "storage/storage_access.h"

namespace tarvolin {

void SplitString(char separator, std::string text, StringList& list) {
  list.clear();
  // Pieces that are empty or only blanks and control characters are left
  // out; the others are kept as they are.
  for (std::string& piece :
       codepage::SplitAtDelimiter(text, separator, codepage::SystemCodePage())) {
    if (!IsBlankText(piece)) list.push_back(std::move(piece));
  }
}

ChmReader::ChmReader(const std::string& file_name, ReadPlan plan) : HelpFileReader(file_name) {
  Load(
      '\\',
      [this](const std::string& path, std::uint32_t type, std::uint32_t node) {
        if (type == kTypeStorage) return;
        files_.push_back(path);
        if (nodes_.empty()) nodes_.reserve(files_.capacity());
        nodes_.push_back(node);
      },
      true, plan);
}

}  // namespace tarvolin
