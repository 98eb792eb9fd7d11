// The locale's thousands separator on POSIX, through nl_langinfo.
#include <langinfo.h>
#include <locale.h>

#include "platform/number_format.h"

namespace tarvolin {

std::string LocaleThousandsSeparator() {
  // Asked anew at each call: it is cheap enough for the few numbers shown,
  // and it keeps no state.
  locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return std::string();
  const char* separator = nl_langinfo_l(THOUSEP, locale);
  std::string result = separator != nullptr ? separator : "";
  freelocale(locale);
  return result;
}

}  // namespace tarvolin
