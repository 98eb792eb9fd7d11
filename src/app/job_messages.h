#pragma once
// The texts that a decoding job shows, and the record of an entry that
// could not be written.
//
// Texts come out in the system code page. Pure functions; safe from any
// thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvolin {

// An internal file that was not written, and why.
struct FailedEntry {
  std::string name;    // the entry as the reader lists it
  std::string reason;  // what went wrong, naming the file where useful
};

// A UTF-8 text of the program converted to the system code page.
std::string SystemText(std::string_view utf8);

std::string DoneCaption();    // "完成."
std::string ErrorCaption();   // "Error"
std::string ReadErrorText();  // "Can't read data from file!"
std::string OpenErrorText();  // "Can't read CHM format."
std::string MenuErrorText(const std::string& reason);

// "保存为" N " 个文件", and when entries failed a second line that counts
// them.
std::string CompletionSummary(std::size_t written, std::size_t failed);
// The summary followed by the names of the failed entries (the first few).
std::string CompletionMessage(std::size_t written, const std::vector<FailedEntry>& failures);

}  // namespace tarvolin
