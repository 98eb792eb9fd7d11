#include "container/name_list.h"

#include "common/byte_reader.h"
#include "container/container_error.h"

namespace tarvolin {

std::vector<std::u16string> ParseNameList(std::span<const std::uint8_t> bytes) {
  std::vector<std::u16string> names;
  try {
    ByteReader r(bytes);
    r.Skip(2);  // the file's length in words: the entry's own length is what counts
    const std::uint16_t count = r.U16();
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::uint16_t length = r.U16();
      // Checked before reserving: the characters must be present.
      if (std::size_t{length} * 2 > r.remaining()) throw ByteReaderError("name");
      std::u16string name;
      name.reserve(length);
      for (std::uint16_t k = 0; k < length; ++k) name.push_back(static_cast<char16_t>(r.U16()));
      r.Skip(2);  // terminating zero
      names.push_back(std::move(name));
    }
  } catch (const ByteReaderError&) {
    ThrowCorrupt("section name list: runs past its end");
  }
  return names;
}

}  // namespace tarvolin
