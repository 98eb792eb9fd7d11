// The reading cache: reuse of a copy only for the same version of a help
// file, copies cut off never found, two runs on one file taking turns, the
// bounds and the order of eviction, clearing, the config file and the
// fallback to a temporary folder.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/cache_settings.h"
#include "app/reading_cache.h"
#include "support/temp_dir.h"

namespace tarvolin {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Builds a copy of help_file holding `bytes` bytes of pages and commits it.
void MakeCopy(const ReadingCache& cache, const fs::path& help_file, std::size_t bytes = 10) {
  // MakeCopy is for a file that has no current copy: if the claim is already ready, ASSERT_FALSE
  // fails the test and returns from MakeCopy before anything is written or committed.
  CopyClaim claim = cache.Claim(help_file.string());
  ASSERT_FALSE(claim.Ready());
  // The page is written into the claim's build folder; the cut-off test below expects that nothing
  // written there counts as a copy until Commit runs.
  WriteFileBytes(fs::path(claim.BuildFolder()) / "page.htm", std::string(bytes, 'x'));
  claim.Commit();
}

// The claim is a temporary that ends with this statement, so no lock outlives the check. The
// eviction test relies on this check counting as a read that makes the copy the newest.
bool IsReady(const ReadingCache& cache, const fs::path& help_file) {
  return cache.Claim(help_file.string()).Ready();
}

// The names in the cache folder, lock files aside.
std::vector<std::string> Entries(const ReadingCache& cache) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(cache.Folder())) {
    const std::string name = entry.path().filename().string();
    // A name shorter than five characters cannot end in ".lock". Checking the size first keeps
    // substr from getting a start position past the end, which would throw.
    if (name.size() < 5 || name.substr(name.size() - 5) != ".lock") names.push_back(name);
  }
  // Directory iteration order is unspecified, so the names are sorted before they are compared
  // with expected vectors.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReadingCacheTest, CopyIsReusedOnlyForTheSameVersionOfTheFile) {
  // The file opens with exactly kHeadBytes bytes of 'h' followed by a tail. The case that changes
  // byte 100 treats that byte as part of this head.
  const std::string head(HelpFileStamp::kHeadBytes, 'h');
  const struct {
    const char* what;
    std::function<void(const fs::path&)> change;
    bool reused;
  } cases[] = {
      {"unchanged", [](const fs::path&) {}, true},
      {"modification time",
       [](const fs::path& f) {
         fs::last_write_time(f, fs::last_write_time(f) + std::chrono::seconds(5));
       },
       false},
      {"a byte of the head, time and size kept",
       [](const fs::path& f) {
         const auto time = fs::last_write_time(f);
         std::string bytes = ReadFileBytes(f);
         bytes[100] = 'X';
         WriteFileBytes(f, bytes);
         // The write changes the time, so restoring it leaves size and time as before and only the
         // content differs.
         fs::last_write_time(f, time);
       },
       false},
      {"another file of the same bytes and time in its place",
       [](const fs::path& f) {
         const auto time = fs::last_write_time(f);
         const fs::path other = f.string() + ".new";
         WriteFileBytes(other, ReadFileBytes(f));
         fs::last_write_time(other, time);
         // The rename puts a different file in place. The test expects no reuse even though the
         // bytes, size and time all match the old file.
         fs::rename(other, f);
       },
       false},
      {"size", [](const fs::path& f) { WriteFileBytes(f, ReadFileBytes(f) + "tail"); }, false},
  };
  // Each case gets its own folder and cache, so a copy made for one case cannot answer another.
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path help = dir / "help.chm";
    WriteFileBytes(help, head + "rest of the file");
    // The second argument holds the bounds, given as {bytes, copies} in the eviction test. Here
    // they are value-initialized.
    const ReadingCache cache((dir / "cache").string(), {});
    MakeCopy(cache, help);
    c.change(help);
    EXPECT_EQ(IsReady(cache, help), c.reused) << c.what;
  }
}

TEST(ReadingCacheTest, CopyCutOffIsNeverFoundAndIsSweptAway) {
  TempDir dir;
  const fs::path help = dir / "help.chm";
  WriteFileBytes(help, "bytes");
  const ReadingCache cache((dir / "cache").string(), {});
  {
    // A run that stops before it commits leaves nothing.
    CopyClaim claim = cache.Claim(help.string());
    WriteFileBytes(fs::path(claim.BuildFolder()) / "half.htm", "<html>");
  }
  EXPECT_TRUE(Entries(cache).empty());
  EXPECT_FALSE(IsReady(cache, help));
  // A run that died half way leaves its build folder, and a copy moved into
  // place without its stamp (as a hand copy might be) is no copy either.
  const std::string key = ReadingCache::KeyOf(help.string());
  WriteFileBytes(fs::path(cache.Folder()) / (".build-" + key + "-dead") / "half.htm", "<html>");
  WriteFileBytes(fs::path(cache.Folder()) / key / "half.htm", "<html>");
  EXPECT_FALSE(IsReady(cache, help));
  // An empty key names no copy to keep back as just made.
  cache.Evict("");
  EXPECT_EQ(Entries(cache), std::vector<std::string>{}) << "both swept by the next eviction";
}

TEST(ReadingCacheTest, TwoRunsOnOneFileTakeTurns) {
  TempDir dir;
  const fs::path help = dir / "help.chm";
  WriteFileBytes(help, "bytes");
  const ReadingCache cache((dir / "cache").string(), {});
  // Both threads increment these counters, so they are atomic.
  std::atomic<int> built{0};
  std::atomic<int> reused{0};
  const auto run = [&] {
    CopyClaim claim = cache.Claim(help.string());
    if (claim.Ready()) {
      ++reused;
      return;
    }
    WriteFileBytes(fs::path(claim.BuildFolder()) / "page.htm", "page");
    // Long enough for the other run to be waiting on the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    claim.Commit();
    ++built;
  };
  // Both threads race for the claim. The expected counts mean the loser waits in Claim until the
  // winner commits, then finds the copy ready.
  std::thread first(run);
  std::thread second(run);
  first.join();
  second.join();
  EXPECT_EQ(built, 1);
  EXPECT_EQ(reused, 1);
  // One entry is left after Commit: the copy itself, with no build folder beside it.
  EXPECT_EQ(Entries(cache).size(), 1u);
}

TEST(ReadingCacheTest, EvictsTheCopiesReadLeastRecentlyUntilBothBoundsHold) {
  TempDir dir;
  std::vector<fs::path> help;
  for (const char* name : {"a.chm", "b.chm", "c.chm", "d.chm"}) {
    help.push_back(dir / name);
    WriteFileBytes(help.back(), name);
  }
  const auto key = [&](std::size_t i) { return ReadingCache::KeyOf(help[i].string()); };
  // Setting the stamp's write time back is how the test makes a copy look as if it was last read
  // that many seconds ago.
  const auto age = [](const ReadingCache& cache, const std::string& k, int seconds) {
    const fs::path stamp = fs::path(cache.Folder()) / k / ReadingCache::kStampName;
    fs::last_write_time(stamp, fs::file_time_type::clock::now() - std::chrono::seconds(seconds));
  };

  // Count: three copies, a read last, so b goes first.
  {
    // A 1 MiB byte bound is far above three 10-byte copies, so only the bound of two copies can
    // cause eviction.
    const ReadingCache cache((dir / "count").string(), {1 << 20, 2});
    for (std::size_t i = 0; i < 3; ++i) MakeCopy(cache, help[i]);
    age(cache, key(0), 300);
    age(cache, key(1), 200);
    age(cache, key(2), 100);
    ASSERT_TRUE(IsReady(cache, help[0]));  // a read now: the newest
    // Trace: a is 300 s old, b 200 s and c 100 s. The read at 308 makes a the newest, and c is
    // kept as the one just made, so b is the only copy removed, leaving two.
    EXPECT_EQ(cache.Evict(key(2)), std::vector<std::string>{key(1)});
    EXPECT_TRUE(IsReady(cache, help[0]));
    EXPECT_TRUE(IsReady(cache, help[2]));
  }
  // Bytes: each copy is ~1000 bytes; the bound holds two. A copy in use by
  // another run is passed by, and the one just made is kept.
  {
    // Fifty copies are never reached here, so only the 2500-byte bound matters.
    const ReadingCache cache((dir / "bytes").string(), {2500, 50});
    for (std::size_t i = 0; i < 4; ++i) MakeCopy(cache, help[i], 1000);
    // The ages come out as a 400 s, b 300 s, c 200 s and d 100 s.
    for (std::size_t i = 0; i < 4; ++i) age(cache, key(i), 400 - 100 * static_cast<int>(i));
    const CopyClaim in_use = cache.Claim(help[0].string());
    // a is skipped because of the claim above, and d is kept. Removing b still leaves about 3000
    // bytes, so c goes too, leaving a and d at about 2000 bytes.
    EXPECT_EQ(cache.Evict(key(3)), (std::vector<std::string>{key(1), key(2)}));
    EXPECT_EQ(Entries(cache).size(), 2u);
  }
}

TEST(ReadingCacheTest, ClearRemovesEveryCopyNotInUse) {
  TempDir dir;
  const ReadingCache cache((dir / "cache").string(), {});
  for (const char* name : {"a.chm", "b.chm", "c.chm"}) {
    WriteFileBytes(dir / name, name);
    MakeCopy(cache, dir / name);
  }
  // Holding a claim on c makes Clear report it as busy and leave it in place.
  const CopyClaim in_use = cache.Claim((dir / "c.chm").string());
  const ReadingCache::Cleared cleared = cache.Clear();
  EXPECT_EQ(cleared.removed, 2u);
  EXPECT_EQ(cleared.busy, 1u);
  EXPECT_EQ(Entries(cache),
            std::vector<std::string>{ReadingCache::KeyOf((dir / "c.chm").string())});
}

TEST(ReadingCacheTest, ConfigFileSetsTheBounds) {
  const struct {
    const char* text;
    std::uint64_t bytes;
    std::size_t copies;
    std::size_t warnings;
  } cases[] = {
      {"", CacheLimits::kDefaultBytes, CacheLimits::kDefaultCopies, 0},
      {"# comment\nmax-size = 512M\nmax-copies=7  # seven\n", 512u << 20, 7, 0},
      {"max-size = 2G\r\n", std::uint64_t{2} << 30, CacheLimits::kDefaultCopies, 0},
      {"max-size = 1000\nmax-size = 3KiB\n", 3072, CacheLimits::kDefaultCopies, 0},
      {"max-size = lots\nmax-copies = 0\ncolour = red\nmax-copies 5\n", CacheLimits::kDefaultBytes,
       CacheLimits::kDefaultCopies, 4},
      {"max-size = 99999999999999999999G\nmax-copies = 5X\n", CacheLimits::kDefaultBytes,
       CacheLimits::kDefaultCopies, 2},
  };
  // In each case the last valid line wins, for example 3KiB gives 3072 after 1000. Each bad value
  // adds one warning and keeps the default; an overflowing size or trailing junk counts as bad.
  for (const auto& c : cases) {
    std::vector<std::string> warnings;
    const CacheLimits limits = ParseCacheLimits(c.text, "view.conf", warnings);
    EXPECT_EQ(limits.max_bytes, c.bytes) << c.text;
    EXPECT_EQ(limits.max_copies, c.copies) << c.text;
    EXPECT_EQ(warnings.size(), c.warnings) << c.text;
  }
  std::vector<std::string> warnings;
  ParseCacheLimits("\nmax-copies = none\n", "/home/u/.config/tarvolin/view.conf", warnings);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "/home/u/.config/tarvolin/view.conf:2: max-copies needs a number above 0, not "
            "\"none\"; the default is kept");
}

TEST(ReadingCacheTest, CacheFolderThatCannotBeMadeFallsBackToAPrivateTemporaryFolder) {
  TempDir dir;
  // A plain file stands where the cache folder's parent should be, so the folder cannot be
  // created.
  WriteFileBytes(dir / "file", "a file where a folder would go");
  CacheSettings settings;
  settings.folder = (dir / "file" / "tarvolin" / "view").string();
  std::string note;
  // Open reports the fallback through note, which must name both the folder asked for and the one
  // used.
  const ReadingCache cache = ReadingCache::Open(settings, note);
  EXPECT_NE(note.find(settings.folder), std::string::npos) << note;
  EXPECT_NE(note.find(cache.Folder()), std::string::npos) << note;
  EXPECT_EQ(fs::path(cache.Folder()).parent_path(), fs::temp_directory_path());
  // The fallback folder sits directly in the system's temporary folder and is open only to its
  // owner.
  EXPECT_EQ(fs::status(cache.Folder()).permissions(), fs::perms::owner_all);
  EXPECT_EQ(ReadFileBytes(dir / "file"), "a file where a folder would go");
  // The fallback lies outside the TempDir, so the test removes it itself.
  fs::remove_all(cache.Folder());
}

}  // namespace
}  // namespace tarvolin
