// Code pages on POSIX: the locale's character set through nl_langinfo, and
// conversions through iconv.
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/charset_table.h"
#include "platform/codepage.h"
#include "platform/codepage_fallback.h"
#include "platform/codepage_native.h"

namespace tarvolin::codepage::native {
namespace {

class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("cannot convert from ") + from + " to " + to);
  }
  ~IconvHandle() { iconv_close(cd_); }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Opening a conversion loads tables, which costs far more than converting a
// short name, so each thread keeps the ones it has used. An iconv handle
// must not be shared between threads, hence one cache per thread.
iconv_t Handle(const char* to, const char* from) {
  thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<IconvHandle>> cache;
  auto& slot = cache[{to, from}];
  if (!slot) slot = std::make_unique<IconvHandle>(to, from);
  iconv(slot->get(), nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
  return slot->get();
}

const char* IconvName(unsigned code_page) {
  const Charset* c = FindCharset(code_page);
  if (c == nullptr)
    throw std::runtime_error("code page " + std::to_string(code_page) + " is not supported");
  return c->iconv_name;
}

// What to do with the input at a point that iconv cannot convert.
enum class Stop { kBadInput, kEndInsideCharacter };

// Runs the whole input through cd. At every place that cannot be converted,
// on_bad(stop, input) appends a replacement to out and returns how many
// input bytes to pass over.
template <typename OnBad>
std::string Run(iconv_t cd, std::string_view input, OnBad on_bad) {
  std::string out;
  out.reserve(input.size() * 2);
  char buffer[4096];
  char* in = const_cast<char*>(input.data());  // iconv's signature; it does not write there
  std::size_t in_left = input.size();
  while (in_left > 0) {
    char* dst = buffer;
    std::size_t dst_left = sizeof buffer;
    const std::size_t result = iconv(cd, &in, &in_left, &dst, &dst_left);
    const int error = errno;
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
    const std::string_view rest(in, in_left);
    const std::size_t skip =
        on_bad(error == EINVAL ? Stop::kEndInsideCharacter : Stop::kBadInput, rest, out);
    in += skip;
    in_left -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

}  // namespace

unsigned LocaleCodePage() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return kUtf8;
  const char* codeset = nl_langinfo_l(CODESET, locale);
  const unsigned code_page = codeset != nullptr ? CodePageForCharsetName(codeset) : 0;
  freelocale(locale);
  return code_page != 0 ? code_page : kUtf8;
}

std::u16string ToUtf16(std::string_view text, unsigned code_page) {
  const std::string bytes =
      Run(Handle("UTF-16LE", IconvName(code_page)), text,
          [code_page](Stop stop, std::string_view rest, std::string& out) -> std::size_t {
            // Bytes that Windows maps (user-defined characters and the like)
            // come out as on Windows, where the help file was written.
            const FallbackChar windows = FallbackToUnicode(code_page, rest);
            if (windows.length != 0 && (stop == Stop::kBadInput || windows.length == rest.size())) {
              out += static_cast<char>(windows.unit & 0xFF);
              out += static_cast<char>(windows.unit >> 8);
              return windows.length;
            }
            out += "?";
            out += '\0';
            // A bad byte is passed over alone so that the characters after it
            // still come through; a character cut off by the end is one "?".
            return stop == Stop::kBadInput ? 1 : rest.size();
          });
  std::u16string out(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                   (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
  return out;
}

std::string FromUtf16(std::u16string_view text, unsigned code_page) {
  std::string units;
  units.reserve(text.size() * 2);
  for (char16_t u : text) {
    units += static_cast<char>(u & 0xFF);
    units += static_cast<char>(u >> 8);
  }
  return Run(Handle(IconvName(code_page), "UTF-16LE"), units,
             [code_page](Stop, std::string_view rest, std::string& out) -> std::size_t {
               const auto unit = [&](std::size_t k) {
                 return static_cast<char16_t>(static_cast<std::uint8_t>(rest[2 * k]) |
                                              (static_cast<std::uint8_t>(rest[2 * k + 1]) << 8));
               };
               if (rest.size() >= 2) {
                 const std::string windows = FallbackFromUnicode(code_page, unit(0));
                 if (!windows.empty()) {
                   out += windows;
                   return 2;
                 }
               }
               out += '?';  // "?" is 0x3F in every code page of the table
               // Pass over the whole character: a surrogate pair is two units.
               if (rest.size() >= 4 && unit(0) >= 0xD800 && unit(0) <= 0xDBFF &&
                   unit(1) >= 0xDC00 && unit(1) <= 0xDFFF)
                 return 4;
               return rest.size() >= 2 ? 2 : rest.size();
             });
}

}  // namespace tarvolin::codepage::native
