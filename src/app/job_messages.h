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
  int error = 0;       // the system's error number behind it (ENOSPC, EROFS), 0 when none
  std::string folder;  // the folder that could not be made or opened, when that was the failure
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

// The system's reason for an error number, short and in the interface's
// language: "磁盘已满", "权限不够"; the system's own text for the rarer ones.
std::string ErrorText(int error);
// Why one thing failed, in the interface's language: the error's text, and
// the folder that could not be made; the whole reason when the system gave
// no error number.
std::string CauseText(const FailedEntry& failure);
// Why the entries failed, one line per cause in the order in which the
// causes first came, each with its count and its first case:
// "171 个文件未能保存：磁盘已满". A few causes at most, then "...".
std::string FailureCauses(const std::vector<FailedEntry>& failures);
// The names of the failed entries, one a line (the first few, then "...").
std::string FailedNames(const std::vector<FailedEntry>& failures);
// Every failed entry with its whole reason, one a line.
std::string FailureList(const std::vector<FailedEntry>& failures);
// Said instead of opening the menu of a job whose files failed.
std::string MenuNotOpenedText(const std::string& frameset_page);
// Said when the menu page could not be opened: why, and where it is.
std::string MenuOpenFailedText(const std::string& why, const std::string& frameset_page);

}  // namespace tarvolin
