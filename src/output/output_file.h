#pragma once
// The one way the program writes files: an output file is written whole or
// not at all, in a folder that was opened once.
//
// OutputFolder is an open folder. Files and sub-folders are made relative to
// it, so a path is resolved once per folder, not once per file, and a
// symbolic link put into the output folder (even while a job runs) cannot
// lead a write somewhere else: the last name of every open is never followed
// as a link. The default folder is the current folder, so plain paths work
// too.
//
// OutputFile creates the file, or reuses a file of that name (it is
// overwritten in place and cut to the new length: cheaper than truncating it
// first), takes the bytes in any number of pieces and is made final by
// Commit. A file that was not committed - a failed write, a full disk, a
// failure of the caller between two pieces - is removed when the object
// goes, so nothing that merely looks like a whole file is left behind.
//
// Every failure throws OutputError, whose text names the file or folder as
// the caller shows it and the system's reason.
//
// Ownership: each object owns its open handle. An OutputFile borrows its
// folder, which must outlive it. Thread safety: one object per thread.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace tarvolin {

class OutputError : public std::runtime_error {
 public:
  enum class Kind { kOther, kSymbolicLink };
  OutputError(Kind kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}
  // SymbolicLink: a symbolic link stands where the file or folder belongs.
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

class OutputFolder {
 public:
  // The current folder.
  OutputFolder() = default;
  // Opens the folder at path (links followed), creating it and its parents
  // when missing.
  explicit OutputFolder(const std::string& path);
  OutputFolder(OutputFolder&& other) noexcept;
  OutputFolder& operator=(OutputFolder&& other) noexcept;
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;
  ~OutputFolder();

  // Opens the folder `name` in this one, creating it when missing. A
  // symbolic link in its place is followed only with follow_link; without,
  // it throws OutputError of kind SymbolicLink. shown names the folder in
  // messages.
  OutputFolder OpenSub(const std::string& name, bool follow_link, const std::string& shown) const;

  int handle() const { return handle_; }

 private:
  explicit OutputFolder(int handle) : handle_(handle) {}

  int handle_ = -1;  // -1: the current folder
};

class OutputFile {
 public:
  // Creates the file `name` in folder (or opens the one that is there).
  // shown names it in messages.
  OutputFile(const OutputFolder& folder, std::string name, std::string shown);
  // Removes the file unless it was committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::span<const std::uint8_t> bytes);
  // Cuts the file to what was written and closes it.
  void Commit();

 private:
  void Discard();

  const OutputFolder& folder_;
  std::string name_;
  std::string shown_;
  int handle_ = -1;
  bool existed_ = false;  // a file of that name was there: cut it at Commit
  std::uint64_t written_ = 0;
};

// Creates or replaces the file at path with exactly these bytes, or leaves
// no file there. Throws OutputError naming the path.
void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

// Creates or replaces the file with the text as WriteWholeFile does; a final
// CR LF of a text longer than one character is not written. Throws
// OutputError naming the file.
void SaveStringToFile(const std::string& file_name, const std::string& text);

}  // namespace tarvolin
