#pragma once
// The help-file readers.
//
// ChmReader lists every internal file (stream) of a help file and reads any
// of them into memory. ContentsReader lists only the HTML pages and finds the
// sitemap contents file, for the contents menu.
//
// Paths and names are 8-bit text in the system code page (see
// platform/codepage.h). ChmReader's internal paths look like
// "\html\intro.htm", ContentsReader's like "/html/intro.htm".
//
// Each reader opens the help file once to walk it and again for every read,
// so nothing stays open between calls; reading "#SYSTEM" during construction
// fills the reader's system data (title, locale), parsed in memory. Text out
// of the help file (title, contents) is handed out in the system code page,
// converted from the help file's own code page (from its locale record) when
// the two differ.
//
// Internal names longer than 399 UTF-16 characters cannot be opened (they
// convert to the empty name); the help file's own path has no such limit.
//
// Thread safety: a reader is built on one thread; while it is built its walk
// calls ProcessMessages() (common/message_pump.h) after every element.
// Afterwards its lists may be read from any thread, and ReadStream may be
// called from one thread at a time (it replaces the reader's buffer).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tarvolin {

class IStorage;
class SystemData;

using ByteArray = std::vector<std::uint8_t>;
using ByteArray = std::vector<std::uint8_t>;
using StringList = std::vector<std::string>;

// Fills list with the pieces of text between separators, leaving out every
// piece that is empty or made only of characters of code 0 to 32. The pieces
// that are kept are not trimmed.
void SplitString(char separator, std::string text, StringList& list);

// The bytes as a string of the same length, zero bytes included.
std::string ArrayToString(const std::vector<std::uint8_t>& bytes);

// Creates or replaces the file with the text (WriteWholeFile, so a failure
// leaves no file); a final CR LF of a text
// longer than one character is not written. Throws std::runtime_error naming
// the file and the reason when it cannot be created or written.
void SaveStringToFile(const std::string& file_name, const std::string& text);

class ChmReader {
 public:
  // Opens the help file, lists every stream ("\html\intro.htm", every
  // entry starting with a backslash, in walk order) and reads its system data.
  // Throws StorageError when the file cannot be opened or walked or has no
  // #SYSTEM; a reader that fails to build leaves nothing behind.
  explicit ChmReader(const std::string& file_name);
  ~ChmReader();
  ChmReader(const ChmReader&) = delete;
  ChmReader& operator=(const ChmReader&) = delete;

  // The title from the system data, in the system code page.
  std::string GetTitle() const;
  // The bytes of one internal file; valid until the next ReadStream. The path
  // is split on "/" only (pieces of blanks left out): "a/b/c" opens storage
  // a, storage b in it, then stream c; this reader's own entries are one
  // piece and go to the root whole. Throws StorageError when any open or
  // read fails or the path leaves no piece.
  const ByteArray& ReadStream(const std::string& internal_path);

  const StringList& Files() const { return files_; }
  const std::string& FileName() const { return file_name_; }
  const SystemData& System() const { return *system_; }

 private:
  void ScanStorage(const std::string& prefix, IStorage& storage);

  StringList files_;
  std::unique_ptr<SystemData> system_;
  std::filesystem::path path_;  // the help file on disk, its bytes as given, not cut
  std::string file_name_;
  ByteArray buffer_;
};

class ContentsReader {
 public:
  // Opens the help file and lists its pages: streams whose extension
  // (after the last full stop, when no backslash or colon follows it) is
  // .htm or .html in any letter case, as "/html/intro.htm"; remembers the
  // last .hhc file met in walk order as the contents file. Throws as
  // ChmReader does.
  explicit ContentsReader(const std::string& file_name);
  ~ContentsReader();
  ContentsReader(const ContentsReader&) = delete;
  ContentsReader& operator=(const ContentsReader&) = delete;

  std::string GetTitle() const;
  // The contents file as text in the system code page; empty without one.
  // Reads the file anew at every call.
  std::string GetContentsText();
  // The file's bytes before the first zero byte, as text (not converted).
  std::string ReadStreamText(const std::string& internal_path);
  // As ChmReader::ReadStream.
  const ByteArray& ReadStream(const std::string& internal_path);

  const StringList& Files() const { return files_; }
  const std::string& FileName() const { return file_name_; }
  const std::string& ContentsPath() const { return contents_path_; }

 private:
  void ScanStorage(const std::string& prefix, IStorage& storage);

  StringList files_;
  std::unique_ptr<SystemData> system_;
  std::filesystem::path path_;  // the help file on disk, its bytes as given, not cut
  std::string file_name_;
  ByteArray buffer_;
  std::string contents_path_;
};

}  // namespace tarvolin
