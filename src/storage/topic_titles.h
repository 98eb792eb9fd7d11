#pragma once
// TopicTitles: the title that a help file's compiler recorded for each of
// its pages ("#TOPICS", with the pages' paths in "#URLTBL" and "#URLSTR"
// and the texts in "#STRINGS"), looked up by the page's path.
//
// Built from bytes already read; a value that is only read afterwards, safe
// to share between threads then.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarvolin {

class TopicTitles {
 public:
  TopicTitles() = default;
  // Reads the four tables. Records that point outside their tables are
  // passed over; never throws on any data.
  TopicTitles(std::span<const std::uint8_t> topics, std::span<const std::uint8_t> url_table,
              std::span<const std::uint8_t> url_strings, std::span<const std::uint8_t> strings);

  // The title of the page at `path` ("html/a.htm", a leading slash, a
  // "#fragment" and ASCII letter case aside), in the help file's code page;
  // empty when it has none.
  std::string Find(std::string_view path) const;

  std::size_t size() const { return titles_.size(); }

 private:
  std::unordered_map<std::string, std::string> titles_;  // by folded path
};

}  // namespace tarvolin
