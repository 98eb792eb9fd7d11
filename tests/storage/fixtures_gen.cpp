// fixtures_gen FIXTURE FOLDER: writes the sources of a generated test help
// file ("large" or "many") and its project file FIXTURE.hhp into FOLDER, for
// scripts/make-fixtures to compile.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "support/fixture_content.h"

namespace {

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fixtures_gen large|many FOLDER\n";
    return 2;
  }
  try {
    const std::string fixture = argv[1];
    const std::filesystem::path folder = argv[2];
    for (const auto& file : tarvolin::test::GeneratedFixtureFiles(fixture)) {
      WriteFile(folder / file.path, file.bytes);
    }
    WriteFile(folder / (fixture + ".hhp"), tarvolin::test::GeneratedFixtureProject(fixture));
  } catch (const std::exception& e) {
    std::cerr << "fixtures_gen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
