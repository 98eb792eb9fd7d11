#pragma once
// The paths a decoding job works out: the help file's base name, the base
// folder that receives the extracted files, the frameset page, and the
// place on disk of each internal file.
//
// Paths on disk are 8-bit text in the system code page with the native
// separator; the splitting follows the double-byte rule of that code page
// (a separator byte that is the trail byte of a double-byte character is no
// separator). Internal paths are those of ChmReader ("\html\intro.htm").
//
// Thread safety: all functions may be called from any thread.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarvolin {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline constexpr std::string_view kPathDelimiters = "\\/:";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr std::string_view kPathDelimiters = "/";
#endif

// A relative name with backslashes ("img\empty.gif") in the native form.
std::string NativeRelativePath(std::string_view name);

// What follows the last path delimiter; the whole path when there is none.
std::string FileNamePart(const std::string& path);
// Everything up to the last path delimiter, with a final separator dropped
// unless it is the root's; empty when the path names no folder.
std::string FolderPart(const std::string& path);

// The help file's name without its last extension: "manual.part1" for
// ".../manual.part1.chm".
std::string BaseName(const std::string& help_file);
// The folder that receives the extracted files and the menu: the output
// folder (one trailing separator dropped), a separator, the base name. An
// empty output folder means the current folder, so the result is then the
// bare base name.
std::string BaseFolder(const std::string& output_dir, const std::string& help_file);
// The frameset page: the output folder with a trailing separator ensured,
// the base name and ".html"; an empty output folder means the current one.
std::string FramesetPage(const std::string& output_dir, const std::string& help_file);

// The names of an internal path between its backslashes, after its leading
// backslash; an empty name stays in the list (so "\a\\b" gives a, "", b).
std::vector<std::string> SplitInternalPath(std::string_view entry);

// Why the names of an internal path (SplitInternalPath) may not be written
// below the base folder, one folder per name; empty when they may. Refused:
// names that would leave the base folder ("..", "."), absolute names (an
// empty name after the leading backslash), drive names ("C:"), and names
// holding a NUL byte or a "/". Only the text is checked.
std::string RefuseInternalPath(const std::vector<std::string>& names);

// Whether RefuseInternalPath(SplitInternalPath(entry)) refuses nothing,
// without making the list of names for an ASCII path (most are).
bool IsWritableInternalPath(std::string_view entry);

}  // namespace tarvolin
