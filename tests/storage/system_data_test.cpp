/*
 * These tests build #SYSTEM data byte by byte: a little-endian 32-bit version, then records of a
 * 16-bit code, a 16-bit length and that many data bytes. They check the values SystemData keeps.
 * When a code repeats, the later record wins. Unknown codes are skipped by their length, and data
 * cut short keeps what is present. Loading again or calling Clear drops earlier values, and a
 * missing file or a folder leaves only the defaults.
 */
#include "storage/system_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tarvolin {
namespace {

// Little-endian building blocks of system data.
std::string U16(std::uint16_t v) {
  // Writes the low byte first, e.g. 0x0804 becomes the bytes 04 08.
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
std::string U32(std::uint32_t v) {
  return U16(v & 0xFFFF) + U16(static_cast<std::uint16_t>(v >> 16));
}
// The length is data.size() cut to 16 bits.
std::string Record(std::uint16_t code, const std::string& data) {
  return U16(code) + U16(static_cast<std::uint16_t>(data.size())) + data;
}
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
using namespace std::string_literals;

struct Expected {
  std::int32_t version = 3;
  std::string contents = {}, index = {}, topic = {}, title = {};
  std::int32_t locale_id = 0;
  // -1 is expected whenever no code-4 record is present. Otherwise this is the offset of the last
  // such record's data.
  std::int32_t locale_offset = -1;
};

struct Case {
  const char* name;
  std::string data;
  Expected expected;
};

void ExpectValues(const SystemData& s, const Expected& e) {
  EXPECT_EQ(s.Version(), e.version);
  EXPECT_EQ(s.ContentsFile(), e.contents);
  EXPECT_EQ(s.IndexFile(), e.index);
  EXPECT_EQ(s.DefaultTopic(), e.topic);
  EXPECT_EQ(s.Title(), e.title);
  EXPECT_EQ(s.LocaleId(), e.locale_id);
  EXPECT_EQ(s.LocaleOffset(), e.locale_offset);
}

TEST(SystemDataTest, ParsesRecords) {
  const std::string v3 = U32(3);
  // For "every known record", the locale offset is 4 (version) + 12 + 12 + 10 + 10 (each record is
  // a 4-byte head plus data, e.g. "toc.hhc\0" is 8 bytes) + 4 (the locale head) = 52.
  const Case cases[] = {
      {"version alone", v3, {}},
      {"empty data", "", {.version = 0}},
      {"version cut short", "\x05", {.version = 5}},
      {"locale record right after the version",
       v3 + Record(4, U32(0x0804)),
       {.locale_id = 0x0804, .locale_offset = 8}},
      {"every known record",
       v3 + Record(0, "toc.hhc\0"s) + Record(1, "idx.hhk\0"s) + Record(2, "a.htm\0"s) +
           Record(3, "Title\0"s) + Record(4, U32(0x0409) + U32(0)),
       {.contents = "toc.hhc",
        .index = "idx.hhk",
        .topic = "a.htm",
        .title = "Title",
        .locale_id = 0x0409,
        .locale_offset = 4 + 12 + 12 + 10 + 10 + 4}},
      {"two titles: the second wins",
       v3 + Record(3, "First\0"s) + Record(3, "Second\0"s),
       {.title = "Second"}},
      {"two locale records: the offset of the second",
       v3 + Record(4, U32(0x0409)) + Record(4, U32(0x0804)),
       {.locale_id = 0x0804, .locale_offset = 16}},
      {"unknown code passed over by its length",
       v3 + Record(9, "abcde") + Record(3, "T\0"s),
       {.title = "T"}},
      {"default topic trimmed of blanks and control characters",
       v3 + Record(2, " \t\x01page one.htm \r\n\0"s),
       {.topic = "page one.htm"}},
      {"inner zero bytes stay, final ones go", v3 + Record(3, "A\0B\0\0"s), {.title = "A\0B"s}},
      {"a final CR LF is part of the record", v3 + Record(3, "T\r\n"), {.title = "T\r\n"}},
      {"last record cut short keeps what is there",
       v3 + Record(3, "Long title\0"s).substr(0, 4 + 3),
       {.title = "Lon"}},
      {"locale record shorter than four bytes",
       v3 + Record(4, "\x04\x08"),
       {.locale_id = 0x0804, .locale_offset = 8}},
      {"fewer than four bytes after a record are ignored",
       v3 + Record(3, "T\0"s) + U16(3) + "x",
       {.title = "T"}},
      {"a record of length 65535 cut short", v3 + U16(3) + U16(0xFFFF) + "abc", {.title = "abc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SystemData helper;
    // A fresh SystemData for each case keeps values from leaking between cases.
    helper.LoadFromBytes(Bytes(c.data));
    ExpectValues(helper, c.expected);
  }
}

TEST(SystemDataTest, ClearAndReloadForgetEarlierValues) {
  SystemData helper;
  // The second load holds only a version, so the title and locale of the first must be gone.
  helper.LoadFromBytes(Bytes(U32(3) + Record(3, "T\0"s) + Record(4, U32(0x0804))));
  helper.LoadFromBytes(Bytes(U32(2)));
  ExpectValues(helper, {.version = 2});
  helper.LoadFromBytes(Bytes(U32(3) + Record(3, "T\0"s)));
  helper.Clear();
  ExpectValues(helper, {.version = 0});
}

TEST(SystemDataTest, LoadFromFileParsesTheFileAndIgnoresAMissingOne) {
  test::TempDir dir;
  const std::string data = U32(3) + Record(3, "From disk\0"s) + Record(4, U32(0x0804));
  test::WriteFileBytes(dir / "#system", data);

  SystemData helper;
  helper.LoadFromFile((dir / "#system").string());
  // The locale offset is 4 + 14 + 4 = 22, since "From disk\0" is 10 bytes behind its 4-byte head.
  ExpectValues(helper, {.title = "From disk", .locale_id = 0x0804, .locale_offset = 4 + 14 + 4});

  helper.LoadFromFile((dir / "missing").string());
  ExpectValues(helper, {.version = 0});
  helper.LoadFromFile(dir.path().string());  // a folder is no file either
  ExpectValues(helper, {.version = 0});
}

TEST(SystemDataTest, BytesToStringKeepsZeroBytes) {
  // The final zero byte is kept, unlike record data, which loses its trailing zeros.
  EXPECT_EQ(BytesToString({'a', 0, 'b', 0}), "a\0b\0"s);
  EXPECT_EQ(BytesToString({}), "");
}

}  // namespace
}  // namespace tarvolin
