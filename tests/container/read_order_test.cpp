// Reading a help file's streams in the order of their bytes, or in list
// order with the reads announced: each frame of the compressed section is
// decoded once, even with a cache that holds one interval.
#include "container/read_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

#include "container/archive_test_util.h"
#include "container/compressed_section.h"
#include "container/lzx/lzx_decoder.h"

namespace tarvolin::test {
namespace {

constexpr int kFiles = 24;

// Files whose bytes lie in another order than their names': the even ones
// first, then the odd ones. Each is about a third of a reset interval
// (64 KiB), so that reading them by name steps back and forth between the
// two halves of the compressed section.
std::string InterleavedFiles() {
  ChmWriter w;
  w.AddFile("/#SYSTEM", SystemFile({{3, std::string("T\0", 2)}}), Section::Uncompressed);
  constexpr std::uint64_t kSize = 20000;
  std::string content(kSize * kFiles, '\0');
  std::mt19937 rng(7);
  for (auto& c : content) c = static_cast<char>('a' + rng() % 26);
  // The only file the writer lays out: the whole compressed section. The
  // others are entries into it, and the tests read only them.
  w.AddFile("/~all", content);
  std::uint64_t place = 0;
  for (const int parity : {0, 1}) {
    for (int i = parity; i < kFiles; i += 2, ++place) {
      w.AddRawEntry("/f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".htm",
                    Section::Compressed, place * kSize, kSize);
    }
  }
  return w.Build();
}

// The stream nodes in list (name) order, "/~all" left out.
std::vector<std::uint32_t> StreamNodes(const ChmArchive& archive) {
  std::vector<std::uint32_t> nodes;
  for (std::uint32_t i = 0; i < archive.node_count(); ++i) {
    const ChmArchive::Node& node = archive.node(i);
    if (!node.storage && node.entry >= 0 && node.name() != "~all") nodes.push_back(i);
  }
  return nodes;
}

std::uint64_t FramesIn(const CompressedSection& section) {
  return (section.length() + LzxDecoder::kFrameSize - 1) / LzxDecoder::kFrameSize;
}

struct Case {
  const char* name;
  bool content_order;
  bool announced;
  bool once;  // each frame decoded once
};

TEST(ReadOrder, EachFrameIsDecodedOnceInContentOrderOrWhenTheReadsAreAnnounced) {
  const std::string file = InterleavedFiles();
  for (const Case& c : {Case{"list order, unannounced", false, false, false},
                        Case{"content order", true, false, true},
                        Case{"content order, announced", true, true, true},
                        Case{"list order, announced", false, true, true}}) {
    SCOPED_TRACE(c.name);
    // Room for one 64 KiB interval: what a step back needs is gone unless
    // it is held.
    auto cache = std::make_shared<SpanCache>(64 * 1024);
    auto archive = Parse(file, cache);
    ASSERT_NE(archive->compressed(), nullptr) << archive->compressed_error();
    const std::vector<std::uint32_t> nodes = StreamNodes(*archive);
    ASSERT_EQ(nodes.size(), kFiles + 1u);

    std::vector<std::size_t> order;
    std::optional<ListOrderPlan> plan;
    if (c.content_order && c.announced) {
      order = PlanContentOrder(*archive, nodes);
    } else if (c.content_order) {
      order = ContentOrder(*archive, nodes);
    } else {
      for (std::size_t i = 0; i < nodes.size(); ++i) order.push_back(i);
      if (c.announced) plan.emplace(archive, nodes);
    }
    ASSERT_EQ(order.size(), nodes.size());
    std::uint64_t last_offset = 0;
    for (const std::size_t i : order) {
      const DirectoryEntry entry = archive->StreamEntry(nodes[i]);
      if (c.content_order && entry.section == 1) {
        EXPECT_GE(entry.offset, last_offset) << entry.name;
        last_offset = entry.offset;
      }
      EXPECT_EQ(ReadEntry(archive, entry, 4096).size(), entry.length) << entry.name;
    }
    const std::uint64_t frames = FramesIn(*archive->compressed());
    if (c.once) {
      EXPECT_EQ(cache->frames_put(), frames);
    } else {
      EXPECT_GT(cache->frames_put(), frames) << "the case shows nothing";
    }
  }
}

// The intervals a read goes through, in reading order, each run of reads
// in one interval listed once.
TEST(ReadOrder, IntervalsReadFollowTheOrderGiven) {
  auto archive = Parse(InterleavedFiles());
  const std::vector<std::uint32_t> nodes = StreamNodes(*archive);
  std::vector<std::size_t> order = ContentOrder(*archive, nodes);
  const std::vector<std::uint64_t> forward = IntervalsRead(*archive, nodes, order);
  ASSERT_FALSE(forward.empty());
  for (std::size_t i = 0; i < forward.size(); ++i) EXPECT_EQ(forward[i], i);
  std::reverse(order.begin(), order.end());
  const std::vector<std::uint64_t> backward = IntervalsRead(*archive, nodes, order);
  ASSERT_FALSE(backward.empty());
  EXPECT_EQ(backward.front(), forward.back());
  EXPECT_EQ(backward.back(), 0u);
  for (std::size_t i = 1; i < backward.size(); ++i) EXPECT_NE(backward[i], backward[i - 1]);
}

}  // namespace
}  // namespace tarvolin::test
