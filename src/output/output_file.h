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
// OutputFile creates the file, takes the bytes in any number of pieces and
// is made final by Commit. A new file that was not committed - a failed
// write, a full disk, a failure of the caller between two pieces - is
// removed when the object goes, so nothing that merely looks like a whole
// file is left behind. A file that is already there is never written into:
// the new bytes go to a temporary file in the same folder that Commit puts
// in its place in one step, so a reader of the old file, or another name of
// it (a hard link), keeps the old bytes whole, and a write that fails leaves
// the old file as it was and no temporary file. The new file keeps the old
// one's permission bits, and its owner and group where the process may set
// them, so a private file stays private. An old file that already holds
// exactly the new bytes (a decode over an earlier one) is compared, not
// replaced: it is left as it is. A commit reports success only when the new
// file stands in the place and nothing else is left: a folder that was put
// in the file's place meanwhile stays there, and the commit fails.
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
#include <system_error>
#include <utility>

namespace tarvolin {

class OutputError : public std::runtime_error {
 public:
  enum class Kind { kOther, kSymbolicLink };
  // path: the file or folder as the text names it; error: the system's
  // error number behind the failure, 0 when there is none.
  OutputError(Kind kind, const std::string& text, std::string path = {}, int error = 0)
      : std::runtime_error(text), kind_(kind), path_(std::move(path)), error_(error) {}
  // SymbolicLink: a symbolic link stands where the file or folder belongs.
  Kind kind() const { return kind_; }
  const std::string& path() const { return path_; }
  int error() const { return error_; }

 private:
  Kind kind_;
  std::string path_;
  int error_;
};

// The one way the program makes folders on disk: the folder at path with
// every missing parent. Answers why a folder could not be made; no error when
// each was made or was there already. What stands at path is not looked at:
// opening it as a folder tells whether it is one.
std::error_code MakeFolders(const std::string& path);

class OutputFolder {
 public:
  // The current folder.
  OutputFolder() = default;
  // Opens the folder at path (links followed), creating it and its parents
  // when missing (MakeFolders).
  explicit OutputFolder(const std::string& path);
  OutputFolder(OutputFolder&& other) noexcept;
  OutputFolder& operator=(OutputFolder&& other) noexcept;
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;
  ~OutputFolder();

  // Opens the folder at path (links followed) without creating it; an empty
  // path is the current folder. On failure throws OutputError naming shown,
  // as the failure to create that file.
  static OutputFolder OpenExisting(const std::string& path, const std::string& shown);

  // Opens the folder `name` in this one, creating it when missing. A
  // symbolic link in its place is followed only with follow_link; without,
  // it throws OutputError of kind SymbolicLink. shown names the folder in
  // messages.
  OutputFolder OpenSub(const std::string& name, bool follow_link, const std::string& shown) const;
  // True when folder is this folder or lies below it. Judged by the open
  // folders themselves (going up from folder through "..", comparing device
  // and inode), not by a path, so it says where a link that was followed has
  // really led.
  bool Holds(const OutputFolder& folder) const;

  int handle() const { return handle_; }

 private:
  explicit OutputFolder(int handle) : handle_(handle) {}

  int handle_ = -1;  // -1: the current folder
};

class OutputFile {
 public:
  static constexpr std::uint64_t kUnknownSize = ~std::uint64_t{0};

  // Creates the file `name` in folder, or prepares to replace the file that
  // is there. size: the number of bytes that will be written, when known;
  // only then is an old file of that size compared instead of replaced.
  // shown names the file in messages.
  OutputFile(const OutputFolder& folder, std::string name, std::string shown,
             std::uint64_t size = kUnknownSize);
  // Removes the new or temporary file unless it was committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::span<const std::uint8_t> bytes);
  // Closes the file; a temporary file takes the old one's place.
  void Commit();

 private:
  enum class Mode {
    kNew,      // handle_ is the new file itself
    kCompare,  // old_ is the old file; every byte so far matched it
    kReplace,  // handle_ is a temporary file (temp_name_) that replaces name_
  };

  bool MatchesOld(std::span<const std::uint8_t> bytes);
  void StartReplacing();
  void TakeOverMode();
  void WriteAll(std::span<const std::uint8_t> bytes);
  void Discard();
  [[noreturn]] void Fail(const char* action, int err);

  const OutputFolder& folder_;
  std::string name_;
  std::string shown_;
  Mode mode_ = Mode::kNew;
  int handle_ = -1;
  int old_ = -1;  // kCompare: the old file, open for reading
  std::uint64_t old_size_ = 0;
  std::string temp_name_;
  std::uint64_t written_ = 0;  // bytes taken so far
  // The old regular file's permission bits, owner and group, which a file
  // replacing it takes over.
  bool keep_mode_ = false;
  std::uint32_t old_mode_ = 0;
  std::uint32_t old_owner_ = 0;
  std::uint32_t old_group_ = 0;
  bool created_ = false;  // kNew: this object made name_
  bool committed_ = false;
};

// Creates or replaces the file `name` in folder with exactly these bytes, or
// leaves no new file there. Throws OutputError naming shown.
void WriteWholeFile(const OutputFolder& folder, const std::string& name, const std::string& shown,
                    std::span<const std::uint8_t> bytes);
// The same for the file at path: its folder (links followed) must exist;
// the file itself and its temporary file are made in that folder, wherever
// the current folder is. Throws OutputError naming the path.
void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

// Creates or replaces the file with the text as WriteWholeFile does; a final
// CR LF of a text longer than one character is not written. Throws
// OutputError naming the file.
void SaveStringToFile(const OutputFolder& folder, const std::string& name, const std::string& shown,
                      const std::string& text);
void SaveStringToFile(const std::string& file_name, const std::string& text);

}  // namespace tarvolin
