#pragma once
// Where the readers' tests find their help files and the sources they were
// compiled from, and a help file made by the tests' writer.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/chm_writer.h"
#include "support/temp_dir.h"

namespace tarvolin::test {

inline std::string FixturePath(const std::string& name) {
  return std::string(TARVOLIN_TEST_DATA) + "/chm/" + name + ".chm";
}

// The source of an internal file of a compiled fixture; relative is UTF-8
// with "/" separators, as under [FILES].
inline std::string FixtureSource(const std::string& name, const std::string& relative) {
  const std::string path = std::string(TARVOLIN_TEST_DATA) + "/chm-src/" + name + "/" + relative;
  return ReadFileBytes(std::filesystem::path(std::u8string(path.begin(), path.end())));
}

// A help file from the tests' writer, written into dir as name; every file
// in the uncompressed section unless said otherwise. Returns its path.
inline std::string WriteHelpFile(const TempDir& dir, const std::string& name,
                                 const std::vector<std::pair<std::string, std::string>>& files,
                                 Section section = Section::Uncompressed) {
  ChmWriter writer;
  for (const auto& [internal, bytes] : files) writer.AddFile(internal, bytes, section);
  const std::filesystem::path path = dir / name;
  WriteFileBytes(path, writer.Build());
  return path.string();
}

}  // namespace tarvolin::test
