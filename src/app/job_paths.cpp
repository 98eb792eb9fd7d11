/*
 * Works out where a decoding job's files go on disk, from the output folder and the help file's
 * name, and checks each internal entry path before it becomes a file below the base folder.
 * Delimiters are found through the codepage helpers with the system code page, so a delimiter byte
 * that is the trail byte of a double-byte character does not cut a path. SplitInternalPath feeds
 * RefuseInternalPath, which asks RefuseName about one name at a time. IsWritableInternalPath gives
 * the same verdict and skips building the name list for ASCII paths.
 */
#include "app/job_paths.h"

#include <cstdint>

#include "platform/codepage.h"

namespace tarvolin {

namespace {

// Returns npos when there is no delimiter; FileNamePart and FolderPart both depend on that.
std::size_t LastDelimiter(std::string_view path) {
  return codepage::FindLastDelimiter(path, kPathDelimiters, codepage::SystemCodePage());
}

bool EndsWithSeparator(std::string_view path) {
  if (path.empty()) return false;
  const std::size_t last = LastDelimiter(path);
  // A final colon does not count as a separator, so for "C:" this returns false and BaseFolder
  // keeps the colon rather than popping it.
  return last == path.size() - 1 && path.back() != ':';
}

bool IsDriveName(std::string_view name) {
  // The letter is taken as 0 for names shorter than two bytes, so name[1] is read only after the
  // letter test has passed.
  const auto letter = static_cast<unsigned char>(name.size() >= 2 ? name[0] : 0);
  return ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) && name[1] == ':';
}

// Why one name of an internal path may not become a folder or file name on
// disk; empty when it may.
std::string RefuseName(std::string_view name, bool first) {
  if (name.empty()) {
    // SplitInternalPath strips only one leading backslash, so "\\a" gives an empty first name,
    // which is reported as absolute; "a\\b" gives an empty name later.
    return first ? "the name is absolute" : "the name holds an empty folder name";
  }
  if (name == "..") return "the name leads out of the output folder";
  if (name == ".") return "the name holds a \".\" folder";
  if (name.find('\0') != std::string_view::npos) return "the name holds a NUL byte";
  if (name.find('/') != std::string_view::npos) return "the name holds a \"/\"";
  // Drive names are refused on every platform, not only where a colon is special.
  if (IsDriveName(name)) return "the name holds a drive";
#ifdef _WIN32
  // Elsewhere a colon names an alternate data stream or a device.
  if (name.find(':') != std::string_view::npos) return "the name holds a \":\"";
#endif
  return {};
}

}  // namespace

std::string FileNamePart(const std::string& path) {
  const std::size_t last = LastDelimiter(path);
  // Example: "C:\docs\help.chm" gives "help.chm"; a path without delimiters comes back whole.
  return last == std::string::npos ? path : path.substr(last + 1);
}

std::string FolderPart(const std::string& path) {
  const std::size_t last = LastDelimiter(path);
  if (last == std::string::npos) return {};
  std::string folder = path.substr(0, last + 1);
  // A root ("/", "C:\", "\\") keeps its separator; any other folder drops it.
  const bool root = folder.size() == 1 || folder[folder.size() - 2] == ':' ||
                    folder[folder.size() - 2] == kPathSeparator;
  if (folder.back() != ':' && !root) folder.pop_back();
  return folder;
}

std::string BaseName(const std::string& help_file) {
  std::string name = FileNamePart(help_file);
  // The search runs on the file name only, so a dot in a folder name is never taken: "x.d/help"
  // stays "help", and ".chm" becomes empty.
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

std::string BaseFolder(const std::string& output_dir, const std::string& help_file) {
  if (output_dir.empty()) return BaseName(help_file);
  std::string folder = output_dir;
  // At most one trailing separator is dropped. Example: "out/" with "x/help.chm" gives "out/help".
  if (EndsWithSeparator(folder)) folder.pop_back();
  return folder + kPathSeparator + BaseName(help_file);
}

std::string FramesetPage(const std::string& output_dir, const std::string& help_file) {
  std::string page = output_dir;
  // Example: "out" with "help.chm" gives "out/help.html"; an empty folder gives "help.html".
  if (!page.empty() && !EndsWithSeparator(page)) page += kPathSeparator;
  return page + BaseName(help_file) + ".html";
}

std::vector<std::string> SplitInternalPath(std::string_view entry) {
  if (!entry.empty() && entry.front() == '\\') entry.remove_prefix(1);
  return codepage::SplitAtDelimiter(entry, '\\', codepage::SystemCodePage());
}

std::string RefuseInternalPath(const std::vector<std::string>& names) {
  // Names are checked in order and the first refusal wins; an empty list refuses nothing.
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string refusal = RefuseName(names[i], i == 0);
    if (!refusal.empty()) return refusal;
  }
  return {};
}

std::string NativeRelativePath(std::string_view name) {
  std::string path(name);
  // Each backslash byte is replaced on its own; on Windows nothing changes.
  for (char& c : path) {
    if (c == '\\') c = kPathSeparator;
  }
  return path;
}

bool IsWritableInternalPath(std::string_view entry) {
  // No ASCII byte is the lead byte of a double-byte character: an ASCII
  // path splits at every backslash in any code page.
  if (!codepage::IsAscii(entry)) return RefuseInternalPath(SplitInternalPath(entry)).empty();
  // This cuts at every backslash, just as SplitInternalPath does for an ASCII path. start == 0
  // marks the first name, so "\\a" is refused as absolute here too.
  if (!entry.empty() && entry.front() == '\\') entry.remove_prefix(1);
  for (std::size_t start = 0;;) {
    const std::size_t cut = entry.find('\\', start);
    const std::string_view name =
        entry.substr(start, cut == std::string_view::npos ? cut : cut - start);
    if (!RefuseName(name, start == 0).empty()) return false;
    if (cut == std::string_view::npos) return true;
    start = cut + 1;
  }
}

}  // namespace tarvolin
