#pragma once
// The content of the generated test help files ("large" and "many").
//
// Their sources are too big or too numerous to keep in the repository, so a
// deterministic generator makes them: scripts/make-fixtures writes them to
// disk (through the fixtures_gen program) and compiles them, and the tests
// call the same functions to know what every stream must hold. Changing the
// generator means recompiling those two help files.
//
// All functions are pure: same output on every call and every machine.
// Thread safe.

#include <filesystem>
#include <string>
#include <vector>

namespace tarvolin::test {

// One file of a generated help-file project.
struct FixtureFile {
  std::string path;   // relative path with "/" separators, as listed under [FILES]
  std::string bytes;  // the file's content
};

// The single big file of the "large" fixture: several MB of text mixed with
// incompressible stretches and long repeats, so the compressed stream spans
// many reset intervals and many blocks of different kinds.
std::string LargeFixtureContent();
// Its path inside the help file, without the leading "/".
inline constexpr const char* kLargeFixturePath = "data/large.bin";

// The files of the "many" fixture: a few thousand small pages in folders.
std::vector<FixtureFile> ManyFixtureFiles();

// Every source file of a generated fixture ("large" or "many"); throws
// std::invalid_argument for any other name.
std::vector<FixtureFile> GeneratedFixtureFiles(const std::string& fixture);

// The text of the project file (.hhp) that compiles a generated fixture
// into <fixture>.chm; its [FILES] lines are the paths of the files.
std::string GeneratedFixtureProject(const std::string& fixture);

}  // namespace tarvolin::test
