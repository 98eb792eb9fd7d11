/*
 * Works out where the view cache lives and how far it may grow. ReadCacheSettings takes the cache
 * folder and the config file from the XDG variables or from HOME. Only when a config path is known
 * and the file opens does it pass the file's whole text to ParseCacheLimits. The parser reads the
 * text line by line and accepts only max-size and max-copies. Every other line that is not blank
 * or a comment gives a warning naming the file and the line, and leaves the default in place.
 */
#include "app/cache_settings.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>

namespace tarvolin {

namespace {

// An absolute folder from the variable, else the home folder's sub-folder.
std::string BaseFolder(const char* variable, const char* under_home) {
  const char* value = std::getenv(variable);
  // An empty or relative value is passed by, so XDG_CACHE_HOME="cache" falls back to HOME.
  if (value != nullptr && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/" + under_home;
  // With neither an absolute variable nor an absolute HOME, the empty result makes
  // ReadCacheSettings leave that path unset.
  return std::string();
}

std::string_view Trim(std::string_view text) {
  // Newlines never reach here, because getline removes them; '\r' covers lines ended with CRLF.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A count, with a binary multiple after it when allowed; nothing when the
// text is not such a number or it overflows.
std::optional<std::uint64_t> ParseAmount(std::string_view text, bool with_unit) {
  std::uint64_t value = 0;
  // For an unsigned value from_chars takes only digits, with no sign or leading blank, so "-5" and
  // "+5" fail, and so do digits that overflow.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  std::string_view unit(end, static_cast<std::size_t>(text.data() + text.size() - end));
  unit = Trim(unit);
  int shift = 0;
  // Examples: "1G" gives shift 30 and 1073741824; "512 MiB" is trimmed to "MiB" and accepted;
  // "5Kb" fails because "b" is neither "B" nor "iB"; "5X" leaves shift at 0 and fails.
  if (!unit.empty() && with_unit) {
    const char u = unit.front();
    if (u == 'K' || u == 'k') shift = 10;
    if (u == 'M' || u == 'm') shift = 20;
    if (u == 'G' || u == 'g') shift = 30;
    if (shift == 0 || !(unit.size() == 1 || unit.substr(1) == "B" || unit.substr(1) == "iB"))
      return std::nullopt;
  } else if (!unit.empty()) {
    return std::nullopt;
  }
  // Shifting the maximum right gives the largest count that survives the shift; with G, anything
  // above 2^34 - 1 is refused.
  if (value > (std::numeric_limits<std::uint64_t>::max() >> shift)) return std::nullopt;
  return value << shift;
}

}  // namespace

CacheLimits ParseCacheLimits(const std::string& text, const std::string& file_name,
                             std::vector<std::string>& warnings) {
  CacheLimits limits;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::string_view content = line;
    // A '#' anywhere starts a comment, even one inside a value.
    content = Trim(content.substr(0, content.find('#')));
    if (content.empty()) continue;
    const std::size_t equals = content.find('=');
    // A line without '=' takes its whole content as the key and an empty value; for a known key
    // the empty value fails ParseAmount and is warned about.
    const std::string_view key =
        Trim(content.substr(0, equals == std::string_view::npos ? content.size() : equals));
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : Trim(content.substr(equals + 1));
    const std::string where = file_name + ":" + std::to_string(number) + ": ";
    if (key == "max-size" || key == "max-copies") {
      const bool size = key == "max-size";
      // Only max-size may carry a unit, so "max-copies = 5K" is refused; 0 is refused for both
      // keys. When a key is given twice, its last good value wins.
      const std::optional<std::uint64_t> amount = ParseAmount(value, size);
      if (!amount || *amount == 0) {
        warnings.push_back(where + std::string(key) + " needs a number above 0, not \"" +
                           std::string(value) + "\"; the default is kept");
      } else if (size) {
        limits.max_bytes = *amount;
      } else {
        limits.max_copies = static_cast<std::size_t>(*amount);
      }
    } else {
      warnings.push_back(where + "unknown setting \"" + std::string(key) +
                         "\" (max-size and max-copies are known)");
    }
  }
  return limits;
}

CacheSettings ReadCacheSettings() {
  CacheSettings settings;
  const std::string cache = BaseFolder("XDG_CACHE_HOME", ".cache");
  const std::string config = BaseFolder("XDG_CONFIG_HOME", ".config");
  if (!cache.empty()) settings.folder = cache + "/tarvolin/view";
  if (!config.empty()) settings.config_file = config + "/tarvolin/view.conf";
  // Without a config path, or with a file that cannot be opened, the defaults stand and there are
  // no warnings.
  if (settings.config_file.empty()) return settings;
  std::ifstream file(settings.config_file, std::ios::binary);
  if (!file) return settings;  // no config file: the defaults
  std::ostringstream text;
  text << file.rdbuf();
  settings.limits = ParseCacheLimits(text.str(), settings.config_file, settings.warnings);
  return settings;
}

}  // namespace tarvolin
