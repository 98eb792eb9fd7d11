#pragma once
// What every console command shares: exit statuses, error lines, opening a
// help file with a clear message, and the four lines about a help file.
//
// Output goes to the C streams stdout and stderr; call from the main thread.
// Text that may come from a help file (titles, names, reasons naming them)
// is shown with its control characters escaped (platform/terminal_text.h).

#include <memory>
#include <string>

#include "app/error_printer.h"
#include "storage/help_file_reader.h"

namespace tarvolin {
class ChmReader;
}

namespace tarvolin::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitCannotStart = 2;  // wrong arguments, or the help file cannot be opened

// The console's lines on standard error, "tarvolin-cli: TEXT"; the window
// program prints its own with its name.
inline constexpr ErrorPrinter kErrors("tarvolin-cli");
inline void PrintError(const std::string& text) { kErrors.Error(text); }
inline void PrintWarning(const std::string& text) { kErrors.Warning(text); }
inline void PrintFileError(const std::string& file, const std::string& reason) {
  kErrors.FileError(file, reason);
}

// Opens the help file; on failure prints "Can't read CHM format." and the
// reason on standard error and returns nullptr. plan: what the command will
// read (decoding starts at once for a command that reads everything).
std::shared_ptr<ChmReader> OpenHelpFile(const std::string& file,
                                        ReadPlan plan = ReadPlan::kAsNeeded);

// The four lines about an opened help file: name, title, size in bytes and
// number of internal files, with the window's labels.
void PrintInfo(const ChmReader& reader);

}  // namespace tarvolin::cli
