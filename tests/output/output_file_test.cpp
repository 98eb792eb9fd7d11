#include "output/output_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/working_folder.h"

namespace tarvolin {
namespace {

using namespace std::string_literals;

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(folder))
    names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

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

// A file is made and replaced in its own folder, whatever the current
// folder is: one on another file system (a temporary file made there could
// not be renamed across), or one where nothing can be made.
TEST(WriteWholeFileTest, WritesInTheFilesOwnFolderWhereverTheProgramRuns) {
  test::TempDir dir;
  const std::string file = (dir / "f.htm").string();
  struct Case {
    const char* where;
    std::filesystem::path folder;  // empty: a removed folder
  };
  const Case cases[] = {
      {"a current folder that was removed", {}},
      {"a current folder on another file system", "/dev/shm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    struct stat here {};
    struct stat there {};
    if (!c.folder.empty() &&
        (::stat(c.folder.c_str(), &there) != 0 || ::stat(dir.path().c_str(), &here) != 0 ||
         here.st_dev == there.st_dev))
      continue;  // no second file system at hand
    std::filesystem::remove(file);
    test::TempDir scratch;
    test::WorkingFolder working = c.folder.empty() ? test::WorkingFolder::Removed(scratch / "gone")
                                                   : test::WorkingFolder(c.folder);
    WriteWholeFile(file, Bytes("new file"));
    EXPECT_EQ(test::ReadFileBytes(file), "new file");
    WriteWholeFile(file, Bytes("replaced"));  // the same length, other bytes
    EXPECT_EQ(test::ReadFileBytes(file), "replaced");
    SaveStringToFile(file, "longer, and replaced again\r\n");
    EXPECT_EQ(test::ReadFileBytes(file), "longer, and replaced again");
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"f.htm"});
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

// --- replacing a file that is there ---

struct ReplaceCase {
  const char* rule;
  std::string old_bytes;
  std::vector<std::string> pieces;  // the new bytes, in the pieces they are written in
  bool size_known;
};

// An old file with a second name elsewhere (a hard link) and a reader that
// has it open: whatever the new bytes, the file's name gets them whole, and
// the other name and the reader keep the old bytes.
TEST(OutputFileTest, ReplacesAnOldFileAndLeavesItsOtherNamesAlone) {
  const std::string big(40000, 'q');
  const ReplaceCase cases[] = {
      {"other bytes of the same length", "abcdef", {"abc", "xyz"}, true},
      {"differs only in its last byte", big + "1", {big, "2"}, true},
      {"differs in its first byte", "old!", {"new!"}, true},
      {"shorter", "a longer old file", {"short"}, true},
      {"longer", "old", {"a new and ", "longer file"}, true},
      {"empty now", "old", {}, true},
      {"empty before", "", {"new"}, true},
      {"size not told", "abcdef", {"abc", "xyz"}, false},
      {"fewer bytes than told", "abcdef", {"abc"}, true},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.rule);
    test::TempDir dir;
    std::filesystem::create_directories(dir / "out");
    test::WriteFileBytes(dir / "out" / "f.htm", c.old_bytes);
    std::filesystem::create_hard_link(dir / "out" / "f.htm", dir / "other-name.htm");
    std::ifstream reader(dir / "out" / "f.htm", std::ios::binary);
    std::string expected;
    for (const std::string& piece : c.pieces) expected += piece;
    std::uint64_t size = c.size_known ? expected.size() : OutputFile::kUnknownSize;
    if (std::string(c.rule) == "fewer bytes than told") size = c.old_bytes.size();
    {
      const OutputFolder folder((dir / "out").string());
      OutputFile file(folder, "f.htm", "f.htm", size);
      for (const std::string& piece : c.pieces) file.Write(Bytes(piece));
      file.Commit();
    }
    EXPECT_EQ(test::ReadFileBytes(dir / "out" / "f.htm"), expected);
    EXPECT_EQ(test::ReadFileBytes(dir / "other-name.htm"), c.old_bytes);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), c.old_bytes);
    EXPECT_EQ(NamesIn(dir / "out"), std::vector<std::string>{"f.htm"});  // no temporary file
  }
}

TEST(OutputFileTest, OldFileWithTheSameBytesIsLeftAsItIs) {
  test::TempDir dir;
  const std::string bytes = std::string(70000, 'z') + "end";
  test::WriteFileBytes(dir / "f.htm", bytes);
  std::filesystem::create_hard_link(dir / "f.htm", dir / "g.htm");
  struct stat before {};
  ASSERT_EQ(::stat((dir / "f.htm").c_str(), &before), 0);
  {
    const OutputFolder folder(dir.path().string());
    OutputFile file(folder, "f.htm", "f.htm", bytes.size());
    file.Write(Bytes(bytes.substr(0, 30000)));
    file.Write(Bytes(bytes.substr(30000)));
    file.Commit();
  }
  struct stat after {};
  ASSERT_EQ(::stat((dir / "f.htm").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(test::ReadFileBytes(dir / "f.htm"), bytes);
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"f.htm", "g.htm"}));
}

// A write that does not end in Commit - the caller failed between two
// pieces, or the disk refused the bytes - leaves the old file as it was and
// no temporary file; a new file it was making is gone.
TEST(OutputFileTest, UnfinishedWriteLeavesTheOldFileAsItWas) {
  const std::string cases[] = {"", "old bytes", std::string(50000, 'o')};
  for (const std::string& old_bytes : cases) {
    SCOPED_TRACE(old_bytes.size());
    test::TempDir dir;
    test::WriteFileBytes(dir / "f.htm", old_bytes);
    {
      const OutputFolder folder(dir.path().string());
      OutputFile file(folder, "f.htm", "f.htm", old_bytes.size());
      file.Write(Bytes(old_bytes.substr(0, old_bytes.size() / 2)));  // all matches so far
      file.Write(Bytes("!"));                                        // now it differs
      OutputFile fresh(folder, "new.htm", "new.htm");
      fresh.Write(Bytes("half"));
    }
    EXPECT_EQ(test::ReadFileBytes(dir / "f.htm"), old_bytes);
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"f.htm"});
  }
}

TEST(OutputFileTest, WhatStandsInThePlaceOfTheFile) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "folder.htm");
  std::filesystem::create_directories(dir / "elsewhere");
  std::filesystem::create_symlink(dir / "elsewhere" / "x.htm", dir / "link.htm");
  const OutputFolder folder(dir.path().string());
  struct Case {
    const char* name;
    OutputError::Kind kind;
    const char* reason;
  };
  const Case cases[] = {
      {"folder.htm", OutputError::Kind::kOther, "Is a directory"},
      {"link.htm", OutputError::Kind::kSymbolicLink, "symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      OutputFile file(folder, c.name, std::string("shown/") + c.name, 3);
      ADD_FAILURE() << "no error";
    } catch (const OutputError& e) {
      EXPECT_EQ(e.kind(), c.kind);
      EXPECT_NE(std::string(e.what()).find(std::string("shown/") + c.name), std::string::npos);
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir / "elsewhere"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.htm"));
}

// A file replaced because its bytes changed keeps the old one's permission
// bits, owner and group, however the new bytes come (size told and the old
// file compared first, or not told); so a private file stays private. The
// owner is one the process is not (nobody) where it may give files away.
TEST(OutputFileTest, AReplacedFileKeepsItsModeAndOwner) {
  const bool privileged = ::geteuid() == 0;
  const uid_t owner = privileged ? 65534 : ::geteuid();
  const gid_t group = privileged ? 65534 : ::getegid();
  struct Case {
    mode_t mode;
    bool size_known;
  };
  const Case cases[] = {{0600, true}, {0600, false}, {0666, true}, {0640, false}, {02750, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.size_known ? ", size told" : ", size not told"));
    test::TempDir dir;
    const auto path = dir / "f.htm";
    test::WriteFileBytes(path, "old bytes");
    ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    {
      const OutputFolder folder(dir.path().string());
      OutputFile file(folder, "f.htm", "f.htm", c.size_known ? 9 : OutputFile::kUnknownSize);
      file.Write(Bytes("old"));  // matches the old file so far
      file.Write(Bytes(" bits"));
      file.Commit();
    }
    EXPECT_EQ(test::ReadFileBytes(path), "old bits");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
  }
}

// Between the look at the old file and the commit, the place changes: the
// old file is gone (the new one takes the free place), or a folder stands
// there now. A commit that cannot leave the new file in the place, and
// nothing else beside it, fails naming the file, and leaves the folder with
// what it holds.
TEST(OutputFileTest, WhatComesInThePlaceBeforeTheCommit) {
  struct Case {
    const char* what;
    bool folder;
  };
  for (const Case& c : {Case{"the old file is gone", false}, Case{"a folder is there", true}}) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test::WriteFileBytes(dir / "f.htm", "old");
    const OutputFolder folder(dir.path().string());
    OutputFile file(folder, "f.htm", "shown/f.htm", 3);
    file.Write(Bytes("new"));
    std::filesystem::remove(dir / "f.htm");
    if (c.folder) test::WriteFileBytes(dir / "f.htm" / "inside.htm", "kept");
    if (!c.folder) {
      file.Commit();
      EXPECT_EQ(test::ReadFileBytes(dir / "f.htm"), "new");
    } else {
      try {
        file.Commit();
        ADD_FAILURE() << "no error";
      } catch (const OutputError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("shown/f.htm: ", 0), 0u) << e.what();
      }
      EXPECT_EQ(test::ReadFileBytes(dir / "f.htm" / "inside.htm"), "kept");
    }
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"f.htm"});
  }
}

// MakeFolders makes every missing level, is content with a folder that is
// there, and says why when something else stands in the way; an
// OutputFolder that cannot be made names the folder and that reason.
TEST(OutputFolderTest, FoldersAreMadeWithTheirParentsOrTheReasonTold) {
  test::TempDir dir;
  std::ofstream(dir / "file") << "x";
  struct Case {
    const char* path;
    int error;  // 0: made or there
  };
  for (const Case& c :
       {Case{"a/b/c", 0}, Case{"a/b", 0}, Case{"file", ENOTDIR}, Case{"file/sub", ENOTDIR}}) {
    SCOPED_TRACE(c.path);
    const std::string path = (dir / c.path).string();
    EXPECT_EQ(MakeFolders(path).value(), c.error);
    if (c.error == 0) {
      EXPECT_TRUE(std::filesystem::is_directory(path));
    }
  }
  const std::string impossible = (dir / "file" / "sub").string();
  try {
    OutputFolder folder(impossible);
    ADD_FAILURE() << "a folder below a file was opened";
  } catch (const OutputError& e) {
    EXPECT_STREQ(e.what(), (impossible + ": cannot open the folder: Not a directory").c_str());
  }
}

// Folders on two file systems may have the same inode number (each file
// system counts its own); only the device tells them apart. The roots of
// the system's own file systems (proc, sysfs, tmpfs, ...) often share one.
TEST(OutputFolderTest, HoldsTellsFoldersOfTwoFileSystemsApart) {
  test::TempDir dir;
  const std::string candidates[] = {
      "/proc", "/sys", "/dev", "/dev/shm", "/run", "/tmp", dir.path().string()};
  int pairs = 0;
  for (const std::string& a : candidates) {
    for (const std::string& b : candidates) {
      struct stat sa {};
      struct stat sb {};
      if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) continue;
      // Only a pair whose one folder does not lie below the other.
      if (sa.st_ino != sb.st_ino || sa.st_dev == sb.st_dev || b.rfind(a + "/", 0) == 0 ||
          a.rfind(b + "/", 0) == 0)
        continue;
      SCOPED_TRACE(a + " and " + b);
      EXPECT_FALSE(OutputFolder(a).Holds(OutputFolder(b)));
      ++pairs;
    }
  }
  if (pairs == 0) GTEST_SKIP() << "no two file systems' folders with the same inode number here";
}

TEST(OutputFolderTest, HoldsJudgesWhereTheOpenFolderIs) {
  test::TempDir dir;
  const auto base = dir / "base";
  std::filesystem::create_directories(base / "real" / "deeper");
  std::filesystem::create_directories(dir / "outside");
  std::filesystem::create_directory_symlink(base / "real", base / "inner");
  std::filesystem::create_directory_symlink(dir / "outside", base / "escape");
  const OutputFolder top(base.string());
  const std::pair<std::string, bool> cases[] = {
      {base.string(), true},
      {(base / "real").string(), true},
      {(base / "real" / "deeper").string(), true},
      {(base / "inner").string(), true},
      {(base / "inner" / "deeper").string(), true},
      {(base / "escape").string(), false},
      {dir.path().string(), false},
      {"/", false},
  };
  for (const auto& [path, held] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(top.Holds(OutputFolder(path)), held);
  }
}

}  // namespace
}  // namespace tarvolin
