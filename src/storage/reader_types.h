#pragma once
// The value types the readers hand out.

#include <cstdint>
#include <string>
#include <vector>

namespace tarvolin {

// The bytes of one internal file, or of one record of the system data.
using ByteArray = std::vector<std::uint8_t>;
// A list of internal paths or of pieces of text, in the system code page.
using StringList = std::vector<std::string>;

// The bytes as a string of the same length, zero bytes included.
inline std::string BytesToString(const ByteArray& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace tarvolin
