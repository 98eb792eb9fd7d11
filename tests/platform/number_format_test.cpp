/*
 * Checks that FormatNumber groups decimal digits by threes with whatever separator string it is
 * given, and that under the C locale no separator is found, so the one-argument form leaves the
 * digits ungrouped.
 */
#include "platform/number_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace tarvolin {
namespace {

TEST(NumberFormatTest, GroupsDigitsByThreesWithTheSeparator) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {123456, "123,456"},
      {1234567, "1,234,567"},
      {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(FormatNumber(value, ","), expected);
  // A separator of several bytes goes in whole between each group of three.
  EXPECT_EQ(FormatNumber(1234567, "\xE2\x80\xAF"),
            "1\xE2\x80\xAF"
            "234\xE2\x80\xAF"
            "567");
  EXPECT_EQ(FormatNumber(1234567, ""), "1234567");
}

TEST(NumberFormatTest, CLocaleHasNoThousandsSeparator) {
  const char* saved = std::getenv("LC_ALL");
  // The value is copied before setenv because the pointer that getenv returns may no longer be
  // valid once the environment changes.
  const std::string saved_value = saved ? saved : "";
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(LocaleThousandsSeparator(), "");
  EXPECT_EQ(FormatNumber(1234567), "1234567");
  if (saved)
    setenv("LC_ALL", saved_value.c_str(), 1);
  else
    unsetenv("LC_ALL");
}

}  // namespace
}  // namespace tarvolin
