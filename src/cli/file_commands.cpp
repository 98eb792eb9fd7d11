#include "cli/file_commands.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

#include "app/job_paths.h"
#include "cli/console_output.h"
#include "container/chm_archive.h"
#include "container/container_error.h"
#include "container/entry_reader.h"
#include "platform/terminal_text.h"
#include "storage/chm_reader.h"

namespace tarvolin::cli {

namespace {

// The size of each read of --test.
constexpr std::uint32_t kTestPieceBytes = 256 * 1024;

// Reads the entry to its end into piece, over and over; returns its length.
std::uint64_t ReadThrough(EntryReader& entry, std::vector<std::uint8_t>& piece) {
  std::uint64_t total = 0;
  std::size_t count = 0;
  do {
    count = entry.Read(piece);
    total += count;
  } while (count == piece.size());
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
  // in large pieces, so that the decoder does the work, not the calls.
  std::vector<std::uint8_t> piece(kTestPieceBytes);
  const std::vector<std::string>& files = reader->Files();
  for (std::size_t i = 0; i < files.size(); ++i) {
    try {
      EntryReader entry(reader->Archive(), reader->Nodes()[i]);
      bytes += ReadThrough(entry, piece);
      ++checked;
    } catch (const std::exception& e) {
      PrintFileError(files[i], e.what());
      ++failed;
    }
  }
  std::printf("%zu files, %llu bytes checked", checked, static_cast<unsigned long long>(bytes));
  if (failed > 0) std::printf("; %zu failed", failed);
  std::printf("\n");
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

}  // namespace tarvolin::cli
