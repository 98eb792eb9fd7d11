// Damaged and hostile help files: every one ends in a clear StorageError
// (or reads, when the damage hits nothing that matters) and never in a
// crash, a hang or a huge allocation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>

#include "common/byte_reader.h"
#include "container/archive_test_util.h"
#include "container/container_error.h"
#include "container/directory.h"
#include "support/temp_dir.h"

namespace tarvolin::test {
namespace {

ChmWriter Sample() {
  ChmWriter w;
  w.AddFile("/#SYSTEM", SystemFile({{3, std::string("Title\0", 6)}}), Section::Uncompressed);
  std::string text;
  for (int i = 0; i < 3000; ++i)
    text += "line " + std::to_string(i * 7919 % 1000) + " of the page\n";
  w.AddFile("/html/page.htm", text);
  w.AddFile("/html/img/pic.gif", std::string(500, '\x47'), Section::Uncompressed);
  w.AddFile("/index.htm", "<html>index</html>");
  return w;
}

// Parses and reads everything; returns the error text (or the first lost
// directory chunk's reason), or "" when all read.
std::string OpenAndReadAll(const std::string& file) {
  try {
    auto archive = Parse(file);
    ReadTree(archive);
    if (!archive->lost_chunks().empty()) return archive->lost_chunks().front().reason;
    return "";
  } catch (const StorageError& e) {
    EXPECT_TRUE(Failed(e.ErrorCode())) << e.what();
    EXPECT_EQ(std::string(e.what()).rfind("t.chm: ", 0), 0u) << e.what();
    return e.what();
  }
}

TEST(Damage, CutAtEveryPlaceEndsInAnErrorOrLess) {
  ChmWriterOptions options;
  options.chunk_size = 256;
  const std::string file = Sample().Build(options);
  for (std::size_t cut = 0; cut < file.size(); cut += (cut < 2000 ? 7 : 97)) {
    SCOPED_TRACE(cut);
    OpenAndReadAll(file.substr(0, cut));  // any StorageError is fine; anything else fails
  }
  EXPECT_NE(OpenAndReadAll(file.substr(0, file.size() - 1)), "");
}

// A help file that lacks its last bytes (a download cut short) keeps what it
// still holds: every stream whose data lies wholly in what is left reads as
// before, every other one fails with an error, and none reads different.
TEST(Damage, CutShortFileKeepsTheStreamsItStillHolds) {
  const std::string whole =
      ReadFileBytes(std::filesystem::path(TARVOLIN_TEST_DATA) / "chm" / "many.chm");
  const auto expected = ReadTree(Parse(whole));
  for (const double kept : {0.95, 0.7}) {
    SCOPED_TRACE(kept);
    const auto archive =
        Parse(whole.substr(0, static_cast<std::size_t>(static_cast<double>(whole.size()) * kept)));
    std::size_t same = 0;
    std::size_t failed = 0;
    for (std::size_t i = 0; i < archive->node_count(); ++i) {
      const auto& node = archive->node(static_cast<std::uint32_t>(i));
      if (node.storage || node.entry < 0) continue;
      try {
        EXPECT_EQ(ReadEntry(archive, archive->entry(static_cast<std::size_t>(node.entry))),
                  expected.at(std::string(node.path)))
            << node.path;
        ++same;
      } catch (const StorageError& e) {
        EXPECT_NE(std::string(e.what()).find("cut short"), std::string::npos) << e.what();
        ++failed;
      }
    }
    EXPECT_GT(failed, 0u);
    EXPECT_GT(same, failed);
  }
}

TEST(Damage, FlippedBytesNeverCrash) {
  ChmWriterOptions options;
  options.chunk_size = 256;
  const std::string file = Sample().Build(options);
  std::mt19937 rng(12345);
  for (int round = 0; round < 3000; ++round) {
    std::string bad = file;
    const int flips = 1 + static_cast<int>(rng() % 4);
    for (int f = 0; f < flips; ++f) bad[rng() % bad.size()] ^= static_cast<char>(1 + rng() % 255);
    OpenAndReadAll(bad);
  }
}

TEST(Damage, EachBrokenStructureIsNamed) {
  ChmLayout l;
  const std::string good = Sample().Build({}, &l);
  ASSERT_EQ(OpenAndReadAll(good), "");
  const std::uint64_t chunk0 = l.first_chunk_offset;

  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* message;  // "" = still reads
  } cases[] = {
      {"signature", [](std::string& f) { f[0] = 'X'; }, "not a help file (signature \"XTSF\")"},
      {"empty file", [](std::string& f) { f.clear(); }, "not a help file (signature \"\")"},
      {"version", [](std::string& f) { PatchU32(f, 4, 4); }, "unsupported help file version 4"},
      {"header length", [](std::string& f) { PatchU32(f, 8, 0x10); }, "header: length 0x10"},
      {"directory offset", [](std::string& f) { PatchU64(f, 0x48, 1ull << 62); },
       "header: directory at"},
      {"directory length", [](std::string& f) { PatchU64(f, 0x50, ~0ull); },
       "header: directory at"},
      {"content offset", [](std::string& f) { PatchU64(f, 0x58, f.size() + 1); },
       "header: content offset"},
      // Only 0 may lie before the header's end (the data then counts from
      // the file's start).
      {"content offset in the header", [](std::string& f) { PatchU64(f, 0x58, 0x10); },
       "header: content offset 0x10 lies outside the file"},
      {"ITSP signature", [&](std::string& f) { f[l.directory_offset] = 'X'; },
       "directory header: signature"},
      {"chunk size 0", [&](std::string& f) { PatchU32(f, l.directory_offset + 0x10, 0); },
       "unusable chunk size 0"},
      {"chunk count", [&](std::string& f) { PatchU32(f, l.directory_offset + 0x2C, 0x7FFFFFFF); },
       "run past the directory"},
      {"free space", [&](std::string& f) { PatchU32(f, chunk0 + 4, 0xFFFF); },
       "directory chunk 0: free space"},
      {"name length",
       [&](std::string& f) {
         f[chunk0 + 0x14] = '\x9F';
         f[chunk0 + 0x15] = '\x7F';
       },
       "directory chunk 0: entry runs past the chunk end"},
      {"empty name", [&](std::string& f) { f[chunk0 + 0x14] = 0; },
       "directory chunk 0: entry with an empty name"},
      {"endless ENCINT",
       [&](std::string& f) {
         for (int i = 0; i < 12; ++i) f[chunk0 + 0x14 + i] = '\xFF';
       },
       "directory chunk 0: name length runs past the chunk end"},
      {"chain to itself", [&](std::string& f) { PatchU32(f, chunk0 + 0x10, 0); }, ""},
      {"header file size", [](std::string& f) { PatchU64(f, 0x60 + 8, 1); }, ""},
      {"control data window", [&](std::string& f) { PatchU32(f, l.control_data_offset + 0x10, 3); },
       "unusable window size 98304"},
      {"control data signature", [&](std::string& f) { f[l.control_data_offset + 4] = 'X'; },
       "signature is not LZXC"},
      {"reset interval", [&](std::string& f) { PatchU32(f, l.control_data_offset + 0xC, 0x10000); },
       "unusable reset interval"},
      {"reset table count", [&](std::string& f) { PatchU32(f, l.reset_table_offset + 4, 0); },
       "reset table: 0 entries for"},
      {"huge uncompressed length",
       [&](std::string& f) { PatchU64(f, l.reset_table_offset + 0x10, 1ull << 50); },
       "entries for"},
      // Rounded up by adding first, this length would wrap round to 0 frames.
      {"uncompressed length near 2^64",
       [&](std::string& f) { PatchU64(f, l.reset_table_offset + 0x10, ~0ull - 5); },
       "entries for 562949953421312 frames"},
      {"compressed length",
       [&](std::string& f) { PatchU64(f, l.reset_table_offset + 0x18, 1ull << 40); },
       "exceeds the compressed stream"},
      // Entry 0 is not 0 and entry 1 lies at 0: no one damaged entry explains both.
      {"reset table order",
       [&](std::string& f) {
         PatchU64(f, l.reset_table_offset + 0x28, 1);
         PatchU64(f, l.reset_table_offset + 0x28 + 8, 0);
       },
       "reset table: entry 1 (0) out of order"},
      {"compressed stream",
       [&](std::string& f) {
         for (int i = 0; i < 64; ++i) f[l.compressed_offset + i] = '\xFF';
       },
       "t.chm: /html/page.htm: compressed section, frame 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = good;
    c.damage(file);
    const std::string error = OpenAndReadAll(file);
    if (*c.message == 0) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
  }
}

// Seven pages of 20000, 11700, 20000, 12000, 20000, 40000 and 20000 bytes
// (frames of 32 KiB: 0-4), as a help file whose compressed bytes can lose
// bytes in one place, as a text tool that "repairs" line ends would leave
// them (the content keeps its length: zero bytes appended).
struct SevenPages {
  static constexpr std::array<std::size_t, 7> kSizes = {20000, 11700, 20000, 12000,
                                                        20000, 40000, 20000};
  explicit SevenPages(ChmWriterOptions options, const std::array<std::size_t, 7>& sizes = kSizes) {
    ChmWriter w;
    w.AddFile("/#SYSTEM", SystemFile({{3, std::string("Title\0", 6)}}), Section::Uncompressed);
    std::mt19937 rng(77);
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
      std::string page;
      while (page.size() < sizes[i])
        page += "<p>word" + std::to_string(rng() % 5000) + " and more " +
                std::to_string(rng() % 300) + "</p>\n";
      page.resize(sizes[i]);
      pages.push_back(page);
      w.AddFile("/p" + std::to_string(i) + ".htm", page);
    }
    // Blocks of one frame: no match crosses a frame end, unless asked to.
    if (!options.lzx_matches_cross_frames) options.lzx_block_size = 32768;
    file = w.Build(options, &layout);
  }
  std::uint64_t FrameOffset(std::size_t k) const {
    std::uint64_t v = 0;
    for (int b = 7; b >= 0; --b)
      v = v << 8 | static_cast<std::uint8_t>(file[layout.reset_table_offset + 0x28 + 8 * k + b]);
    return v;
  }
  // Deletes `count` bytes in the middle of frame k's compressed bytes.
  std::string Lose(std::size_t k, std::size_t count) const {
    std::string f = file;
    f.erase(layout.compressed_offset + (FrameOffset(k) + FrameOffset(k + 1)) / 2, count);
    f.insert(layout.compressed_offset + layout.compressed_length - count, count, '\0');
    return f;
  }
  std::size_t Frames() const {
    std::size_t length = 0;
    for (const std::string& page : pages) length += page.size();
    return (length + 32767) / 32768;
  }
  // Bytes lost (a negative count) or added (a positive one) in the middle of
  // frames, as (frame, count); the stream keeps its length with zero bytes
  // appended where more were lost than added.
  std::string Move(const std::vector<std::pair<std::size_t, int>>& changes) const {
    std::string f = file;
    int net = 0;
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
      const auto [k, count] = *change;
      const std::uint64_t end = k + 1 < Frames() ? FrameOffset(k + 1) : layout.compressed_length;
      const std::size_t at = layout.compressed_offset + (FrameOffset(k) + end) / 2;
      if (count < 0) f.erase(at, static_cast<std::size_t>(-count));
      if (count > 0) f.insert(at, static_cast<std::size_t>(count), '\x5A');
      net += count;
    }
    EXPECT_LE(net, 0) << "more added than lost";
    f.insert(layout.compressed_offset + layout.compressed_length + net,
             static_cast<std::size_t>(-net), '\0');
    return f;
  }
  // Reset table entry k of f moved by delta.
  std::string MoveTableEntry(std::string f, std::size_t k, std::int64_t delta) const {
    PatchU64(f, layout.reset_table_offset + 0x28 + 8 * k,
             FrameOffset(k) + static_cast<std::uint64_t>(delta));
    return f;
  }
  // The pages that read back whole; every other one must fail as damaged.
  std::vector<std::size_t> WholePages(const std::string& damaged) const {
    const auto archive = Parse(damaged);
    std::vector<std::size_t> whole;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const std::string name = "/p" + std::to_string(i) + ".htm";
      try {
        EXPECT_EQ(ReadEntry(archive, *archive->FindEntry(name, false)), pages[i]) << name;
        whole.push_back(i);
      } catch (const StorageError& e) {
        EXPECT_NE(std::string(e.what()).find("t.chm: " + name + ": compressed section, frame "),
                  std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find(": damaged: "), std::string::npos) << e.what();
      }
    }
    return whole;
  }

  std::vector<std::string> pages;
  ChmLayout layout;
  std::string file;
};

// A page comes out whole when every frame it touches decoded, or was found
// again a few bytes off its table offset; every other page fails as damaged.
TEST(Damage, FramesFailAloneAndShiftedIntervalsAreFoundAgain) {
  const SevenPages seven({});  // window 2^16, reset interval 2 frames
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::size_t> whole;
  } cases[] = {
      // Pages 0-1 lie in frame 0; 5-6 in frames 2-4, whose intervals start
      // one byte before their table offsets.
      {"one byte lost in frame 1", seven.Lose(1, 1), {0, 1, 5, 6}},
      // Page 4 ends in frame 2, before the damaged frame 3 of its interval.
      {"one byte lost in frame 3", seven.Lose(3, 1), {0, 1, 2, 3, 4}},
      {"two bytes lost in frame 1", seven.Lose(1, 2), {0, 1, 5, 6}},
      {"too many bytes lost to find the frames again", seven.Lose(1, 9), {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(seven.WholePages(c.file), c.whole);
  }
}

// The same with other windows and reset intervals: intervals of one frame,
// of four, and one longer than the decoder's buffer (which then slides).
TEST(Damage, FramesFailAloneWithEveryIntervalLength) {
  struct Case {
    const char* what;
    std::uint32_t window_bits;
    std::uint32_t reset_interval_frames;
    std::vector<std::size_t> whole;  // with one byte lost in frame 1
  } cases[] = {
      {"a reset at every frame", 16, 1, {0, 1, 5, 6}},
      // Frame 4 alone is found again, but no page lies wholly in it.
      {"a reset every 4 frames", 17, 4, {0, 1}},
      {"one interval longer than the buffer", 15, 8, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChmWriterOptions options;
    options.window_bits = c.window_bits;
    options.reset_interval_frames = c.reset_interval_frames;
    const SevenPages seven(options);
    EXPECT_EQ(seven.WholePages(seven.file), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(seven.WholePages(seven.Lose(1, 1)), c.whole);
  }
}

// A frame that ends one byte after the reset table's offset for the next
// interval is taken only when a left-out pad byte explains it: its interval
// ends in an uncompressed block of odd size. Any other such frame is damage.
TEST(Damage, OffByOneFramesWithoutAMissingPadByteAreRefused) {
  struct Case {
    const char* what;
    std::optional<LzxBlockType> block_type;
    std::size_t block_size;
    bool omit_pad;
    std::int64_t table_shift;  // added to one table offset
  } cases[] = {
      {"verbatim blocks", LzxBlockType::kVerbatim, 0, false, -1},
      {"aligned blocks", LzxBlockType::kAligned, 0, false, -1},
      {"an uncompressed block of even size", LzxBlockType::kUncompressed, 0x8000, false, -1},
      {"a missing pad byte and one more byte", LzxBlockType::kUncompressed, 0x8001, true, -1},
  };
  std::string page;
  for (int i = 0; page.size() < 100000; ++i)
    page += "word " + std::to_string(i * 7919 % 1000) + " ";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChmWriter w;
    w.AddFile("/page.htm", page);
    ChmWriterOptions options;
    options.lzx_block_type = c.block_type;
    options.lzx_block_size = c.block_size;
    options.lzx_omit_pad_at_reset = c.omit_pad;
    ChmLayout layout;
    std::string file = w.Build(options, &layout);
    ASSERT_EQ(OpenAndReadAll(file), "");
    const auto moved = [&](int entry) {
      std::string f = file;
      const std::uint64_t at = layout.reset_table_offset + 0x28 + 8 * entry;
      std::uint64_t offset = 0;
      for (int b = 7; b >= 0; --b) offset = offset << 8 | static_cast<std::uint8_t>(f[at + b]);
      PatchU64(f, at, offset + static_cast<std::uint64_t>(c.table_shift));
      return f;
    };
    // An offset inside an interval (entry 1) is checked by the next frame:
    // decoded on from where frame 0 ended, it ends where the table says, so
    // the entry alone is damaged. An interval's own offset (entry 2) is
    // checked by its interval: it decodes from where the previous one ended.
    for (const int entry : {1, 2}) {
      SCOPED_TRACE(entry);
      const auto archive = Parse(moved(entry));
      EXPECT_EQ(ReadEntry(archive, *archive->FindEntry("/page.htm", false)), page);
    }
  }
}

// Each frame of an interval must end where the reset table says, or the
// interval fails; a start found a few bytes off must decode every frame of
// its interval, and is tried after the table offset as well as before it.
// Pages 0-1 lie in frame 0, page 2 runs from frame 0 into frame 2, page 3
// lies wholly in frame 2 (the first of the second interval), pages 4-5 in
// frames 2-3, page 6 in frames 3-4.
TEST(Damage, EveryFrameOfAnIntervalIsChecked) {
  const SevenPages seven({}, {20000, 11700, 34300, 24000, 10000, 25000, 18700});
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::size_t> whole;
  } cases[] = {
      {"nothing changed", seven.file, {0, 1, 2, 3, 4, 5, 6}},
      // The bytes are right, but frame 2 does not end where entry 3 says;
      // frame 3, decoded on from where it did end, ends where entry 4 says.
      {"the table entry inside the second interval one byte late",
       seven.MoveTableEntry(seven.file, 3, 1),
       {0, 1, 2, 3, 4, 5, 6}},
      {"the table entry inside the first interval one byte early",
       seven.MoveTableEntry(seven.file, 1, -1),
       {0, 1, 2, 3, 4, 5, 6}},
      // Frame 3 fails, and frame 2, which did not end where the table says,
      // fails with it (a byte lost in frame 3 alone keeps pages 2 and 3).
      {"the table entry inside the second interval one byte late, one byte lost in frame 3",
       seven.MoveTableEntry(seven.Move({{3, -1}}), 3, 1),
       {0, 1}},
      // The second interval starts one byte late, the third in its place.
      {"one byte added in frame 1, one lost in frame 3", seven.Move({{1, 1}, {3, -1}}), {0, 1}},
      {"one byte added in frame 1, one lost in frame 4",
       seven.Move({{1, 1}, {4, -1}}),
       {0, 1, 3, 4, 5}},
      {"three bytes added in frame 1, three lost in frame 4",
       seven.Move({{1, 3}, {4, -3}}),
       {0, 1, 3, 4, 5}},
      // Found one byte early, frame 2 of the second interval decodes, frame 3
      // does not: no page of it is trusted, not even page 3.
      {"one byte lost in frame 1 and one in frame 3", seven.Move({{1, -1}, {3, -1}}), {0, 1}},
      // Found one byte early, frame 2 ends where the table says, frame 3 one
      // byte past it (the third interval starts where its entry says).
      {"one byte lost in frame 1, the entry after frame 3 one byte early",
       seven.MoveTableEntry(seven.Move({{1, -1}}), 4, -1),
       {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(seven.WholePages(c.file), c.whole);
  }
}

// One table entry out of order where its neighbours keep the order is one
// damaged entry: every page is found again (where the frame before it ended).
// A table whose order one damaged entry cannot explain is refused.
TEST(Damage, AnEntryOutOfOrderIsOneDamagedEntry) {
  const SevenPages seven({});  // frames 0-4, a reset every 2 frames
  const auto offset = [&](std::size_t k) { return seven.FrameOffset(k); };
  const auto set = [&](std::string f, std::size_t k, std::uint64_t value) {
    PatchU64(f, seven.layout.reset_table_offset + 0x28 + 8 * k, value);
    return f;
  };
  const std::uint64_t stream_end = seven.layout.compressed_length;
  struct Case {
    const char* what;
    std::string file;
    const char* refused;  // "" = every page reads
  } cases[] = {
      {"entry 0 not 0", set(seven.file, 0, 256), ""},
      // Entries 2 and 3 both break the order: entry 2, whose neighbours lie
      // two frames apart, is the damaged one.
      {"an interval's entry past the next one", set(seven.file, 2, offset(3) + 256), ""},
      {"an entry inside an interval before the previous one", set(seven.file, 3, offset(2) - 1),
       ""},
      {"an entry inside an interval at the one before it", set(seven.file, 1, 0), ""},
      {"the last entry past the stream's end", set(seven.file, 4, stream_end + 256), ""},
      {"two entries out of order", set(set(seven.file, 1, offset(2) + 1), 3, offset(4) + 1),
       "reset table: entry 4 ("},
      {"no room between the neighbours", set(set(seven.file, 1, 0), 2, 0),
       "reset table: entry 1 (0) out of order"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (*c.refused == 0) {
      EXPECT_EQ(seven.WholePages(c.file), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
    } else {
      const std::string error = OpenAndReadAll(c.file);
      EXPECT_NE(error.find(c.refused), std::string::npos) << error;
      EXPECT_NE(error.find("out of order"), std::string::npos) << error;
    }
  }
}

// Which entry of a pair out of order is damaged is told by the bytes at the
// interval start that each reading keeps, not only by how far apart the
// neighbours lie: frames of random letters take more bytes than frames of
// repeated words, and the entry moved next to the larger frame leaves the
// wider room to the right one.
TEST(Damage, TheStreamTellsWhichEntryOfAPairIsDamaged) {
  struct Case {
    const char* what;
    std::size_t random_frame;  // the frame of random letters; the others repeat words
    std::size_t entry;         // moved: past the next entry (1) or before the previous one (2)
  } cases[] = {
      {"entry 1 past entry 2, frame 2 the larger", 2, 1},
      // Halfway between its neighbours, entry 2's guess lies far before
      // where frame 1 ends: the interval before it reads on to entry 3.
      {"entry 2 before entry 1, frame 1 the larger", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string page;
    std::mt19937 rng(5);
    while (page.size() < 110000) {
      if (page.size() / 32768 == c.random_frame) {
        page += static_cast<char>('a' + rng() % 26);
      } else {
        page += "the same words again ";
      }
    }
    ChmWriter w;
    w.AddFile("/page.htm", page);
    ChmWriterOptions options;
    options.lzx_block_size = 32768;
    ChmLayout layout;
    std::string file = w.Build(options, &layout);
    const auto entry_at = [&](std::size_t k) { return layout.reset_table_offset + 0x28 + 8 * k; };
    const auto offset = [&](std::size_t k) {
      std::uint64_t v = 0;
      for (int b = 7; b >= 0; --b) v = v << 8 | static_cast<std::uint8_t>(file[entry_at(k) + b]);
      return v;
    };
    PatchU64(file, entry_at(c.entry), c.entry == 1 ? offset(2) + 256 : offset(1) - 1);
    const auto archive = Parse(file);
    EXPECT_EQ(ReadEntry(archive, *archive->FindEntry("/page.htm", false)), page);
  }
}

// A frame that ends inside a match may end where the table says although
// its output is a few bytes off (codes decoded out of step that fell back
// into step): it is read as long as its interval decodes, and fails with a
// later damaged frame of its interval. Frames that end with their last
// match keep their pages.
TEST(Damage, AFrameEndingInsideAMatchFailsWithItsInterval) {
  ChmWriterOptions crossing;
  crossing.lzx_matches_cross_frames = true;
  struct Case {
    const char* what;
    ChmWriterOptions options;
    std::vector<std::size_t> whole;  // with one byte lost in frame 3
  } cases[] = {
      {"matches end at frame ends", {}, {0, 1, 2, 3, 4}},
      // Page 4 ends in frame 2, which ended inside a match.
      {"matches cross frame ends", crossing, {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SevenPages seven(c.options);
    EXPECT_EQ(seven.WholePages(seven.file), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
    const std::string damaged = seven.Lose(3, 1);
    EXPECT_EQ(seven.WholePages(damaged), c.whole);
    if (c.options.lzx_matches_cross_frames) {
      const auto archive = Parse(damaged);
      try {
        ReadEntry(archive, *archive->FindEntry("/p4.htm", false));
        ADD_FAILURE() << "page 4 read";
      } catch (const StorageError& e) {
        EXPECT_NE(std::string(e.what()).find("frame 2: damaged: "), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("(frame 2 ended inside a match)"), std::string::npos)
            << e.what();
      }
    }
  }
}

// Compilers pad each frame to its 16-bit word with zero bits: a frame whose
// padding is not zero fails, though it ends where the table says (codes
// decoded out of step can end in the right word). Pages 0-1 lie in frame 0,
// page 2 runs from frame 0 into frame 2, page 3 lies in frame 2, pages 4-5
// in frames 2-3.
TEST(Damage, AFramePaddedWithBitsThatAreNotZeroFails) {
  const SevenPages seven({}, {20000, 11700, 34300, 24000, 10000, 25000, 18700});
  std::string file = seven.file;
  // The last bit of frame 3's last word.
  file[seven.layout.compressed_offset + seven.FrameOffset(4) - 2] ^= 1;
  EXPECT_EQ(seven.WholePages(file), (std::vector<std::size_t>{0, 1, 2, 3}));
  const auto archive = Parse(file);
  try {
    ReadEntry(archive, *archive->FindEntry("/p5.htm", false));
    ADD_FAILURE() << "page 5 read";
  } catch (const StorageError& e) {
    EXPECT_NE(std::string(e.what()).find("frame 3: damaged: padded with bits that are not zero"),
              std::string::npos)
        << e.what();
  }
}

TEST(Damage, LyingEntriesFailOnlyThemselves) {
  ChmWriter w = Sample();
  w.AddRawEntry("/far.htm", Section::Uncompressed, 1ull << 40, 10);
  w.AddRawEntry("/long.htm", Section::Uncompressed, 0, ~0ull >> 2);
  w.AddRawEntry("/past.htm", Section::Compressed, 10, 1ull << 45);
  w.AddRawEntry("/sect.htm", static_cast<Section>(7), 0, 1);
  auto archive = Parse(w.Build());
  for (auto [name, message] : std::vector<std::pair<std::string, std::string>>{
           {"/far.htm", "t.chm: /far.htm: data lies outside the file"},
           {"/long.htm", "t.chm: /long.htm: data lies outside the file"},
           {"/past.htm", "t.chm: /past.htm: data lies outside the compressed section"},
           {"/sect.htm", "t.chm: /sect.htm: unknown section 7"}}) {
    try {
      EntryReader reader(archive, *archive->FindEntry(name, false));
      ADD_FAILURE() << name;
    } catch (const StorageError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  EXPECT_EQ(ReadEntry(archive, *archive->FindEntry("/index.htm", false)), "<html>index</html>");
}

TEST(Damage, ADamagedListingChunkLosesOnlyItsOwnFiles) {
  ChmWriterOptions options;
  options.chunk_size = 256;
  ChmWriter w = Sample();
  std::map<std::string, std::string> pages;
  for (int i = 0; i < 60; ++i) {
    const std::string name = "/f" + std::to_string(100 + i) + ".htm";
    pages[name] = "page " + std::to_string(i);
    w.AddFile(name, pages[name]);
  }
  ChmLayout l;
  const std::string good = w.Build(options, &l);
  ASSERT_GE(l.listing_chunks, 4u);
  const std::uint32_t damaged = l.listing_chunks / 2;
  const std::uint64_t chunk = l.first_chunk_offset + std::uint64_t{damaged} * l.chunk_size;
  const std::size_t before = Parse(good)->entry_count();

  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    std::string reason;
  } cases[] = {
      {"name length",
       [&](std::string& f) {
         f[chunk + 0x14] = '\x9F';
         f[chunk + 0x15] = '\x7F';
       },
       "directory chunk " + std::to_string(damaged) + ": entry runs past the chunk end"},
      {"free space", [&](std::string& f) { PatchU32(f, chunk + 4, 0xFFFF); },
       "directory chunk " + std::to_string(damaged) + ": free space 65535 larger than the chunk"},
      {"signature", [&](std::string& f) { f[chunk] = 'X'; },
       "directory chunk " + std::to_string(damaged) + ": neither a listing nor an index chunk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = good;
    c.damage(file);
    const auto archive = Parse(file);
    ASSERT_EQ(archive->lost_chunks().size(), 1u);
    EXPECT_EQ(archive->lost_chunks()[0].index, damaged);
    EXPECT_EQ(archive->lost_chunks()[0].reason, c.reason);
    // Every entry of the other chunks is there and reads right, found by the
    // walk and by the index alike; the lost chunk's are not there at all.
    const auto tree = ReadTree(archive);
    std::size_t found = 0;
    for (const auto& [name, content] : pages) {
      const auto entry = archive->FindEntry(name, false);
      if (tree.count(name) == 0) {
        EXPECT_FALSE(entry) << name;
        continue;
      }
      ++found;
      EXPECT_EQ(tree.at(name), content) << name;
      ASSERT_TRUE(entry) << name;
      EXPECT_EQ(ReadEntry(archive, *entry), content) << name;
    }
    EXPECT_GT(found, pages.size() / 2);
    EXPECT_LT(archive->entry_count(), before);
    EXPECT_EQ(tree.at("/index.htm"), "<html>index</html>");
  }
}

TEST(Damage, IndexChunksThatLoopOrLieAreSurvived) {
  ChmWriterOptions options;
  options.chunk_size = 160;
  ChmWriter w = Sample();
  for (int i = 0; i < 40; ++i)
    w.AddFile("/f" + std::to_string(i) + ".htm", "x" + std::to_string(i));
  ChmLayout l;
  std::string file = w.Build(options, &l);
  ASSERT_GE(l.root_index_chunk, 0);
  // The root's first child entry points back at the root itself.
  const std::uint64_t root =
      l.first_chunk_offset + std::uint64_t(l.root_index_chunk) * l.chunk_size;
  const auto name_length = static_cast<std::uint8_t>(file[root + 8]);
  file[root + 8 + 1 + name_length] = static_cast<char>(l.root_index_chunk);
  auto archive = Parse(file);
  for (int i = 0; i < 40; ++i) {
    const std::string name = "/f" + std::to_string(i) + ".htm";
    auto entry = archive->FindEntry(name, false);
    ASSERT_TRUE(entry) << name;
    EXPECT_EQ(ReadEntry(archive, *entry), "x" + std::to_string(i));
  }
}

// Where each entry of a directory chunk begins, and its name.
struct ChunkEntry {
  std::size_t at = 0;
  std::string name;
};
std::vector<ChunkEntry> EntriesOf(std::span<const std::uint8_t> chunk, bool listing) {
  const std::size_t header = listing ? 0x14 : 0x08;
  ByteReader head(chunk);
  head.Skip(4);
  const std::uint32_t free_space = head.U32();
  ByteReader r(chunk.subspan(header, chunk.size() - header - free_space));
  std::vector<ChunkEntry> out;
  while (!r.at_end()) {
    const std::size_t at = header + r.position();
    const auto name = r.Bytes(static_cast<std::size_t>(r.Encint()));
    for (int i = 0; i < (listing ? 3 : 1); ++i) r.Encint();
    out.push_back({at, std::string(name.begin(), name.end())});
  }
  return out;
}

TEST(Damage, ChunkLookupsMatchAWalkInChunkOrder) {
  // One index level above several listing chunks.
  ChmWriterOptions options;
  options.chunk_size = 256;
  ChmWriter w = Sample();
  for (int i = 0; i < 60; ++i) w.AddFile("/f" + std::to_string(100 + i) + ".htm", "x");
  ChmLayout l;
  const std::string file = w.Build(options, &l);
  auto archive = Parse(file);
  ASSERT_GE(l.root_index_chunk, 0);
  ASSERT_EQ(l.chunk_count, l.listing_chunks + 1) << "expected one index level";
  const auto root = static_cast<std::uint32_t>(l.root_index_chunk);

  // In the middle of one chunk: an entry's name made empty, or two entries
  // swapped (out of order, but each still in the chunk the index names).
  struct Case {
    const char* what;
    std::uint32_t chunk;
    bool listing;
    bool swap;
  };
  for (const Case& c : {Case{"empty name in listing chunk 0", 0, true, false},
                        Case{"empty name in the root index chunk", root, false, false},
                        Case{"two entries of listing chunk 0 swapped", 0, true, true}}) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes(file.begin(), file.end());
    const std::span<const std::uint8_t> view(bytes);
    const std::size_t chunk_at = l.first_chunk_offset + std::size_t{c.chunk} * l.chunk_size;
    const auto entries = EntriesOf(view.subspan(chunk_at, l.chunk_size), c.listing);
    ASSERT_GE(entries.size(), 4u);
    const std::size_t bad = (entries.size() - 1) / 2;  // bad + 2 is still an entry
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(chunk_at + entries[bad].at);
    if (c.swap) {
      const auto second =
          bytes.begin() + static_cast<std::ptrdiff_t>(chunk_at + entries[bad + 1].at);
      const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(chunk_at + entries[bad + 2].at);
      std::rotate(first, second, end);
    } else {
      *first = 0;
    }
    Directory directory(view.subspan(l.directory_offset, l.content_offset - l.directory_offset));
    for (const auto& entry : archive->entries()) {
      // What a walk through the chunk in order finds: every name past a swap;
      // before an empty name, the listing chunk's entries before it, or the
      // index entries before it, which decide only for the names that sort
      // before the last of them.
      bool expected = true;
      if (!c.swap && c.listing) {
        for (std::size_t i = bad; i < entries.size(); ++i)
          expected = expected && entries[i].name != entry.name;
      } else if (!c.swap) {
        expected = CompareFolded(entry.name, entries[bad - 1].name) < 0;
      }
      for (int pass = 0; pass < 2; ++pass)  // the second lookup meets the chunk already parsed
        EXPECT_EQ(directory.Find(entry.name, false).has_value(), expected) << entry.name;
    }
  }
}

}  // namespace
}  // namespace tarvolin::test
