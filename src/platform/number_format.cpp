/*
 * Groups decimal digits by threes, taking the separator from the locale or from the caller.
 */
#include "platform/number_format.h"

namespace tarvolin {

std::string FormatNumber(std::uint64_t value) {
  return FormatNumber(value, LocaleThousandsSeparator());
}

std::string FormatNumber(std::uint64_t value, std::string_view separator) {
  const std::string digits = std::to_string(value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before each digit, other than the first, that has a multiple of three
    // digits from it to the end: 1234567 gives 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

}  // namespace tarvolin
