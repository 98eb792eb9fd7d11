// Fuzz target of the whole decoding job: the input is a help file held in
// memory, decoded with its contents menu into a fresh temporary folder.
// Whatever the input, nothing may appear outside the base folder but the
// frameset page, no symbolic link may appear at all, and the job's counts
// must match the files on disk: every entry reported written is a file
// there, and every file there is an entry's or the menu's.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "app/decode_job.h"
#include "app/hand_over_queue.h"
#include "app/job_host.h"
#include "app/job_paths.h"
#include "container/chm_archive.h"
#include "storage/chm_reader.h"
#include "storage/its_storage.h"
#include "support/mapped_path.h"

namespace tarvolin {
namespace {

namespace fs = std::filesystem;
using test::MapInternalPath;
using test::MappedPath;

// Declared lengths may reach thousands of times the input; inputs that
// declare more than this in all are left alone so the fuzzer keeps its pace.
constexpr std::uint64_t kMaxDeclaredBytes = 8u << 20;

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "job_fuzz: %s\n", what);
  std::abort();
}

// A console-like host: handed-over functions run on the thread that calls
// Run, everything shown is dropped.
class QuietHost final : public JobHost {
 public:
  void Run() { queue_.Run(); }
  void SetProgress(int) override {}
  void SetProgressMax(int) override {}
  void SetCurrentFile(const std::string&) override {}
  void SetBusy(bool) override {}
  bool Interactive() const override { return false; }
  void ShowMessage(MessageKind, const std::string&, const std::string&) override {}
  void OpenDocument(const std::string&) override {}
  void Terminate() override {}
  void SetCursor(CursorKind) override {}
  void Synchronize(const std::function<void()>& fn) override { queue_.Synchronize(fn); }
  bool CancelRequested() const override { return false; }
  void JobEnded() override { queue_.Close(); }

 private:
  HandOverQueue queue_;
};

// The help file as an anonymous file in memory, reachable by a path.
class MemoryFile {
 public:
  MemoryFile(const std::uint8_t* data, std::size_t size) : fd_(memfd_create("help.chm", 0)) {
    Check(fd_ >= 0, "memfd_create failed");
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = write(fd_, data + done, size - done);
      Check(n > 0, "cannot write the memory file");
      done += static_cast<std::size_t>(n);
    }
  }
  ~MemoryFile() { close(fd_); }
  std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_;
};

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "job_fuzz.XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr, "mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

bool DeclaresTooMuch(const std::uint8_t* data, std::size_t size) {
  try {
    const auto archive =
        ChmArchive::FromBytes(std::vector<std::uint8_t>(data, data + size), "fuzz.chm");
    std::uint64_t total = 0;
    for (const DirectoryEntry& entry : archive->entries()) {
      total += std::min(entry.length, kMaxDeclaredBytes + 1);
      if (total > kMaxDeclaredBytes) return true;
    }
    return false;
  } catch (const StorageError&) {
    return true;  // the reader would refuse it at once; nothing to decode
  }
}

// A file the menu step writes into the base folder.
bool IsMenuFile(const fs::path& relative) {
  const std::string text = relative.generic_string();
  if (text == "___left.htm" || text == "___dtree.js" || text == "___dtree.css" ||
      text == "___keywords.js" || text == "___search.js" || text == "___places.js")
    return true;
  return relative.parent_path() == "img" && relative.extension() == ".gif";
}

bool IsBelow(const fs::path& path, const fs::path& folder) {
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != ".." && relative.is_relative();
}

void DecodeAndCheck(const std::string& help_file, const fs::path& output_dir) {
  std::shared_ptr<ChmReader> reader;
  try {
    reader = std::make_shared<ChmReader>(help_file);
  } catch (const StorageError&) {
    return;
  }
  std::error_code error;
  fs::create_directories(output_dir, error);
  Check(!error, "cannot make the output folder");
  QuietHost host;
  DecodeJob job(reader, output_dir.string(), /*create_menu=*/true, host);
  host.Run();
  job.WaitFor();

  const fs::path base = BaseFolder(output_dir.string(), help_file);
  const fs::path frameset = FramesetPage(output_dir.string(), help_file);
  // A lost directory chunk is one failure of its own, named by the chunk:
  // the entries it held are in no list.
  const std::size_t lost = reader->Archive()->lost_chunks().size();
  Check(job.Failures().size() >= lost || job.Outcome() != JobOutcome::kCompleted,
        "a lost chunk not reported");
  const std::size_t failed = job.Failures().size() - std::min(lost, job.Failures().size());
  if (job.Outcome() == JobOutcome::kCompleted) {
    Check(job.Written() + failed == reader->Files().size(), "written and failed miss entries");
  } else {
    Check(job.Written() + failed <= reader->Files().size(), "more results than entries");
  }
  if (job.Outcome() == JobOutcome::kMenuError)
    Check(job.Written() == 0, "written after a menu error");

  // The entries reported written: those not named among the failures, in
  // list order, as far as the job got.
  std::map<std::string, std::size_t> failures;
  for (const FailedEntry& failure : job.Failures()) ++failures[failure.name];
  std::set<fs::path> written;
  std::size_t counted = 0;
  for (const std::string& entry : reader->Files()) {
    if (counted == job.Written()) break;
    auto it = failures.find(entry);
    if (it != failures.end() && it->second > 0) {
      --it->second;
      continue;
    }
    const MappedPath mapped = MapInternalPath(base.string(), entry);
    Check(!mapped.Refused(), "a refused entry counted as written");
    Check(IsBelow(mapped.target, base), "an entry written outside the base folder");
    Check(fs::is_regular_file(fs::symlink_status(mapped.target)), "a written entry is no file");
    written.insert(mapped.target);
    ++counted;
  }
  Check(counted == job.Written(), "written count exceeds the entries not failed");

  for (const auto& item : fs::recursive_directory_iterator(output_dir)) {
    const fs::path& path = item.path();
    Check(!item.is_symlink(), "a symbolic link was made");
    if (path == frameset) continue;
    Check(path == base || IsBelow(path, base), "a path outside the base folder");
    if (!item.is_regular_file() || written.count(path) > 0) continue;
    Check(IsMenuFile(path.lexically_relative(base)), "a file on disk that no entry accounts for");
  }
}

}  // namespace
}  // namespace tarvolin

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvolin;
  if (DeclaresTooMuch(data, size)) return 0;
  MemoryFile help(data, size);
  ScratchFolder scratch;
  DecodeAndCheck(help.Path(), scratch.path() / "out");
  return 0;
}
