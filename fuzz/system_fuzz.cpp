// Fuzz target: the records of a help file's system data, and the conversion
// of its title from the help file's code page, as a reader hands it out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "storage/system_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarvolin::SystemData helper;
  helper.LoadFromBytes(std::vector<std::uint8_t>(data, data + size));
  const unsigned help_file_page =
      tarvolin::codepage::CodePageForLocale(static_cast<std::uint32_t>(helper.LocaleId()));
  const std::string utf8 =
      tarvolin::codepage::Convert(helper.Title(), help_file_page, tarvolin::codepage::kUtf8);
  // Back again, through UTF-16, to exercise the other direction as well.
  tarvolin::codepage::Convert(utf8, tarvolin::codepage::kUtf8, help_file_page);
  return 0;
}
