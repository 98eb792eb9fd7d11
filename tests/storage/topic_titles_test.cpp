/*
 * These tests build the four tables that TopicTitles reads: topic records, URL entries, URL
 * strings and title strings. They check that Find maps a page path to its recorded title. Lookups
 * ignore letter case, a leading slash, a "#" fragment and backslash separators. A record whose
 * offsets fall outside its tables, or whose path runs off the end, gives no title, while the
 * records before it still work.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "storage/topic_titles.h"
#include "support/chm_writer.h"

namespace tarvolin {
namespace {

using namespace std::string_literals;

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The four tables for pages (path, title); an empty title is recorded as
// none (-1).
struct Tables {
  // Both string tables start with one zero byte, so the first real string sits at offset 1.
  std::string topics, url_table, url_strings = "\0"s, strings = "\0"s;
  // Each page adds a 16-byte topic record and a 12-byte URL entry. The topic record holds the
  // title's offset in strings at byte 4 (or 0xFFFFFFFF when the title is empty) and its URL
  // entry's byte offset at byte 8. The URL entry holds, at byte 8, the offset of 8 zero bytes
  // followed by the path. For example, the first Add gives title offset 1, URL entry 0 and path
  // string offset 1.
  void Add(const std::string& path, const std::string& title) {
    std::string topic(16, '\0');
    test::PatchU32(topic, 4,
                   title.empty() ? 0xFFFFFFFFu : static_cast<std::uint32_t>(strings.size()));
    if (!title.empty()) strings += title + '\0';
    test::PatchU32(topic, 8, static_cast<std::uint32_t>(url_table.size()));
    topics += topic;
    std::string url(12, '\0');
    test::PatchU32(url, 8, static_cast<std::uint32_t>(url_strings.size()));
    url_table += url;
    url_strings += std::string(8, '\0') + path + '\0';
  }
  TopicTitles Read() const {
    return TopicTitles(Bytes(topics), Bytes(url_table), Bytes(url_strings), Bytes(strings));
  }
};

TEST(TopicTitlesTest, FindsARecordedTitleByThePagesPath) {
  Tables t;
  t.Add("html/Intro.htm", "Introduction");
  t.Add("index.hhk", "");
  t.Add("b.htm", "Bee");
  const TopicTitles titles = t.Read();
  EXPECT_EQ(titles.Find("html/intro.htm"), "Introduction");
  EXPECT_EQ(titles.Find("/HTML/Intro.htm#top"), "Introduction");
  EXPECT_EQ(titles.Find("html\\intro.htm"), "Introduction");
  EXPECT_EQ(titles.Find("b.htm"), "Bee");
  EXPECT_EQ(titles.Find("index.hhk"), "");
  EXPECT_EQ(titles.Find("missing.htm"), "");
}

TEST(TopicTitlesTest, RecordsPointingOutsideTheirTablesArePassedOver) {
  Tables t;
  t.Add("a.htm", "A");
  t.Add("b.htm", "B");
  const struct {
    const char* what;
    std::size_t at;  // offset in topics of the value replaced
    std::uint32_t value;
  } cases[] = {
      {"title past the strings", 16 + 4, 0x7FFFFFFFu},
      {"url entry past its table", 16 + 8, 0xFFFFFFF0u},
      {"url entry cut short", 16 + 8, 20},
  };
  for (const auto& c : cases) {
    Tables damaged = t;
    test::PatchU32(damaged.topics, c.at, c.value);
    const TopicTitles titles = damaged.Read();
    EXPECT_EQ(titles.Find("a.htm"), "A") << c.what;
    EXPECT_EQ(titles.Find("b.htm"), "") << c.what;
  }
  Tables cut = t;
  // Dropping 10 bytes leaves b.htm's record pointing into a string that ends early, while a.htm's
  // lies wholly before the cut.
  cut.url_strings.resize(cut.url_strings.size() - 10);  // b.htm's path runs off the end
  EXPECT_EQ(cut.Read().Find("a.htm"), "A");
  EXPECT_EQ(TopicTitles({}, {}, {}, {}).size(), 0u);
}

}  // namespace
}  // namespace tarvolin
