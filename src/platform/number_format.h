#pragma once
// Whole numbers written for people: digits grouped by threes with the
// thousands separator of the user's locale ("1,234,567" where that is a
// comma); no separator in a locale without one (the C locale).
//
// Thread safety: safe from any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvolin {

// The number with the locale's thousands separator, in the system code page.
std::string FormatNumber(std::uint64_t value);

// The number with the given separator between groups of three digits; an
// empty separator gives the plain digits.
std::string FormatNumber(std::uint64_t value, std::string_view separator);

// The thousands separator of the user's locale (LC_NUMERIC, read from the
// environment without changing the process's locale); empty when it has none.
std::string LocaleThousandsSeparator();

}  // namespace tarvolin
