#pragma once
// ErrorPrinter: the lines that both front ends print on standard error,
// "PROGRAM: TEXT", with help-file text escaped as one line
// (platform/terminal_text.h) and standard output flushed first, so that the
// two streams keep their order on a shared terminal.
//
// A value naming the program; it keeps no other state. Call from the thread
// that owns the C streams (the main thread).

#include <string>
#include <string_view>

namespace tarvolin {

class ErrorPrinter {
 public:
  explicit constexpr ErrorPrinter(std::string_view program) : program_(program) {}

  // "PROGRAM: TEXT", TEXT escaped as one line.
  void Error(const std::string& text) const;
  // "PROGRAM: warning: TEXT"; nothing for an empty text.
  void Warning(const std::string& text) const;
  // "PROGRAM: FILE: REASON", or "PROGRAM: REASON" when the reason names the
  // file already (as errors of the storage layer often do).
  void FileError(const std::string& file, const std::string& reason) const;

 private:
  std::string_view program_;
};

}  // namespace tarvolin
