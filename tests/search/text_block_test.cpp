// The fast ways of sorting a block of text agree with the byte-by-byte one.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>

#include "search/text_block.h"

namespace tarvolin {
namespace {

// Every implementation that this processor has gives what the bytes one by one give.
void ExpectSame(const std::string& text, const char* what) {
  TextBlock plain;
  ClassifyTextBlockWith(TextBlockImplementation::kBytes, text.data(), text.size(), &plain);
  for (const TextBlockImplementation way :
       {TextBlockImplementation::kSse2, TextBlockImplementation::kAvx2,
        TextBlockImplementation::kAvx512}) {
    if (!HasTextBlockImplementation(way)) continue;
    TextBlock fast;
    std::memset(fast.lowered, 'x', sizeof fast.lowered);  // no room left from before counts
    ClassifyTextBlockWith(way, text.data(), text.size(), &fast);
    const int n = static_cast<int>(way);
    EXPECT_EQ(fast.word, plain.word) << what << ", way " << n;
    EXPECT_EQ(fast.beyond, plain.beyond) << what << ", way " << n;
    EXPECT_EQ(fast.markup, plain.markup) << what << ", way " << n;
    EXPECT_EQ(fast.tag_end, plain.tag_end) << what << ", way " << n;
    EXPECT_EQ(std::string(fast.lowered, sizeof fast.lowered),
              std::string(plain.lowered, sizeof plain.lowered))
        << what << ", way " << n;
  }
}

TEST(TextBlock, FastWaysAgreeWithTheDefinition) {
  // Every byte value, with the edges of each class side by side.
  std::string all(256, '\0');
  for (int b = 0; b < 256; ++b) all[static_cast<std::size_t>(b)] = static_cast<char>(b);
  for (std::size_t at = 0; at < all.size(); at += TextBlock::kSize)
    ExpectSame(all.substr(at, TextBlock::kSize), "every byte value");
  ExpectSame("@AZ[`az{/09:_^<&>\x7F\x80\xC3\xA4", "class edges, short block");
  ExpectSame("", "nothing");
  // Random blocks of every size up to a whole one.
  std::mt19937 random(7);
  for (std::size_t size = 0; size <= TextBlock::kSize; ++size) {
    std::string text(size, '\0');
    for (char& c : text) c = static_cast<char>(random());
    ExpectSame(text, "random bytes");
  }
  // The bits and lowered bytes of a plain case, spelled out.
  TextBlock block;
  ClassifyTextBlock("Ab_9 <x>&\xE4", 10, &block);
  EXPECT_EQ(block.word, 0b00'0100'1111u);
  EXPECT_EQ(block.markup, 0b01'0010'0000u);
  EXPECT_EQ(block.tag_end, 0b00'1000'0000u);
  EXPECT_EQ(block.beyond, 0b10'0000'0000u);
  EXPECT_EQ(std::string(block.lowered, 11), std::string("ab_9 <x>&\xE4\0", 11));
}

// A text that ends where readable memory ends (the next page cannot be
// read) is sorted by every way without touching a byte past it: a read past
// the text would end the program here.
TEST(TextBlock, NoWayReadsPastTheText) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  void* memory =
      ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  char* const end = static_cast<char*>(memory) + page;
  ASSERT_EQ(::mprotect(end, page, PROT_NONE), 0);
  std::mt19937 random(11);
  for (std::size_t size = 0; size <= TextBlock::kSize; ++size) {
    std::string text(size, '\0');
    for (char& c : text) c = static_cast<char>(random());
    char* const at = end - size;
    std::memcpy(at, text.data(), size);
    TextBlock plain;
    ClassifyTextBlockWith(TextBlockImplementation::kBytes, text.data(), size, &plain);
    for (const TextBlockImplementation way :
         {TextBlockImplementation::kBytes, TextBlockImplementation::kSse2,
          TextBlockImplementation::kAvx2, TextBlockImplementation::kAvx512}) {
      if (!HasTextBlockImplementation(way)) continue;
      TextBlock block;
      ClassifyTextBlockWith(way, at, size, &block);
      EXPECT_EQ(block.word, plain.word) << size << ", way " << static_cast<int>(way);
      EXPECT_EQ(std::string(block.lowered, sizeof block.lowered),
                std::string(plain.lowered, sizeof plain.lowered))
          << size << ", way " << static_cast<int>(way);
    }
  }
  ::munmap(memory, 2 * page);
}

}  // namespace
}  // namespace tarvolin
