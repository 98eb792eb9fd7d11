/*
 * Prints "PROGRAM: TEXT" lines on standard error, flushing standard output first and standard
 * error after, so both streams keep their order.
 */
#include "app/error_printer.h"

#include <cstdio>

#include "platform/terminal_text.h"

namespace tarvolin {

void ErrorPrinter::Error(const std::string& text) const {
  std::fflush(stdout);
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program_.size()), program_.data(),
               EscapeForTerminal(text).c_str());
  std::fflush(stderr);
}

void ErrorPrinter::Warning(const std::string& text) const {
  if (!text.empty()) Error("warning: " + text);
}

void ErrorPrinter::FileError(const std::string& file, const std::string& reason) const {
  // rfind from position 0 tests for a prefix: reason "a.chm: bad" for file "a.chm" prints
  // unchanged.
  const bool named = reason.rfind(file + ":", 0) == 0;
  Error(named ? reason : file + ": " + reason);
}

}  // namespace tarvolin
