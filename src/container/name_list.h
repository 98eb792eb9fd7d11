#pragma once
// ::DataSpace/NameList: the names of the help file's sections, in section
// number order ("Uncompressed", "MSCompressed").

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarvolin {

// Parses the file's bytes; names stay UTF-16 as stored. Throws StorageError
// when the list runs past its bytes.
std::vector<std::u16string> ParseNameList(std::span<const std::uint8_t> bytes);

}  // namespace tarvolin
