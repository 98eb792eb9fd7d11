#include "cli/file_commands.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/job_paths.h"
#include "cli/console_output.h"
#include "platform/codepage.h"
#include "platform/terminal_text.h"
#include "storage/chm_reader.h"
#include "storage/its_storage.h"
#include "storage/storage_access.h"

namespace tarvolin::cli {

namespace {

// The size of each read of --test.
constexpr std::uint32_t kTestPieceBytes = 256 * 1024;

// Reads the stream to its end into piece, over and over; returns its length.
std::uint64_t ReadThrough(IStream& stream, std::vector<std::uint8_t>& piece) {
  std::uint64_t total = 0;
  std::uint32_t count = 0;
  do {
    count = 0;
    stream.Read(piece.data(), static_cast<std::uint32_t>(piece.size()), &count);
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

// Stream sizes come from the directory, so listing decodes nothing.
class StreamSizes {
 public:
  explicit StreamSizes(const std::string& file)
      : root_(CoCreateInstance(CLSID_ITStorage, nullptr, kInprocServer, IID_ITStorage)
                  ->StgOpenStorage(std::filesystem::path(file), kModeShareDenyWrite)) {}

  std::uint64_t Size(const std::string& entry) {
    const std::u16string name = codepage::ToUtf16(entry, codepage::SystemCodePage());
    return root_->OpenStream(name, nullptr, kModeShareExclusive, 0)->Size();
  }

 private:
  std::unique_ptr<IStorage> root_;
};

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
  int status = kExitOk;
  try {
    StreamSizes sizes(reader->FileName());
    for (const std::string& entry : reader->Files()) {
      try {
        std::printf("%llu\t%s\n", static_cast<unsigned long long>(sizes.Size(entry)),
                    EscapeForTerminal(SlashPath(entry)).c_str());
      } catch (const std::exception& e) {
        PrintFileError(entry, e.what());
        status = kExitSomeFailed;
      }
    }
  } catch (const std::exception& e) {
    PrintFileError(reader->FileName(), e.what());
    return kExitCannotStart;
  }
  return status;
}

int RunTest(const std::vector<std::string>& args) {
  const auto reader = OpenHelpFile(args.at(0));
  if (!reader) return kExitCannotStart;
  std::size_t checked = 0;
  std::size_t failed = 0;
  std::uint64_t bytes = 0;
  // Read as the decoding job reads: one open of the help file for all
  // entries, large pieces, so that the decoder does the work, not the calls.
  InternalFileSource source(HelpFileDiskPath(reader->FileName()), reader->FileName());
  std::vector<std::uint8_t> piece(kTestPieceBytes);
  for (const std::string& entry : reader->Files()) {
    try {
      bytes += ReadThrough(*source.Open(entry), piece);
      ++checked;
    } catch (const std::exception& e) {
      PrintFileError(entry, e.what());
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
