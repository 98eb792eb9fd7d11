#include "cli/progress_printer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace tarvolin::cli {
namespace {

// Runs a short job's worth of progress through a printer and returns what
// it printed.
std::string Print(ProgressStyle style, const std::string& file_name) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), &std::fclose);
  {
    ProgressPrinter printer(out.get(), style);
    printer.SetMaximum(10);
    for (int i = 0; i < 4; ++i) {
      printer.SetPosition(i);
      printer.SetCurrentFile(file_name);
    }
    printer.SetPosition(0);
    printer.SetCurrentFile("");
  }
  std::rewind(out.get());
  std::string text;
  for (int c; (c = std::fgetc(out.get())) != EOF;) text += static_cast<char>(c);
  return text;
}

ProgressStyle Terminal(int width, bool color) {
  ProgressStyle style;
  style.terminal = true;
  style.width = width;
  style.color = color;
  style.min_interval = std::chrono::milliseconds(0);
  return style;
}

TEST(ProgressPrinterTest, PipeGetsNothingPerFile) {
  EXPECT_EQ(Print(ProgressStyle{}, "\\html\\intro.htm"), "");
}

TEST(ProgressPrinterTest, TerminalLineIsOverprintedShortenedAndClearedAtTheEnd) {
  const std::string text = Print(Terminal(60, false), "\\very\\long\\folder\\names\\file.htm");
  // Each redraw starts at the line's beginning and clears it.
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_NE(text.find("] 3/10 "), std::string::npos) << text;
  EXPECT_NE(text.find("[######--------------]"), std::string::npos) << text;
  // The file name is cut from the left; the rate's width decides where.
  EXPECT_NE(text.find("..."), std::string::npos) << text;
  EXPECT_NE(text.find("\\file.htm"), std::string::npos) << text;
  EXPECT_EQ(text.find("\\very"), std::string::npos) << text;
  // No drawn line is wider than the terminal minus one column.
  std::size_t from = 0;
  while ((from = text.find("\r\033[K", from)) != std::string::npos) {
    from += 4;
    const std::size_t next = text.find("\r\033[K", from);
    const std::size_t length = (next == std::string::npos ? text.size() : next) - from;
    EXPECT_LE(length, 59u);
  }
  EXPECT_TRUE(text.ends_with("\r\033[K")) << "the line is cleared when the job ends";
  EXPECT_EQ(text.find("\033[32m"), std::string::npos);
}

TEST(ProgressPrinterTest, ColourOnlyWhenAllowed) {
  EXPECT_NE(Print(Terminal(80, true), "\\a.htm").find("\033[32m"), std::string::npos);
}

TEST(ProgressPrinterTest, ShortensAtACharacterBoundary) {
  EXPECT_EQ(KeepTail("abc", 5), "abc");
  EXPECT_EQ(KeepTail("abcdefgh", 6), "...fgh");
  // "说明" is two three-byte characters: no half character is kept.
  EXPECT_EQ(KeepTail("x说明", 6), "...明");
  EXPECT_EQ(KeepTail("x说明", 5), "...");
}

}  // namespace
}  // namespace tarvolin::cli
