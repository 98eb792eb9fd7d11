// The parsed copy of a help file: header versions, the directory (chunks,
// index descent, fallback), both sections and the folder tree.
#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <random>

#include "container/archive_test_util.h"
#include "container/container_error.h"
#include "container/directory.h"

namespace tarvolin::test {
namespace {

// Seeds its own generator, so equal size and seed give the same bytes and tests can rebuild the
// expected content; each byte is one of the seven letters a to g.
std::string Pattern(std::size_t size, unsigned seed) {
  std::string s(size, '\0');
  std::mt19937 rng(seed);
  // Text-like: compressible, but not trivially.
  for (auto& c : s) c = static_cast<char>('a' + rng() % 7);
  return s;
}

// Many files in both sections, in folders, with an index above many
// listing chunks.
ChmWriter ManyFiles(int count) {
  // Adds #SYSTEM stored uncompressed, then count pages spread over /dir0 to /dir4 and sized 50 +
  // 37·i bytes, so File10 holds 420 bytes; pages 0, 3, 6 and every third after go to the
  // uncompressed section, the rest to the compressed one.
  ChmWriter w;
  w.AddFile("/#SYSTEM", SystemFile({{3, std::string("Title\0", 6)}}), Section::Uncompressed);
  for (int i = 0; i < count; ++i) {
    const std::string name = "/dir" + std::to_string(i % 5) + "/File" + std::to_string(i) + ".htm";
    w.AddFile(name, Pattern(static_cast<std::size_t>(50 + i * 37), static_cast<unsigned>(i)),
              i % 3 == 0 ? Section::Uncompressed : Section::Compressed);
  }
  return w;
}

// Builds the same 40-page archive in three layouts and checks the header fields read back against
// where the writer placed content and directory, then reads every page through the folder tree.
TEST(ChmArchive, ReadsBothVersionsAndBothSections) {
  struct Case {
    const char* what;
    std::uint32_t version;
    bool directory_at_end;
  } cases[] = {
      {"version 2", 2, false},
      {"version 3", 3, false},
      // Content offset 0: the data's offsets count from the file's start.
      {"version 3, directory at the end", 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChmWriter w = ManyFiles(40);
    ChmWriterOptions options;
    options.version = c.version;
    options.directory_at_end = c.directory_at_end;
    ChmLayout layout;
    auto archive = Parse(w.Build(options, &layout));
    EXPECT_EQ(archive->header().version, c.version);
    EXPECT_EQ(archive->header().content_offset, layout.content_offset);
    EXPECT_EQ(archive->header().directory_offset, layout.directory_offset);
    // Fails with the archive's own reason if the compressed section could not be opened.
    ASSERT_NE(archive->compressed(), nullptr) << archive->compressed_error();
    auto files = ReadTree(archive);
    // Forty pages plus #SYSTEM.
    EXPECT_EQ(files.size(), 41u);
    for (int i = 0; i < 40; ++i) {
      const std::string name =
          "/dir" + std::to_string(i % 5) + "/File" + std::to_string(i) + ".htm";
      EXPECT_EQ(files[name],
                Pattern(static_cast<std::size_t>(50 + i * 37), static_cast<unsigned>(i)))
          << name;
    }
  }
}

TEST(ChmArchive, FindsEveryEntryThroughTheIndexChunks) {
  // Small chunks force several listing chunks and two index levels.
  ChmWriterOptions options;
  options.chunk_size = 256;
  ChmLayout layout;
  ChmWriter w = ManyFiles(300);
  const auto file = w.Build(options, &layout);
  auto archive = Parse(file);
  // Over 20 listing chunks, and more chunks in all than listings plus one, mean the index has more
  // than one chunk, so a lookup descends through several index chunks.
  ASSERT_GT(layout.listing_chunks, 20u);
  ASSERT_GT(layout.chunk_count, layout.listing_chunks + 1) << "expected more than one index level";
  const std::vector<std::uint8_t> bytes(file.begin(), file.end());
  // Views only the directory region, which in this default layout runs from directory_offset up to
  // content_offset.
  Directory directory{std::span(bytes).subspan(layout.directory_offset,
                                               layout.content_offset - layout.directory_offset)};
  for (const auto& entry : archive->entries()) {
    // The second argument asks for case folding; with false the stored name must match exactly.
    auto found = directory.Find(entry.name, false);
    ASSERT_TRUE(found) << entry.name;
    EXPECT_EQ(found->offset, entry.offset);
    std::string upper(entry.name);
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The folded lookup of an all-upper name still returns the entry's stored spelling.
    auto folded = directory.Find(upper, true);
    ASSERT_TRUE(folded) << upper;
    EXPECT_EQ(folded->name, entry.name);
  }
  // File999 lies beyond the 300 pages written, so the descent must report a miss rather than a
  // neighbouring entry.
  EXPECT_FALSE(directory.Find("/dir0/File999.htm", false));
}

TEST(ChmArchive, EntriesReadFromTheirStartsMatchTheWholeListing) {
  // Many listing chunks: every entry read again from where it begins is the
  // one the listing walk gives, in the same order.
  ChmWriterOptions options;
  options.chunk_size = 256;
  ChmLayout layout;
  const auto file = ManyFiles(300).Build(options, &layout);
  const std::vector<std::uint8_t> bytes(file.begin(), file.end());
  Directory directory{std::span(bytes).subspan(layout.directory_offset,
                                               layout.content_offset - layout.directory_offset)};
  // ReadAll walks the listing chunks in order; EntryStarts records where each entry begins and
  // reports unreadable chunks through lost.
  const auto all = directory.ReadAll();
  std::vector<Directory::LostChunk> lost;
  const auto starts = directory.EntryStarts(lost);
  EXPECT_TRUE(lost.empty());
  ASSERT_EQ(starts.size(), all.size());
  ASSERT_GT(all.size(), 300u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const DirectoryEntry entry = directory.EntryAt(starts[i]);
    EXPECT_EQ(entry.name, all[i].name);
    // Equal data pointers show both names are views into the same directory bytes.
    EXPECT_EQ(entry.name.data(), all[i].name.data());
    EXPECT_EQ(entry.section, all[i].section);
    EXPECT_EQ(entry.offset, all[i].offset);
    EXPECT_EQ(entry.length, all[i].length);
  }
  auto archive = Parse(file);
  // The parsed archive numbers its entries in the same listing order.
  ASSERT_EQ(archive->entry_count(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(archive->entry(i).name, all[i].name);
}

TEST(ChmArchive, IndexLookupTellsNamesThatDifferOnlyInCase) {
  ChmWriterOptions options;
  options.chunk_size = 256;
  ChmLayout layout;
  ChmWriter w = ManyFiles(60);
  for (const char* name : {"/dir1/twin.htm", "/DIR1/TWIN.HTM", "/Dir1/Twin.htm", "/dir1/TWIN.htm"})
    w.AddFile(name, name, Section::Uncompressed);
  const auto file = w.Build(options, &layout);
  auto archive = Parse(file);
  // The archive must have a root index chunk, so lookups go through the index descent and not only
  // a listing walk.
  ASSERT_GE(layout.root_index_chunk, 0);
  const std::vector<std::uint8_t> bytes(file.begin(), file.end());
  Directory directory{std::span(bytes).subspan(layout.directory_offset,
                                               layout.content_offset - layout.directory_offset)};
  std::string_view first_twin;
  // first_twin is whichever of the four case variants comes first in the parsed entry order.
  for (const auto& entry : archive->entries())
    if (first_twin.empty() && EqualsFolded(entry.name, "/dir1/twin.htm")) first_twin = entry.name;
  for (const char* name :
       {"/dir1/twin.htm", "/DIR1/TWIN.HTM", "/Dir1/Twin.htm", "/dir1/TWIN.htm"}) {
    auto exact = directory.Find(name, false);
    ASSERT_TRUE(exact) << name;
    EXPECT_EQ(exact->name, name);
    auto folded = directory.Find(name, true);
    ASSERT_TRUE(folded) << name;
    // Every spelling folds to the same name, so each folded lookup lands on that one entry.
    EXPECT_EQ(folded->name, first_twin) << "the first in directory order";
  }
  // A fifth spelling that was never added has no exact match, though it folds to the twins.
  EXPECT_FALSE(directory.Find("/dir1/Twin.HTM", false));
}

// Builds the same pages once without index chunks and once with them; FindEntry must find every
// entry in both builds.
TEST(ChmArchive, FallsBackWhenThereIsNoIndexOrItIsOutOfOrder) {
  ChmWriterOptions options;
  options.chunk_size = 256;
  ChmWriter w = ManyFiles(60);
  for (bool index : {false, true}) {
    options.index_chunks = index;
    // Unsorted entries make the descent miss names; the full table finds them.
    options.sort_entries = index;
    auto archive = Parse(w.Build(options));
    for (const auto& entry : archive->entries()) {
      auto found = archive->FindEntry(entry.name, false);
      ASSERT_TRUE(found) << entry.name;
      EXPECT_EQ(found->length, entry.length);
    }
    // A folded lookup finds File1 from an all-upper path, while an exact lookup of that spelling
    // misses.
    EXPECT_TRUE(archive->FindEntry("/DIR1/FILE1.HTM", true));
    EXPECT_FALSE(archive->FindEntry("/DIR1/FILE1.HTM", false));
  }
}

TEST(ChmArchive, RandomAccessReadsMatchTheWholeStream) {
  // Several reset intervals (2 frames each) and files straddling them.
  ChmWriter w;
  // 300000 bytes cover several reset intervals, so the random slices below start and end inside
  // them.
  const std::string big = Pattern(300000, 7);
  w.AddFile("/big.bin", big);
  w.AddFile("/small.txt", "hello");
  auto archive = Parse(w.Build());
  auto entry = archive->FindEntry("/big.bin", false);
  ASSERT_TRUE(entry);
  EXPECT_EQ(ReadEntry(archive, *entry, 4096), big);
  std::mt19937 rng(3);
  for (int i = 0; i < 40; ++i) {
    DirectoryEntry part = *entry;
    part.offset += rng() % big.size();
    // The slice is clamped to big's end: a shift of 290000 leaves at most 10000 bytes however
    // large the random length.
    part.length = std::min<std::uint64_t>(rng() % 70000, entry->offset + big.size() - part.offset);
    // Each slice, read in small steps, must equal the same range cut from the source text.
    EXPECT_EQ(ReadEntry(archive, part, 64), big.substr(part.offset - entry->offset, part.length));
  }
  EXPECT_EQ(ReadEntry(archive, *archive->FindEntry("/small.txt", false)), "hello");
}

TEST(ChmArchive, ViewsOfAnEntryEndAtIntervalsAndAddUpToIt) {
  ChmWriter w;
  const std::string big = Pattern(300000, 5);
  w.AddFile("/big.bin", big);
  w.AddFile("/#SYSTEM", SystemFile({}), Section::Uncompressed);
  auto archive = Parse(w.Build());
  // interval_bytes is the decoded length between two reset points, the unit every view below must
  // stay within.
  const std::uint64_t interval = archive->compressed()->interval_bytes();
  const auto entry = archive->FindEntry("/big.bin", false);
  ASSERT_TRUE(entry);
  EntryReader reader(archive, *entry);
  std::vector<std::uint8_t> scratch;
  std::string seen;
  for (auto view = reader.ReadView(100000, scratch); !view.empty();
       view = reader.ReadView(100000, scratch)) {
    // No view reaches past the interval it starts in.
    const std::uint64_t at = entry->offset + seen.size();
    // If the reader stands 60000 bytes into an interval of 65536, the view may hold at most 5536
    // bytes.
    EXPECT_LE(at % interval + view.size(), interval);
    seen.append(view.begin(), view.end());
  }
  // Joined, the views give back the whole entry with no gap or overlap.
  EXPECT_EQ(seen, big);
  EXPECT_TRUE(scratch.empty());  // compressed bytes are never copied
  // Bytes stored uncompressed come through the scratch buffer.
  EntryReader stored(archive, *archive->FindEntry("/#SYSTEM", false));
  const auto view = stored.ReadView(1 << 20, scratch);
  EXPECT_EQ(view.size(), stored.size());
  // Stored bytes land in scratch and the view points there; the next call at the entry's end gives
  // an empty view.
  EXPECT_EQ(view.data(), scratch.data());
  EXPECT_TRUE(stored.ReadView(1 << 20, scratch).empty());
}

// One compiler ends reset intervals with an uncompressed block of odd size
// and no pad byte after it, so the next interval begins one byte before
// where a decoder that passes over the pad byte stands.
TEST(ChmArchive, ReadsIntervalsWhoseLastBlockLacksItsPadByte) {
  struct Case {
    const char* what;
    std::optional<LzxBlockType> block_type;
    // Intervals that begin at an odd offset: each missing pad byte turns
    // the parity of every offset after it.
    std::size_t odd_starts;
  } cases[] = {
      {"uncompressed blocks only", LzxBlockType::kUncompressed, 2},
      // Verbatim, aligned and uncompressed blocks in turn: the third interval
      // ends in an uncompressed block.
      {"mixed blocks", std::nullopt, 1},
  };
  // Just under four 65536-byte spans, so the last interval ends short of a full one.
  const std::string big = Pattern(4 * 65536 - 100, 11);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChmWriter w;
    w.AddFile("/big.bin", big);
    w.AddFile("/small.txt", "hello");
    ChmWriterOptions options;
    options.lzx_block_type = c.block_type;
    options.lzx_block_size = 0x8001;  // two odd-sized blocks per interval
    options.lzx_omit_pad_at_reset = true;
    ChmLayout layout;
    const std::string file = w.Build(options, &layout);
    std::size_t odd_starts = 0;
    // Frames 2, 4 and 6 begin the second to fourth intervals; the low bit of each frame's 8-byte
    // entry, read past the reset table's first 0x28 bytes, is set when that interval starts at an
    // odd offset.
    for (std::size_t frame = 2; frame < 8; frame += 2) {
      const std::uint64_t at = layout.reset_table_offset + 0x28 + 8 * frame;
      odd_starts += static_cast<std::uint8_t>(file[at]) & 1;
    }
    EXPECT_EQ(odd_starts, c.odd_starts);
    // Despite the shifted starts, both files must still decode byte for byte.
    auto archive = Parse(file);
    EXPECT_EQ(ReadEntry(archive, *archive->FindEntry("/big.bin", false), 4096), big);
    EXPECT_EQ(ReadEntry(archive, *archive->FindEntry("/small.txt", false)), "hello");
  }
}

// Folders are built from the page paths alone; children are listed in directory order, and
// storages carry a trailing slash.
TEST(ChmArchive, TreeShowsOwnNamesInDirectoryOrder) {
  ChmWriter w;
  w.AddFile("/b.htm", "b");
  w.AddFile("/A.htm", "a");
  w.AddFile("/#SYSTEM", SystemFile({}), Section::Uncompressed);
  w.AddFile("/html/img/x.gif", "x");
  w.AddFile("/html/Index.htm", "i");
  ChmWriterOptions options;
  options.folder_entries = false;  // folders must appear without entries of their own
  auto archive = Parse(w.Build(options));
  // Follows first_child then next_sibling links from a node and marks storages with a slash.
  auto names = [&](std::uint32_t node) {
    std::vector<std::string> out;
    for (auto child = archive->node(node).first_child; child != ChmArchive::kNoNode;
         child = archive->node(child).next_sibling)
      out.push_back(std::string(archive->node(child).name()) +
                    (archive->node(child).storage ? "/" : ""));
    return out;
  };
  EXPECT_EQ(names(ChmArchive::kRoot),
            (std::vector<std::string>{"#SYSTEM", "A.htm", "b.htm", "html/"}));
  // The third argument folds case; with it, "HTML" reaches the same node, and without it an exact
  // lookup of "html" misses.
  auto html = archive->FindChild(ChmArchive::kRoot, "html", true);
  ASSERT_TRUE(html);
  EXPECT_EQ(names(*html), (std::vector<std::string>{"img/", "Index.htm"}));
  EXPECT_EQ(archive->FindChild(ChmArchive::kRoot, "HTML", true), html);
  EXPECT_FALSE(archive->FindChild(ChmArchive::kRoot, "html", false));
  // Backslash-separated paths are resolved against the slash-separated stored names.
  auto stream = archive->FindStreamPath(ChmArchive::kRoot, "\\html\\img\\x.gif", false);
  ASSERT_TRUE(stream);
  EXPECT_EQ(archive->node(*stream).path, "/html/img/x.gif");
  EXPECT_EQ(archive->stream_count(), 5u);  // the folders html and img are storages
}

TEST(ChmArchive, TreeHoldsDeepFoldersThatNoEntryNames) {
  // Two entries 60 folders deep: far more folders than entries, none of
  // them named by an entry of its own.
  std::string deep;
  // Builds /d0/d1/…/d59, sixty nested folders.
  for (int level = 0; level < 60; ++level) deep += "/d" + std::to_string(level);
  ChmWriter w;
  w.AddFile("/#SYSTEM", SystemFile({}), Section::Uncompressed);
  w.AddFile(deep + "/a.htm", "a");
  w.AddFile(deep + "/b.htm", "b");
  ChmWriterOptions options;
  options.folder_entries = false;
  auto archive = Parse(w.Build(options));
  // Only #SYSTEM and the two pages are streams; the sixty folders are storages.
  EXPECT_EQ(archive->stream_count(), 3u);
  const auto files = ReadTree(archive);
  EXPECT_EQ(files.at(deep + "/a.htm"), "a");
  EXPECT_EQ(files.at(deep + "/b.htm"), "b");
  // Each folder appears once, with one child: the next folder.
  std::uint32_t node = ChmArchive::kRoot;
  for (int level = 0; level < 60; ++level) {
    // Descends one level at a time by name, so every folder in the chain must exist.
    auto next = archive->FindChild(node, "d" + std::to_string(level), true);
    ASSERT_TRUE(next) << level;
    node = *next;
  }
  EXPECT_EQ(archive->node_count(), 1u + 1u + 60u + 2u);  // root, #SYSTEM, folders, pages
}

TEST(ChmArchive, ElementNamesMayHoldBackslashes) {
  ChmWriter w;
  // The backslash is part of the element name "..\x.htm", not a step to a parent folder.
  w.AddFile("/..\\x.htm", "1");
  w.AddFile("/a\\b/c.htm", "2");
  // Because a real folder "a" exists, splitting "\a\b\c.htm" at each backslash finds no child "b";
  // the lookup must instead take "a\b" as one element.
  w.AddFile("/a/other.htm", "3");  // storage "a" exists: the first split leads nowhere
  auto archive = Parse(w.Build());
  for (auto [path, full] : std::vector<std::pair<std::string, std::string>>{
           {"\\..\\x.htm", "/..\\x.htm"}, {"\\a\\b\\c.htm", "/a\\b/c.htm"}}) {
    auto node = archive->FindStreamPath(ChmArchive::kRoot, path, false);
    ASSERT_TRUE(node) << path;
    EXPECT_EQ(archive->node(*node).path, full);
  }
}

// Without a compressed section, entries stored uncompressed stay readable, while opening a reader
// on a compressed entry throws.
TEST(ChmArchive, SectionZeroStaysReadableWithoutACompressedSection) {
  ChmWriter w;
  w.AddFile("/#SYSTEM", SystemFile({{3, std::string("T\0", 2)}}), Section::Uncompressed);
  w.AddFile("/a.htm", "lost");
  ChmWriterOptions options;
  options.compressed_section = false;
  auto archive = Parse(w.Build(options));
  EXPECT_EQ(archive->compressed(), nullptr);
  EXPECT_NE(ReadEntry(archive, *archive->FindEntry("/#SYSTEM", false)), "");
  try {
    EntryReader reader(archive, *archive->FindEntry("/a.htm", false));
    FAIL() << "read a file of a missing section";
  } catch (const StorageError& e) {
    // The error carries a negative code, and its message names the file, the entry and the
    // unusable section.
    EXPECT_LT(e.ErrorCode(), 0);
    EXPECT_NE(std::string(e.what()).find("t.chm: /a.htm: compressed section unusable"),
              std::string::npos)
        << e.what();
  }
}

TEST(ChmArchive, DecodedSpansAreSharedAndBounded) {
  ChmWriter w;
  // One mebibyte of content, four times the cache's 256 KiB bound.
  w.AddFile("/big.bin", Pattern(1 << 20, 1));
  auto cache = std::make_shared<SpanCache>(256 * 1024);
  auto archive = Parse(w.Build(), cache);
  auto entry = *archive->FindEntry("/big.bin", false);
  EXPECT_EQ(ReadEntry(archive, entry, 65536).size(), 1u << 20);
  // Reading the whole entry decodes far more than the cache may keep, yet it stays within its
  // bound and keeps some spans.
  EXPECT_LE(cache->cached_bytes(), 256u * 1024);
  EXPECT_GT(cache->cached_bytes(), 0u);
  // Releasing the archive must drop its spans from the shared cache, leaving it empty.
  archive.reset();
  EXPECT_EQ(cache->cached_bytes(), 0u) << "spans of a released help file stay cached";
}

}  // namespace
}  // namespace tarvolin::test
