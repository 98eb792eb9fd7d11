#pragma once
// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away.

#include <filesystem>
#include <string>

namespace tarvolin::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Reads a whole file; throws std::runtime_error when it cannot.
std::string ReadFileBytes(const std::filesystem::path& file);
// Writes a whole file, creating its folder; throws when it cannot.
void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes);

}  // namespace tarvolin::test
