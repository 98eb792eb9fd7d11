#include "output/output_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tarvolin {
namespace {

using namespace std::string_literals;

TEST(WriteWholeFileTest, WritesWholeOrNamesTheFile) {
  test::TempDir dir;
  const std::string file = (dir / "f.bin").string();
  test::WriteFileBytes(file, "old content");
  WriteWholeFile(file, {});
  EXPECT_EQ(test::ReadFileBytes(file), "");
  WriteWholeFile(file, std::vector<std::uint8_t>{'a', 0, 'b'});
  EXPECT_EQ(test::ReadFileBytes(file), std::string("a\0b", 3));
  const std::string missing = (dir / "no" / "f.bin").string();
  try {
    WriteWholeFile(missing, std::vector<std::uint8_t>{'x'});
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
  }
}

TEST(SaveStringToFileTest, WritesTheTextButAFinalCrLf) {
  test::TempDir dir;
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"a", "a"},
      {"\r", "\r"},
      {"\n", "\n"},
      {"\r\n", ""},
      {"x\r\n", "x"},
      {"x\r\n\r\n", "x\r\n"},
      {"a\r\nb", "a\r\nb"},
      {"a\0b\0"s, "a\0b\0"s},
  };
  for (const auto& [text, written] : cases) {
    SCOPED_TRACE(text);
    const auto file = dir / "out.txt";
    test::WriteFileBytes(file, "previous, longer content");
    SaveStringToFile(file.string(), text);
    EXPECT_EQ(test::ReadFileBytes(file), written);
  }
}

TEST(SaveStringToFileTest, FailureNamesTheFile) {
  test::TempDir dir;
  const std::string file = (dir / "missing-folder" / "out.txt").string();
  try {
    SaveStringToFile(file, "text");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tarvolin
