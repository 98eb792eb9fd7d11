#include "app/reading_cache.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "output/output_file.h"

namespace tarvolin {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStampHeader = "tarvolin reading copy 1";
constexpr std::string_view kBuildPrefix = ".build-";
constexpr std::string_view kOldPrefix = ".old-";
constexpr std::string_view kLockSuffix = ".lock";
constexpr std::size_t kKeyLength = 16;

std::uint64_t Fnv1a(std::uint64_t hash, const char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

constexpr std::uint64_t kFnvBasis = 0xcbf29ce484222325ULL;

std::string Hex(std::uint64_t value) {
  char text[kKeyLength + 1];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

bool IsKey(std::string_view name) {
  return name.size() == kKeyLength && std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// A name no other run picks: the prefix, the key and random hex.
std::string UniqueName(std::string_view prefix, const std::string& key) {
  std::random_device device;
  const std::uint64_t random = (std::uint64_t{device()} << 32) ^ device();
  return std::string(prefix) + key + "-" + Hex(random);
}

[[noreturn]] void Fail(const std::string& what, const std::error_code& error) {
  throw std::runtime_error(what + ": " + error.message());
}

// The stamp's text: its header, the help file's stamp, the copy's bytes.
std::string StampText(const HelpFileStamp& stamp, std::uint64_t bytes) {
  std::ostringstream text;
  text << kStampHeader << "\n"
       << stamp.identity.device << " " << stamp.identity.inode << " " << stamp.identity.size << " "
       << stamp.identity.mtime_ns << " " << Hex(stamp.head_digest) << "\n"
       << bytes << "\n";
  return text.str();
}

// The stamp a copy holds, and the copy's bytes; nothing when it has no
// stamp or it cannot be read.
std::optional<HelpFileStamp> ReadStamp(const fs::path& copy, std::uint64_t* bytes = nullptr) {
  std::ifstream file(copy / ReadingCache::kStampName);
  std::string header;
  if (!std::getline(file, header) || header != kStampHeader) return std::nullopt;
  HelpFileStamp stamp;
  std::string digest;
  if (!(file >> stamp.identity.device >> stamp.identity.inode >> stamp.identity.size >>
        stamp.identity.mtime_ns >> digest))
    return std::nullopt;
  if (bytes != nullptr && !(file >> *bytes)) return std::nullopt;
  try {
    stamp.head_digest = std::stoull(digest, nullptr, 16);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return stamp;
}

// The bytes of the regular files below folder; links are not followed.
std::uint64_t BytesBelow(const fs::path& folder) {
  std::uint64_t bytes = 0;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file(error) && !it->is_symlink(error)) {
      const std::uintmax_t size = it->file_size(error);
      if (!error) bytes += size;
      error.clear();
    }
  }
  return bytes;
}

}  // namespace

HelpFileStamp HelpFileStamp::Of(const std::string& help_file) {
  // Read as the readers read it: a folder, a named pipe or a device is
  // refused with their reason, never waited on.
  const DiskSource source(help_file);
  HelpFileStamp stamp;
  stamp.identity = source.identity();
  const std::vector<std::uint8_t> head =
      source.Read(0, std::min<std::uint64_t>(source.size(), kHeadBytes));
  stamp.head_digest = Fnv1a(kFnvBasis, reinterpret_cast<const char*>(head.data()), head.size());
  return stamp;
}

CopyClaim::CopyClaim(const ReadingCache& cache, std::string key, HelpFileStamp stamp, FileLock lock)
    : folder_(cache.Folder()),
      key_(std::move(key)),
      copy_folder_(folder_ + "/" + key_),
      stamp_(stamp),
      lock_(std::move(lock)) {}

CopyClaim::~CopyClaim() {
  if (!build_folder_.empty() && !committed_) {
    std::error_code ignored;
    fs::remove_all(build_folder_, ignored);
  }
}

bool CopyClaim::Ready() {
  const std::optional<HelpFileStamp> held = ReadStamp(copy_folder_);
  if (!held || !(*held == stamp_)) return false;
  std::error_code ignored;  // an unrenewed read time only makes the copy older
  fs::last_write_time(fs::path(copy_folder_) / ReadingCache::kStampName,
                      fs::file_time_type::clock::now(), ignored);
  return true;
}

const std::string& CopyClaim::BuildFolder() {
  if (build_folder_.empty()) {
    const std::string folder = folder_ + "/" + UniqueName(kBuildPrefix, key_);
    // Made here, not by MakeFolders: the folder must be new, and one that is
    // there already (another run's) is a failure, not a folder to share.
    std::error_code error;
    if (!fs::create_directory(folder, error)) {
      if (!error) error = std::make_error_code(std::errc::file_exists);
      Fail(folder, error);
    }
    build_folder_ = folder;
  }
  return build_folder_;
}

void CopyClaim::Commit() {
  const std::string stamp_path = BuildFolder() + "/" + ReadingCache::kStampName;
  {
    const std::uint64_t bytes = BytesBelow(build_folder_);
    std::ofstream stamp(stamp_path, std::ios::binary | std::ios::trunc);
    stamp << StampText(stamp_, bytes);
    stamp.close();
    if (!stamp) throw std::runtime_error(stamp_path + ": cannot be written");
  }
  std::error_code error;
  if (fs::symlink_status(copy_folder_, error).type() != fs::file_type::not_found) {
    // The older copy leaves its place in one step, then goes.
    const std::string old = folder_ + "/" + UniqueName(kOldPrefix, key_);
    fs::rename(copy_folder_, old, error);
    if (error) Fail(copy_folder_, error);
    fs::remove_all(old, error);
  }
  fs::rename(build_folder_, copy_folder_, error);
  if (error) Fail(build_folder_, error);
  committed_ = true;
}

ReadingCache::ReadingCache(std::string folder, CacheLimits limits)
    : folder_(std::move(folder)), limits_(limits) {
  const std::error_code error = MakeFolders(folder_);
  if (error) Fail(folder_, error);
  // A folder that exists may still refuse new files.
  FileLock probe = FileLock::Acquire(folder_ + "/.probe" + std::string(kLockSuffix));
  probe.Remove();
}

ReadingCache ReadingCache::Open(const CacheSettings& settings, std::string& note) {
  std::string reason = "no home folder is known";
  if (!settings.folder.empty()) {
    try {
      return ReadingCache(settings.folder, settings.limits);
    } catch (const std::exception& e) {
      reason = e.what();
    }
  }
  // A new folder of a random name, private to the user: a fixed name in a
  // shared temporary folder could be taken by someone else first.
  std::error_code error;
  const fs::path temp = fs::temp_directory_path(error);
  if (error) Fail("the temporary folder", error);
  for (int attempt = 0; attempt < 16; ++attempt) {
    const fs::path folder = temp / UniqueName("tarvolin-view-", "");
    // Made here, not by MakeFolders: only a folder this run made itself is
    // private to it, so one that is there already is passed over.
    if (fs::create_directory(folder, error)) {
      fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
      note = "cannot use the cache folder (" + reason + "); the reading copy goes to " +
             folder.string() + " instead";
      return ReadingCache(folder.string(), settings.limits);
    }
    if (error) Fail(folder.string(), error);
  }
  throw std::runtime_error(temp.string() + ": no new folder could be made there");
}

std::string ReadingCache::KeyOf(const std::string& help_file) {
  std::error_code error;
  fs::path path = fs::weakly_canonical(help_file, error);
  if (error) path = fs::absolute(help_file, error).lexically_normal();
  const std::string text = path.string();
  return Hex(Fnv1a(kFnvBasis, text.data(), text.size()));
}

std::string ReadingCache::LockPath(const std::string& key) const {
  return folder_ + "/" + key + std::string(kLockSuffix);
}

CopyClaim ReadingCache::Claim(const std::string& help_file) const {
  HelpFileStamp stamp = HelpFileStamp::Of(help_file);
  const std::string key = KeyOf(help_file);
  FileLock lock = FileLock::Acquire(LockPath(key));
  // The file may have changed while another run held the lock: the stamp
  // that counts is the one taken now.
  stamp = HelpFileStamp::Of(help_file);
  return CopyClaim(*this, key, stamp, std::move(lock));
}

bool ReadingCache::RemoveLocked(const std::string& name, const std::string& key,
                                bool remove_lock) const {
  std::optional<FileLock> lock = FileLock::TryAcquire(LockPath(key));
  if (!lock) return false;
  std::error_code error;
  fs::remove_all(fs::path(folder_) / name, error);
  if (remove_lock) lock->Remove();
  return !error;
}

std::vector<std::string> ReadingCache::Evict(const std::string& keep) const {
  struct Copy {
    std::string key;
    fs::file_time_type read;
    std::uint64_t bytes;
  };
  std::vector<Copy> copies;
  std::error_code error;
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kBuildPrefix, 0) == 0 || name.rfind(kOldPrefix, 0) == 0) {
      // Left by a run that ended before it finished: its lock is free.
      const std::size_t start = name.find('-') + 1;
      RemoveLocked(name, name.substr(start, kKeyLength), false);
      continue;
    }
    if (!IsKey(name) || !it->is_directory(error) || it->is_symlink(error)) continue;
    std::error_code time_error;
    fs::file_time_type read = fs::last_write_time(it->path() / kStampName, time_error);
    std::uint64_t bytes = 0;
    if (time_error || !ReadStamp(it->path(), &bytes)) {
      // No stamp: never completed, as a commit writes the stamp first.
      RemoveLocked(name, name, false);
      continue;
    }
    copies.push_back({name, read, bytes});
  }
  std::sort(copies.begin(), copies.end(),
            [](const Copy& a, const Copy& b) { return a.read < b.read; });
  std::size_t count = copies.size();
  std::uint64_t bytes = 0;
  for (const Copy& copy : copies) bytes += copy.bytes;
  std::vector<std::string> removed;
  for (const Copy& copy : copies) {
    if (count <= limits_.max_copies && bytes <= limits_.max_bytes) break;
    if (copy.key == keep || !RemoveLocked(copy.key, copy.key, true)) continue;
    removed.push_back(copy.key);
    --count;
    bytes -= copy.bytes;
  }
  return removed;
}

ReadingCache::Cleared ReadingCache::Clear() const {
  Cleared cleared;
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  if (error) Fail(folder_, error);
  for (const std::string& name : names) {
    if (IsKey(name)) {
      if (RemoveLocked(name, name, true))
        ++cleared.removed;
      else
        ++cleared.busy;
    } else if (name.rfind(kBuildPrefix, 0) == 0 || name.rfind(kOldPrefix, 0) == 0) {
      RemoveLocked(name, name.substr(name.find('-') + 1, kKeyLength), false);
    }
  }
  // Lock files of copies that are gone.
  for (const std::string& name : names) {
    const std::size_t suffix = name.size() - std::min(name.size(), kLockSuffix.size());
    if (name.substr(suffix) != kLockSuffix || !IsKey(name.substr(0, suffix))) continue;
    if (std::optional<FileLock> lock = FileLock::TryAcquire(folder_ + "/" + name)) {
      if (!fs::exists(fs::path(folder_) / name.substr(0, suffix), error)) lock->Remove();
    }
  }
  return cleared;
}

}  // namespace tarvolin
