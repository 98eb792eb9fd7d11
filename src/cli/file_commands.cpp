#include "cli/file_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>

#include "app/job_paths.h"
#include "cli/console_output.h"
#include "container/archive_registry.h"
#include "container/chm_archive.h"
#include "container/container_error.h"
#include "container/entry_reader.h"
#include "container/lzx/lzx_decoder.h"
#include "container/read_order.h"
#include "platform/terminal_text.h"
#include "storage/chm_reader.h"

namespace tarvolin::cli {

namespace {

// The size of each read of --test.
constexpr std::size_t kTestPieceBytes = 256 * 1024;

// Decodes the entry to its end without keeping its bytes (scratch serves
// the uncompressed section's reads); returns its length.
std::uint64_t ReadThrough(EntryReader& entry, std::vector<std::uint8_t>& scratch) {
  std::uint64_t total = 0;
  std::size_t count = 0;
  do {
    count = entry.Skip(kTestPieceBytes, scratch);
    total += count;
  } while (count == kTestPieceBytes);
  return total;
}

// "\html\intro.htm" as "html/intro.htm".
std::string SlashPath(const std::string& entry) {
  std::string path;
  for (const std::string& name : SplitInternalPath(entry)) {
    if (!path.empty()) path += '/';
    path += name;
  }
  return path;
}

// "html/intro.htm" or "/html/intro.htm", control characters escaped or
// not, as the reader lists it.
std::string ReaderPath(const std::string& path) {
  std::string entry = UnescapeTerminalText(path);
  for (char& c : entry) {
    if (c == '/') c = '\\';  // "/" is never the trail byte of a double-byte character
  }
  if (entry.empty() || entry.front() != '\\') entry.insert(entry.begin(), '\\');
  return entry;
}

// Why an entry could not be read, without the help file's name and the
// storage's own form of the path, which the caller shows as given.
std::string CatFailure(const std::string& file, const StorageError& error) {
  if (error.ErrorCode() == kFileNotFound || error.ErrorCode() == kPathNotFound) {
    return "no such file in the help file";
  }
  std::string reason = error.what();
  if (reason.rfind(file + ": ", 0) == 0) reason.erase(0, file.size() + 2);
  return reason;
}

// Names each directory chunk whose files are lost; returns how many there are.
std::size_t ReportLostChunks(const ChmReader& reader) {
  const auto& lost_chunks = reader.Archive()->lost_chunks();
  for (const Directory::LostChunk& lost : lost_chunks)
    PrintFileError(lost.reason, Directory::LostChunk::kConsequence);
  return lost_chunks.size();
}

}  // namespace

int RunInfo(const std::vector<std::string>& args) {
  const auto reader = OpenHelpFile(args.at(0));
  if (!reader) return kExitCannotStart;
  PrintInfo(*reader);
  return kExitOk;
}

int RunList(const std::vector<std::string>& args) {
  const auto reader = OpenHelpFile(args.at(0));
  if (!reader) return kExitCannotStart;
  int status = ReportLostChunks(*reader) == 0 ? kExitOk : kExitSomeFailed;
  // Sizes come from the directory, so listing decodes nothing.
  const ChmArchive& archive = *reader->Archive();
  const std::vector<std::string>& files = reader->Files();
  for (std::size_t i = 0; i < files.size(); ++i) {
    try {
      const std::uint64_t size = archive.StreamEntry(reader->Nodes()[i]).length;
      std::printf("%llu\t%s\n", static_cast<unsigned long long>(size),
                  EscapeForTerminal(SlashPath(files[i])).c_str());
    } catch (const std::exception& e) {
      PrintFileError(files[i], e.what());
      status = kExitSomeFailed;
    }
  }
  return status;
}

int RunTest(const std::vector<std::string>& args) {
  const auto reader = OpenHelpFile(args.at(0), ReadPlan::kEverythingInOrder);
  if (!reader) return kExitCannotStart;
  std::size_t checked = 0;
  std::size_t failed = ReportLostChunks(*reader);
  std::uint64_t bytes = 0;
  // Read as the decoding job reads: through the nodes of the reader's walk,
  // in large pieces, so that the decoder does the work, not the calls; in
  // the order of the bytes in the help file, so that each part is decoded
  // once. Failures are named in list order.
  std::vector<std::uint8_t> scratch;  // for entries stored uncompressed
  const std::vector<std::string>& files = reader->Files();
  std::vector<std::pair<std::size_t, std::string>> failures;
  std::vector<std::size_t> order = reader->AnnouncedOrder();
  if (order.empty()) order = PlanContentOrder(*reader->Archive(), reader->Nodes());
  for (const std::size_t i : order) {
    try {
      EntryReader entry(reader->Archive(), reader->Nodes()[i]);
      bytes += ReadThrough(entry, scratch);
      ++checked;
    } catch (const std::exception& e) {
      failures.emplace_back(i, e.what());
    }
  }
  std::sort(failures.begin(), failures.end());
  for (const auto& [i, reason] : failures) PrintFileError(files[i], reason);
  failed += failures.size();
  std::printf("%zu files, %llu bytes checked", checked, static_cast<unsigned long long>(bytes));
  if (failed > 0) std::printf("; %zu failed", failed);
  std::printf("\n");
  ReportFramesDecoded(*reader);
  return failed == 0 ? kExitOk : kExitSomeFailed;
}

int RunCat(const std::vector<std::string>& args) {
  const auto reader = OpenHelpFile(args.at(0));
  if (!reader) return kExitCannotStart;
  try {
    const ByteArray& bytes = reader->ReadStream(ReaderPath(args.at(1)));
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
      PrintError("cannot write to standard output");
      return kExitSomeFailed;
    }
    std::fflush(stdout);
  } catch (const StorageError& e) {
    PrintFileError(reader->FileName(), args.at(1) + ": " + CatFailure(reader->FileName(), e));
    return kExitSomeFailed;
  } catch (const std::exception& e) {
    PrintFileError(reader->FileName(), args.at(1) + ": " + e.what());
    return kExitSomeFailed;
  }
  return kExitOk;
}

void ReportFramesDecoded(const ChmReader& reader) {
  if (std::getenv("TARVOLIN_FRAME_COUNT") == nullptr) return;
  const ChmArchive& archive = *reader.Archive();
  const CompressedSection* section = archive.compressed();
  const std::uint64_t frame = LzxDecoder::kFrameSize;
  const std::uint64_t length = section == nullptr ? 0 : section->length();
  // The frames of the intervals that the listed files lie in: what reading
  // them all must decode at least once.
  std::vector<std::uint64_t> intervals =
      IntervalsRead(archive, reader.Nodes(), ContentOrder(archive, reader.Nodes()));
  std::sort(intervals.begin(), intervals.end());
  intervals.erase(std::unique(intervals.begin(), intervals.end()), intervals.end());
  std::uint64_t needed = 0;
  for (const std::uint64_t k : intervals) {
    const std::uint64_t start = k * section->interval_bytes();
    const std::uint64_t bytes = std::min(section->interval_bytes(), length - start);
    needed += (bytes + frame - 1) / frame;
  }
  std::fprintf(stderr,
               "frames decoded: %llu; in the listed files' intervals: %llu; in the file: %llu\n",
               static_cast<unsigned long long>(ArchiveRegistry::Instance().cache()->frames_put()),
               static_cast<unsigned long long>(needed),
               static_cast<unsigned long long>((length + frame - 1) / frame));
}

}  // namespace tarvolin::cli
