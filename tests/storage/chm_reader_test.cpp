/*
 * Tests for the help-file reader. They check how ChmReader walks a compiled help file into a
 * depth-first list of backslash paths, and how it reads streams whole in 64-byte requests by slash
 * or backslash paths. They also check how names and the title are converted to the system code
 * page, and that failures raise StorageError naming the help file; ContentsReader gets the same
 * title and failed-construction checks. Help files come either prebuilt from reader_fixtures or
 * written into a TempDir by ChmWriter or WriteHelpFile. CodePageOverride sets the system code page
 * for its scope, and each reader here is built after the override is in place.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/message_pump.h"
#include "container/chm_archive.h"
#include "container/compressed_section.h"
#include "container/entry_reader.h"
#include "platform/codepage.h"
#include "storage/chm_reader.h"
#include "storage/contents_reader.h"
#include "storage/its_storage.h"
#include "storage/reader_fixtures.h"
#include "storage/storage_access.h"
#include "storage/system_data.h"
#include "support/codepage_override.h"
#include "support/temp_dir.h"

namespace tarvolin {
namespace {

using namespace std::string_literals;
using test::FixturePath;
using test::FixtureSource;

// Copies every byte, zero bytes included, so read results compare directly with the fixture
// sources by EXPECT_EQ.
std::string AsString(const ByteArray& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(SplitStringTest, KeepsThePiecesBetweenSeparatorsThatAreNotBlank) {
  // Pieces that are empty or hold only blanks and control characters are dropped; pieces with
  // content keep their surrounding blanks, a backslash is no separator, and an embedded zero byte
  // stays inside its piece.
  const std::pair<std::string, StringList> cases[] = {
      {"a/b/c", {"a", "b", "c"}},
      {"/a//b/", {"a", "b"}},
      {"//a//", {"a"}},
      {"abc", {"abc"}},
      {"", {}},
      {"///", {}},
      {"/ /\t/\x01/", {}},          // pieces of blanks and control characters
      {" a / b ", {" a ", " b "}},  // kept with their blanks
      {"\\html\\intro.htm", {"\\html\\intro.htm"}},
      {"a\0b/c"s, {"a\0b"s, "c"}},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    // Seeded with a stale entry so the check also proves SplitString replaces the list rather than
    // appending to it.
    StringList list = {"left over"};
    SplitString('/', text, list);
    EXPECT_EQ(list, expected);
  }
}

// The "s" literal matters: a plain "a\0b" would end at the zero and compare as "a".
TEST(ArrayToStringTest, KeepsZeroBytes) { EXPECT_EQ(BytesToString({'a', 0, 'b'}), "a\0b"s); }

// Entries of the help file's own bookkeeping ("\#SYSTEM", "\$OBJINST", ...)
// and of the compiler ("\_#_README_#_") are left out when comparing walks.
StringList ContentEntries(const StringList& files) {
  StringList out;
  std::copy_if(files.begin(), files.end(), std::back_inserter(out), [](const std::string& f) {
    // rfind(prefix, 0) == 0 is a starts-with test: "\#SYSTEM" is dropped, "\index.htm" is kept.
    return f.rfind("\\#", 0) != 0 && f.rfind("\\$", 0) != 0 && f.rfind("\\_#", 0) != 0;
  });
  return out;
}

TEST(ChmReaderTest, ListsEveryStreamDepthFirstInDirectoryOrder) {
  ChmReader reader(FixturePath("nested"));
  // Everything below a storage comes before the storage's next element.
  const StringList expected = {
      "\\a\\a1.htm",       "\\a\\a2.htm",          "\\a\\b\\b1.htm",
      "\\a\\b\\c\\c1.htm", "\\a\\b\\c\\d\\d1.htm", "\\a\\b\\c\\d\\d2.htm",
      "\\a\\b\\notes.txt", "\\contents.hhc",       "\\index.htm",
  };
  // Depth-first means all of \a\b\c\d comes before \a\b\notes.txt, and all of \a before
  // \contents.hhc.
  EXPECT_EQ(ContentEntries(reader.Files()), expected);
  const StringList& files = reader.Files();
  EXPECT_NE(std::find(files.begin(), files.end(), "\\#SYSTEM"), files.end());
  // The list was sized for every stream before the walk, not grown.
  EXPECT_EQ(files.capacity(), files.size());
  for (const std::string& f : files) {
    EXPECT_EQ(f.front(), '\\') << f;
    EXPECT_NE(f.back(), '\\') << f;
    EXPECT_EQ(f.find('/'), std::string::npos) << f;
  }
  EXPECT_EQ(reader.GetTitle(), "Nested Example");
  EXPECT_EQ(reader.FileName(), FixturePath("nested"));
}

TEST(ChmReaderTest, ReadsStreamsOfEverySizeWhole) {
  ChmReader reader(FixturePath("sizes"));
  // 0, 64, 100 and 128 bytes: around and on the 64-byte request size. The
  // 128-byte file ends in CR LF CR LF, which must all come through.
  for (const char* name : {"empty.txt", "exact64.txt", "exact100.txt", "exact128.htm"}) {
    const std::string source = FixtureSource("sizes", "data/"s + name);
    // The same stream by its backslash path, a relative slash path and a rooted slash path; all
    // three must give identical bytes.
    for (const std::string& path : {"\\data\\"s + name, "data/"s + name, "/data/"s + name}) {
      SCOPED_TRACE(path);
      EXPECT_EQ(AsString(reader.ReadStream(path)), source);
    }
  }
  // 128 - 124 leaves the last four bytes, the CR LF CR LF ending.
  EXPECT_EQ(AsString(reader.ReadStream("\\data\\exact128.htm")).substr(124), "\r\n\r\n");
}

// Passes every request on to a real stream of the help file and notes the
// size asked for and the count delivered.
class RecordingStream final : public IStream {
 public:
  explicit RecordingStream(std::unique_ptr<IStream> inner) : inner_(std::move(inner)) {}
  // Forwards first, then records the request size and the delivered count, so pcbRead must be
  // non-null here.
  void Read(void* buffer, std::uint32_t cb, std::uint32_t* pcbRead) override {
    inner_->Read(buffer, cb, pcbRead);
    requests.push_back({cb, *pcbRead});
  }
  std::uint64_t Size() const override { return inner_->Size(); }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> requests;  // asked, delivered

 private:
  std::unique_ptr<IStream> inner_;
};

TEST(ChmReaderTest, ReadsInRequestsOf64BytesUntilOneDeliversFewer) {
  using Requests = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  // The loop stops at the first request that delivers fewer than 64 bytes, so exact multiples need
  // one more, empty request: 128 bytes give 64, 64, 0, while 100 bytes give 64, 36.
  const std::pair<const char*, Requests> cases[] = {
      {"empty.txt", {{64, 0}}},
      {"exact64.txt", {{64, 64}, {64, 0}}},
      {"exact100.txt", {{64, 64}, {64, 36}}},
      {"exact128.htm", {{64, 64}, {64, 64}, {64, 0}}},
  };
  auto component = CreateStorageComponent();
  auto root =
      component->StgOpenStorage(std::filesystem::path(FixturePath("sizes")), kModeShareDenyWrite);
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    RecordingStream stream(
        root->OpenStream(ComponentName("\\data\\"s + name), nullptr, kModeShareExclusive, 0));
    // The buffer starts non-empty so the test also proves ReadWholeStream replaces its contents.
    ByteArray buffer = {1, 2, 3};
    ReadWholeStream(stream, "sizes.chm", name, buffer);
    EXPECT_EQ(stream.requests, expected);
    EXPECT_EQ(AsString(buffer), FixtureSource("sizes", "data/"s + name));
  }
}

TEST(ChmReaderTest, FollowsSlashPathsThroughNestedStorages) {
  ChmReader reader(FixturePath("nested"));
  const std::string source = FixtureSource("nested", "a/b/c/d/d2.htm");
  // Doubled and trailing slashes are tolerated, in line with SplitString dropping empty pieces.
  for (const char* path : {"a/b/c/d/d2.htm", "/a//b/c/d/d2.htm/", "\\a\\b\\c\\d\\d2.htm"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(AsString(reader.ReadStream(path)), source);
  }
}

TEST(ChmReaderTest, ReadFailuresRaiseAndNameTheHelpFile) {
  ChmReader reader(FixturePath("nested"));
  // "" and "/ /\t/" split into no pieces at all, "a/b" names a storage rather than a stream, and "
  // a/a1.htm" keeps its leading blank, so it matches no element.
  for (const char* path : {"", "/ /\t/", "a/nothere.htm", "a/b", " a/a1.htm", "nothere/a1.htm"}) {
    SCOPED_TRACE(path);
    try {
      reader.ReadStream(path);
      ADD_FAILURE() << "no error";
    } catch (const StorageError& e) {
      EXPECT_TRUE(Failed(e.ErrorCode()));
      EXPECT_NE(std::string(e.what()).find("nested.chm"), std::string::npos) << e.what();
    }
  }
  // The reader still works after failed reads.
  EXPECT_EQ(AsString(reader.ReadStream("\\index.htm")), FixtureSource("nested", "index.htm"));
}

TEST(ChmReaderTest, HelpFilesThatCannotBeOpenedFailTheConstruction) {
  test::TempDir dir;
  // A help file with no #SYSTEM stream; it fails construction alongside bytes that are not a help
  // file and a path that does not exist.
  const std::string no_system =
      test::WriteHelpFile(dir, "nosystem.chm", {{"/a.htm", "<html></html>"}});
  test::WriteFileBytes(dir / "junk.chm", "not a help file at all");
  for (const std::string& path :
       {no_system, (dir / "junk.chm").string(), (dir / "missing.chm").string()}) {
    SCOPED_TRACE(path);
    EXPECT_THROW(ChmReader{path}, StorageError);
    EXPECT_THROW(ContentsReader{path}, StorageError);
  }
}

TEST(ChmReaderTest, NamesLongerThan399Utf16CharactersCannotBeOpened) {
  test::TempDir dir;
  // 395 n's plus ".htm" make 399 characters and 396 make 400; the walk still lists the longer
  // name, but opening it fails.
  const std::string name399 = std::string(395, 'n') + ".htm";
  const std::string name400 = std::string(396, 'n') + ".htm";
  const std::string path = test::WriteHelpFile(dir, "long.chm",
                                               {{"/#SYSTEM", test::SystemFile({{3, "T\0"s}})},
                                                {"/" + name399, "399"},
                                                {"/" + name400, "400"}});
  ChmReader reader(path);
  const StringList& files = reader.Files();
  EXPECT_NE(std::find(files.begin(), files.end(), "\\" + name400), files.end());  // listed
  EXPECT_EQ(AsString(reader.ReadStream(name399)), "399");
  EXPECT_THROW(reader.ReadStream(name400), StorageError);
}

TEST(ChmReaderTest, HelpFilePathOnDiskIsNotCut) {
  test::TempDir dir;
  std::filesystem::path folder = dir.path();
  while (folder.string().size() < 450) folder /= std::string(60, 'd');
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "sizes.chm").string();
  std::filesystem::copy_file(FixturePath("sizes"), path);
  ChmReader reader(path);
  EXPECT_EQ(AsString(reader.ReadStream("data/exact64.txt")),
            FixtureSource("sizes", "data/exact64.txt"));
}

struct TitleCase {
  const char* name;
  std::string system;  // the #SYSTEM bytes
  unsigned system_code_page;
  std::string title;  // as GetTitle hands it out
};

TEST(ChmReaderTest, TitleComesInTheSystemCodePage) {
  const std::string gbk_title = "\xB2\xE2\xCA\xD4";  // 测试
  const std::string cp1252_title = "Caf\xE9";
  // Packs an LCID as four little-endian bytes: 0x0804 becomes 04 08 00 00, the payload of record
  // 4, while record 3 holds the title.
  const auto locale = [](std::uint32_t lcid) {
    return std::string{static_cast<char>(lcid & 0xFF), static_cast<char>(lcid >> 8), 0, 0};
  };
  const TitleCase cases[] = {
      {"GBK help file on a UTF-8 system",
       test::SystemFile({{4, locale(0x0804)}, {3, gbk_title + '\0'}}), codepage::kUtf8, "测试"},
      {"GBK help file on a GBK system: untouched",
       test::SystemFile({{4, locale(0x0804)}, {3, gbk_title + '\0'}}), 936, gbk_title},
      {"western help file on a UTF-8 system",
       test::SystemFile({{4, locale(0x0409)}, {3, cp1252_title + '\0'}}), codepage::kUtf8, "Café"},
      {"Russian title on a western system",
       test::SystemFile({{4, locale(0x0419)}, {3, "\xCF\xF0\xE8!\0"s}}), 1252,
       "??"
       "?!"},
      {"no locale record: untouched", test::SystemFile({{3, cp1252_title + '\0'}}), codepage::kUtf8,
       cp1252_title},
      {"ends at its first zero byte", test::SystemFile({{3, "Ab\0cd\0"s}}), codepage::kUtf8, "Ab"},
      {"no title", test::SystemFile({{4, locale(0x0804)}}), codepage::kUtf8, ""},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set per case; each case also rewrites the same title.chm, so the reader sees only that
    // case's #SYSTEM bytes.
    test::CodePageOverride system(c.system_code_page);
    const std::string path =
        test::WriteHelpFile(dir, "title.chm", {{"/#SYSTEM", c.system}, {"/a.htm", "a"}});
    EXPECT_EQ(ChmReader(path).GetTitle(), c.title);
    EXPECT_EQ(ContentsReader(path).GetTitle(), c.title);
  }
}

// The walk follows directory order, which for these names is the order of
// their UTF-8 bytes (文 E6 before 第 E7 before 说 E8).
TEST(ChmReaderTest, CjkNamesAndTitleComeOutInTheSystemCodePage) {
  const StringList utf8_entries = {"\\文档\\第二章\\附录.htm", "\\文档\\说明.htm", "\\第一章.htm"};
  {
    test::CodePageOverride utf8(codepage::kUtf8);
    ChmReader reader(FixturePath("cjk"));
    EXPECT_EQ(reader.GetTitle(), "测试帮助");
    StringList entries = ContentEntries(reader.Files());
    // Contents files are dropped as well, so only the pages remain to compare.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const std::string& f) { return f.ends_with(".hhc"); }),
                  entries.end());
    EXPECT_EQ(entries, utf8_entries);
    EXPECT_EQ(AsString(reader.ReadStream("\\文档\\第二章\\附录.htm")),
              FixtureSource("cjk", "文档/第二章/附录.htm"));
    EXPECT_EQ(AsString(reader.ReadStream("文档/说明.htm")), FixtureSource("cjk", "文档/说明.htm"));
  }
  {
    // On a GBK system names are GBK bytes, the title is the help file's own
    // bytes, and the GBK names open the same streams.
    test::CodePageOverride gbk(936);
    ChmReader reader(FixturePath("cjk"));
    // On a GBK system the expected title is the GBK form of the same characters, that is the help
    // file's own title bytes.
    EXPECT_EQ(reader.GetTitle(), codepage::Convert("测试帮助", codepage::kUtf8, 936));
    const std::string gbk_path =
        codepage::Convert("\\文档\\第二章\\附录.htm", codepage::kUtf8, 936);
    const StringList& files = reader.Files();
    EXPECT_NE(std::find(files.begin(), files.end(), gbk_path), files.end());
    EXPECT_EQ(AsString(reader.ReadStream(gbk_path)), FixtureSource("cjk", "文档/第二章/附录.htm"));
  }
}

TEST(ChmReaderTest, NameOutsideTheSystemCodePageIsListedConverted) {
  test::CodePageOverride western(1252);
  ChmReader reader(FixturePath("cjk"));
  const StringList& files = reader.Files();
  // A CJK name that code page 1252 cannot hold is listed with a question mark per character, and
  // that listed name opens nothing.
  EXPECT_NE(std::find(files.begin(), files.end(), "\\???.htm"), files.end());
  EXPECT_THROW(reader.ReadStream("\\???.htm"), StorageError);
}

TEST(ChmReaderTest, AnnouncesTheOrderOfTheBytesWhenItDecodesAhead) {
  // Entries whose bytes lie in another order than their names' (the
  // directory's): "/~all" is the whole compressed section, the others lie in it.
  test::ChmWriter writer;
  writer.AddFile("/#SYSTEM", test::SystemFile({{3, "T\0"s}}), test::Section::Uncompressed);
  writer.AddFile("/~all", std::string(3000, 'x'));
  // Raw entries at offsets 100, 1000 and 2000, each 900 bytes long, inside the bytes of /~all;
  // their names sort z, a, m against byte order a, m, z.
  writer.AddRawEntry("/z.htm", test::Section::Compressed, 100, 900);
  writer.AddRawEntry("/a.htm", test::Section::Compressed, 1000, 900);
  writer.AddRawEntry("/m.htm", test::Section::Compressed, 2000, 900);
  test::TempDir dir;
  test::WriteFileBytes(dir / "order.chm", writer.Build());

  // Without ReadPlan::kEverythingInOrder no order is announced at all.
  EXPECT_TRUE(ChmReader((dir / "order.chm").string()).AnnouncedOrder().empty());
  const ChmReader reader((dir / "order.chm").string(), ReadPlan::kEverythingInOrder);
  const std::vector<std::size_t> order = reader.AnnouncedOrder();
  // An order is announced only when the compressed section decodes ahead; otherwise the list stays
  // empty.
  if (!reader.Archive()->compressed()->decodes_ahead()) {
    EXPECT_TRUE(order.empty());  // a single processor: nothing announced
    return;
  }
  std::vector<std::string> files;
  for (const std::size_t i : order) files.push_back(reader.Files().at(i));
  // The announced order follows byte offsets, so z.htm (100) precedes a.htm (1000), which precedes
  // m.htm (2000).
  EXPECT_EQ(files,
            (std::vector<std::string>{"\\#SYSTEM", "\\~all", "\\z.htm", "\\a.htm", "\\m.htm"}));
}

TEST(ChmReaderTest, EveryListedFileReadsThroughItsNodeWhateverItsName) {
  // Names that do not survive the trip to the system code page and back:
  // bytes that are no UTF-8 (in a folder and in a file name), characters
  // that code page 1252 cannot hold. Each is listed converted once, and its
  // node still reads its own bytes.
  const std::pair<std::string, std::string> files[] = {
      {"/\xff\xfe/a.htm", "in a folder of bad bytes"},
      {"/b\xff.htm", "a bad byte in the name"},
      {"/\xe6\x97\xa5\xe6\x9c\xac.htm", "two CJK characters"},
      {"/\xe6\x97\xa5\xe8\xaa\x9e.htm", "two others, listed the same"},
  };
  test::ChmWriter writer;
  writer.AddFile("/#SYSTEM", test::SystemFile({{3, "T\0"s}}), test::Section::Uncompressed);
  for (const auto& [name, bytes] : files) writer.AddFile(name, bytes);
  test::TempDir dir;
  test::WriteFileBytes(dir / "names.chm", writer.Build());

  for (unsigned code_page : {codepage::kUtf8, 1252u}) {
    SCOPED_TRACE(code_page);
    test::CodePageOverride system(code_page);
    ChmReader reader((dir / "names.chm").string());
    // Nodes runs parallel to Files, one node per listed path, even where several names are listed
    // alike after conversion.
    ASSERT_EQ(reader.Nodes().size(), reader.Files().size());
    std::vector<std::string> read;
    for (std::uint32_t node : reader.Nodes()) {
      // Skips the #SYSTEM entry, whose bytes are not among the expected contents.
      if (reader.Archive()->node(node).name().front() == '#') continue;
      EntryReader entry(reader.Archive(), node);
      std::string bytes(entry.size(), '\0');
      EXPECT_EQ(entry.Read({reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()}),
                bytes.size());
      read.push_back(bytes);
    }
    std::vector<std::string> expected;
    for (const auto& file : files) expected.push_back(file.second);
    // Both lists are sorted because node order follows the walk, not the order of the files array.
    std::sort(read.begin(), read.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(read, expected);
  }
}

// Changes the current folder for one test and back.
class CurrentFolder {
 public:
  // Saves the current folder on construction and restores it in the destructor, when the scope
  // ends.
  explicit CurrentFolder(const std::filesystem::path& folder)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

TEST(ChmReaderTest, SystemDataAreReadWithoutAnyScratchFile) {
  test::TempDir dir;
  const std::string help_file = FixturePath("sitemap");
  {
    // A read-only current folder does not stop the readers.
    std::filesystem::create_directory(dir / "readonly");
    // Owner read and execute only, with no write, so nothing can be created in that folder.
    std::filesystem::permissions(
        dir / "readonly", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    CurrentFolder cwd(dir / "readonly");
    ChmReader reader(help_file);
    ContentsReader contents(help_file);
    EXPECT_EQ(reader.GetTitle(), "Sitemap Example");
    EXPECT_EQ(contents.GetTitle(), "Sitemap Example");
  }
  {
    // A user's file of the scratch file's name is left alone.
    test::WriteFileBytes(dir / "#system", "the user's own file");
    CurrentFolder cwd(dir.path());
    ChmReader reader(help_file);
    ContentsReader contents(help_file);
    // The user's file of that name must come through both readers byte for byte unchanged.
    EXPECT_EQ(test::ReadFileBytes(dir / "#system"), "the user's own file");
  }
  {
    std::filesystem::create_directory(dir / "empty");
    CurrentFolder cwd(dir / "empty");
    ChmReader reader(help_file);
    ContentsReader contents(help_file);
    // Neither reader leaves any file behind in the current folder.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "empty"));
  }
}

TEST(ChmReaderTest, WalkLetsTheWindowProcessMessages) {
  int calls = 0;
  // The hook captures calls by reference; it is cleared right after construction so no later call
  // reaches a stale counter.
  SetProcessMessagesHook([&] { ++calls; });
  ChmReader reader(FixturePath("nested"));
  SetProcessMessagesHook(nullptr);
  // At least once per element listed.
  EXPECT_GE(calls, static_cast<int>(reader.Files().size()));
}

TEST(ChmReaderTest, VeryDeeplyNestedStoragesAreWalked) {
  // A hostile help file may nest folders far deeper than any real one (5,000
  // levels here); every level is walked and the path comes out whole.
  std::string name;
  // 5,000 "/d" segments lead to one leaf stream.
  for (int i = 0; i < 5000; ++i) name += "/d";
  name += "/leaf.htm";
  test::ChmWriter writer;
  writer.AddFile("/#SYSTEM", test::SystemFile({{3, "T\0"s}}), test::Section::Uncompressed);
  writer.AddFile(name, "deep", test::Section::Uncompressed);
  test::ChmWriterOptions options;
  options.chunk_size = 65536;
  options.folder_entries = false;
  test::TempDir dir;
  test::WriteFileBytes(dir / "deep.chm", writer.Build(options));

  ChmReader reader((dir / "deep.chm").string());
  std::string expected = name;
  // The reader lists paths with backslashes, so the written slash path is converted before it is
  // looked up.
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_NE(std::find(reader.Files().begin(), reader.Files().end(), expected),
            reader.Files().end());
}

}  // namespace
}  // namespace tarvolin
