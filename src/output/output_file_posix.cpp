// POSIX implementation of the output files: every open is relative to a
// folder descriptor (openat, mkdirat), with O_NOFOLLOW on the last name.
#include "output/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

namespace tarvolin {
namespace {

constexpr int kCurrentFolder = AT_FDCWD;

int Handle(int handle) { return handle < 0 ? kCurrentFolder : handle; }

[[noreturn]] void Throw(const std::string& shown, const char* action, int err) {
  throw OutputError(OutputError::Kind::kOther,
                    shown + ": cannot " + action + ": " + std::strerror(err), shown, err);
}

// O_NOFOLLOW makes open fail with ELOOP on a link; opening a folder with
// O_DIRECTORY | O_NOFOLLOW may say ENOTDIR instead, so look.
bool IsLink(int folder, const std::string& name) {
  struct stat st {};
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

OutputFolder::OutputFolder(const std::string& path) {
  const std::error_code made = MakeFolders(path);
  handle_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that could not be made is missing: the reason is why it could
  // not be made (a read-only or full disk), not that it is missing.
  if (handle_ < 0 && made && errno == ENOENT) Throw(path, "create the folder", made.value());
  if (handle_ < 0) Throw(path, "open the folder", errno);
}

OutputFolder OutputFolder::OpenExisting(const std::string& path, const std::string& shown) {
  if (path.empty()) return OutputFolder();
  const int handle = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) Throw(shown, "create the file", errno);
  return OutputFolder(handle);
}

OutputFolder::OutputFolder(OutputFolder&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)) {}

OutputFolder& OutputFolder::operator=(OutputFolder&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(handle_);
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

OutputFolder::~OutputFolder() {
  if (handle_ >= 0) ::close(handle_);
}

OutputFolder OutputFolder::OpenSub(const std::string& name, bool follow_link,
                                   const std::string& shown) const {
  const int parent = Handle(handle_);
  // An existing folder (or anything else) in the place shows at the open.
  if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST)
    Throw(shown, "create the folder", errno);
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW);
  const int handle = ::openat(parent, name.c_str(), flags);
  if (handle >= 0) return OutputFolder(handle);
  const int err = errno;
  if (!follow_link && (err == ELOOP || err == ENOTDIR) && IsLink(parent, name))
    throw OutputError(OutputError::Kind::kSymbolicLink, shown + ": the folder is a symbolic link");
  Throw(shown, "open the folder", err);
}

bool OutputFolder::Holds(const OutputFolder& folder) const {
  struct stat top {};
  if (::fstatat(Handle(handle_), ".", &top, 0) != 0) return false;
  int current = ::openat(Handle(folder.handle_), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Up through "..", at most as many levels as a path can have.
  for (int level = 0; current >= 0 && level < 4096; ++level) {
    struct stat here {};
    if (::fstat(current, &here) != 0) break;
    if (here.st_dev == top.st_dev && here.st_ino == top.st_ino) {
      ::close(current);
      return true;
    }
    const int up = ::openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat above {};
    const bool at_root = up < 0 || (::fstat(up, &above) == 0 && above.st_dev == here.st_dev &&
                                    above.st_ino == here.st_ino);
    ::close(current);
    current = up;
    if (at_root) break;
  }
  if (current >= 0) ::close(current);
  return false;
}

namespace {

constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// Puts the file `from` in the place of `to`, both in folder, in one step.
// Where the system can, the two names swap and the old file (now under
// `from`) is removed afterwards: a plain rename over an existing file makes
// some file systems write the new file out at once (ext4 guards replaced
// files that way), which costs a disk write per file. What was swapped out
// and cannot be removed (a folder put in the file's place after the file was
// opened) is swapped back, and the failure returned: the commit must not
// report a file that is not there, nor leave that folder hidden.
int ReplaceFile(int folder, const char* from, const char* to) {
#ifdef RENAME_EXCHANGE
  if (::renameat2(folder, from, folder, to, RENAME_EXCHANGE) == 0) {
    if (::unlinkat(folder, from, 0) == 0) return 0;
    const int err = errno;
    ::renameat2(folder, from, folder, to, RENAME_EXCHANGE);
    return err;
  }
  // No swapping on this file system, or the old file is gone: rename.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOENT && errno != EOPNOTSUPP) return errno;
#endif
  return ::renameat(folder, from, folder, to) == 0 ? 0 : errno;
}

}  // namespace

OutputFile::OutputFile(const OutputFolder& folder, std::string name, std::string shown,
                       std::uint64_t size)
    : folder_(folder), name_(std::move(name)), shown_(std::move(shown)) {
  const int parent = Handle(folder_.handle());
  handle_ = ::openat(parent, name_.c_str(), kCreateFlags, 0666);
  created_ = handle_ >= 0;
  if (created_) return;
  if (errno != EEXIST) Fail("create the file", errno);
  // Something is there. Never follow a link there; a FIFO must not make the
  // open wait for a writer.
  old_ = ::openat(parent, name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (old_ < 0 && errno == ELOOP)
    throw OutputError(OutputError::Kind::kSymbolicLink, shown_ + ": the target is a symbolic link");
  // An old file that cannot be opened (no read permission) still tells its
  // mode and owner.
  struct stat st {};
  const bool known = old_ >= 0 ? ::fstat(old_, &st) == 0
                               : ::fstatat(parent, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (known && S_ISREG(st.st_mode)) {
    keep_mode_ = true;
    old_mode_ = st.st_mode & 07777;
    old_owner_ = st.st_uid;
    old_group_ = st.st_gid;
  }
  if (old_ >= 0 && known) {
    if (S_ISDIR(st.st_mode)) Fail("create the file", EISDIR);
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == size) {
      old_size_ = size;
      mode_ = Mode::kCompare;
      return;
    }
  }
  if (old_ >= 0) ::close(std::exchange(old_, -1));
  StartReplacing();
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Write(std::span<const std::uint8_t> bytes) {
  if (mode_ == Mode::kCompare) {
    if (MatchesOld(bytes)) {
      written_ += bytes.size();
      return;
    }
    StartReplacing();
  }
  WriteAll(bytes);
  written_ += bytes.size();
}

bool OutputFile::MatchesOld(std::span<const std::uint8_t> bytes) {
  if (written_ + bytes.size() > old_size_) return false;
  std::uint8_t buffer[16 * 1024];
  std::uint64_t at = written_;
  while (!bytes.empty()) {
    const std::size_t want = std::min(bytes.size(), sizeof buffer);
    const ssize_t n = ::pread(old_, buffer, want, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || std::memcmp(buffer, bytes.data(), static_cast<std::size_t>(n)) != 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
    at += static_cast<std::uint64_t>(n);
  }
  return true;
}

void OutputFile::StartReplacing() {
  const int parent = Handle(folder_.handle());
  // A hidden name of this process in the same folder; another one when a
  // file of that name is there (another job writing into the same folder).
  const std::string stem = ".tarvolin-" + std::to_string(::getpid());
  for (int attempt = 0; handle_ < 0; ++attempt) {
    temp_name_ = stem + (attempt == 0 ? "" : "-" + std::to_string(attempt)) + ".tmp";
    handle_ = ::openat(parent, temp_name_.c_str(), kCreateFlags, 0666);
    if (handle_ < 0 && (errno != EEXIST || attempt == 1000)) {
      const int err = errno;
      temp_name_.clear();
      Fail("create the file", err);
    }
  }
  mode_ = Mode::kReplace;
  TakeOverMode();
  // The bytes that matched the old file so far go first.
  if (old_ >= 0) {
    std::uint8_t buffer[16 * 1024];
    for (std::uint64_t at = 0; at < written_;) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(written_ - at, sizeof buffer));
      const ssize_t n = ::pread(old_, buffer, want, static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Fail("write the file", n < 0 ? errno : EIO);
      WriteAll(std::span(buffer, static_cast<std::size_t>(n)));
      at += static_cast<std::uint64_t>(n);
    }
    ::close(std::exchange(old_, -1));
  }
}

void OutputFile::TakeOverMode() {
  if (!keep_mode_) return;
  // The owner first: a change of owner clears the set-user-ID and
  // set-group-ID bits. Only a privileged process may give a file away; a
  // member of the old file's group may still give it that group. Those two
  // bits are kept only with the owner and group they were meant for.
  bool same_owner = ::fchown(handle_, old_owner_, old_group_) == 0;
  if (!same_owner) {
    same_owner =
        ::fchown(handle_, static_cast<uid_t>(-1), old_group_) == 0 && ::geteuid() == old_owner_;
  }
  const mode_t mode = same_owner ? old_mode_ : old_mode_ & ~mode_t{S_ISUID | S_ISGID};
  if (::fchmod(handle_, mode) != 0) Fail("write the file", errno);
}

void OutputFile::WriteAll(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(handle_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("write the file", n < 0 ? errno : EIO);
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
}

void OutputFile::Commit() {
  if (mode_ == Mode::kCompare) {
    if (written_ == old_size_) {
      // The old file holds exactly these bytes: it stays as it is.
      ::close(std::exchange(old_, -1));
      committed_ = true;
      return;
    }
    StartReplacing();
  }
  // Closing may report a write that failed late (a full disk over NFS).
  if (::close(std::exchange(handle_, -1)) != 0) Fail("write the file", errno);
  if (mode_ == Mode::kReplace) {
    const int err = ReplaceFile(Handle(folder_.handle()), temp_name_.c_str(), name_.c_str());
    if (err != 0) Fail("write the file", err);
  }
  committed_ = true;
}

void OutputFile::Discard() {
  if (old_ >= 0) ::close(std::exchange(old_, -1));
  if (handle_ >= 0) ::close(std::exchange(handle_, -1));
  if (committed_) return;
  const int parent = Handle(folder_.handle());
  if (mode_ == Mode::kNew && created_) ::unlinkat(parent, name_.c_str(), 0);
  if (mode_ == Mode::kReplace && !temp_name_.empty()) ::unlinkat(parent, temp_name_.c_str(), 0);
  created_ = false;
  temp_name_.clear();
}

void OutputFile::Fail(const char* action, int err) {
  Discard();
  Throw(shown_, action, err);
}

void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  // The file is made in its own folder, so that its temporary file lies on
  // the same file system whatever the current folder is.
  const std::size_t slash = path.rfind('/');
  const std::string folder_path = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const OutputFolder folder = OutputFolder::OpenExisting(folder_path, path);
  WriteWholeFile(folder, path.substr(slash == std::string::npos ? 0 : slash + 1), path, bytes);
}

}  // namespace tarvolin
