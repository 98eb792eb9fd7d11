#pragma once
// ReadingCache: the folder of reading copies, one per help file, each a
// decoded copy with its menu that a browser opens.
//
// A copy lives in a folder named after the help file's path (a 64-bit hash
// of its canonical path, in hex), with a stamp file that records the help
// file's identity (device, inode, size, modification time) and a digest of
// its first 64 KiB. A copy is reused only while all of them match. It is
// built in a folder of its own beside the copies and renamed into place
// when complete, so a copy that was cut off is never found. Each copy has a
// lock file; whoever builds, replaces or removes a copy holds its lock, so
// two runs on one help file take turns (the second finds the first one's
// copy) and eviction passes a copy that is in use.
//
// The cache is bounded by CacheLimits: after a copy is made, the copies
// read least recently (the stamp's modification time, renewed at every
// read) are removed until both bounds hold; the copy just made stays.
//
// Nothing is written outside the cache folder. Ownership: a cache is a
// value; a CopyClaim owns its lock and its unfinished build folder. Thread
// safety: one object per thread; processes and threads exclude each other
// through the lock files.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/cache_settings.h"
#include "container/byte_source.h"
#include "platform/file_lock.h"

namespace tarvolin {

// What says a copy was made from the same bytes.
struct HelpFileStamp {
  static constexpr std::size_t kHeadBytes = 64 * 1024;
  FileIdentity identity;
  std::uint64_t head_digest = 0;  // of the first kHeadBytes (fewer in a shorter file)
  friend bool operator==(const HelpFileStamp&, const HelpFileStamp&) = default;

  // Throws std::runtime_error naming the file and the reason it cannot be
  // read.
  static HelpFileStamp Of(const std::string& help_file);
};

class ReadingCache;

// One help file's place in the cache, held locked from construction to
// destruction.
class CopyClaim {
 public:
  CopyClaim(CopyClaim&&) noexcept = default;
  CopyClaim& operator=(CopyClaim&&) = delete;
  // Removes the build folder unless the copy was committed.
  ~CopyClaim();

  // True when a complete copy of this version of the help file is there;
  // its read time is renewed.
  bool Ready();
  // The copy's folder (complete or not yet there).
  const std::string& CopyFolder() const { return copy_folder_; }
  const std::string& Key() const { return key_; }
  // A new, empty folder beside the copies to build the copy in; made at the
  // first call.
  const std::string& BuildFolder();
  // Puts the stamp into the build folder and the build folder in the copy's
  // place, replacing an older copy. Throws std::runtime_error naming the
  // folder that cannot be written or moved.
  void Commit();

 private:
  friend class ReadingCache;
  CopyClaim(const ReadingCache& cache, std::string key, HelpFileStamp stamp, FileLock lock);

  std::string folder_;  // the cache folder
  std::string key_;
  std::string copy_folder_;
  HelpFileStamp stamp_;
  FileLock lock_;
  std::string build_folder_;
  bool committed_ = false;
};

class ReadingCache {
 public:
  // The name of the stamp file in a copy.
  static constexpr const char* kStampName = "___stamp";

  // A cache in folder (made when missing; throws std::runtime_error naming
  // the folder and the reason when it cannot be made or written).
  ReadingCache(std::string folder, CacheLimits limits);

  // The cache of the settings; where its folder cannot be written, a new
  // private folder in the system's temporary folder, and note says so.
  static ReadingCache Open(const CacheSettings& settings, std::string& note);

  const std::string& Folder() const { return folder_; }
  const CacheLimits& Limits() const { return limits_; }

  // Waits for the help file's lock and claims its place. Throws
  // std::runtime_error naming the help file when it cannot be read, or the
  // lock file.
  CopyClaim Claim(const std::string& help_file) const;

  // Removes the copies read least recently until the bounds hold, and
  // builds left over by runs that ended; never `keep`, nor a copy in use.
  // Returns the keys removed, oldest first.
  std::vector<std::string> Evict(const std::string& keep) const;

  struct Cleared {
    std::size_t removed = 0;  // copies removed
    std::size_t busy = 0;     // copies in use by another run, left
  };
  // Removes every copy that is not in use, and whatever runs left behind.
  Cleared Clear() const;

  // The key of a help file's path.
  static std::string KeyOf(const std::string& help_file);

 private:
  std::string LockPath(const std::string& key) const;
  // Removes a copy or leftover folder while holding the lock of its key.
  bool RemoveLocked(const std::string& name, const std::string& key, bool remove_lock) const;

  std::string folder_;
  CacheLimits limits_;
};

}  // namespace tarvolin
