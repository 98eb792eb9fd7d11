#pragma once
// The help-file readers.
//
// TChmReader lists every internal file (stream) of a help file and reads any
// of them into memory. TChmReaderNew lists only the HTML pages and finds the
// sitemap contents file, for the contents menu.
//
// Paths and names are 8-bit text in the system code page (see
// platform/codepage.h). TChmReader's internal paths look like
// "\html\intro.htm", TChmReaderNew's like "/html/intro.htm".
//
// Thread safety: a reader is built on one thread; afterwards its lists may
// be read from any thread, and ReadStream may be called from one thread at a
// time (it replaces the reader's buffer).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvolin {

class IStorage;
class TSystemHelper;

using TArrChar = std::vector<std::uint8_t>;
using TArrCharNew = std::vector<std::uint8_t>;
using TStringList = std::vector<std::string>;

// Fills list with the pieces of text between separators, leaving out every
// piece that is empty or made only of characters of code 0 to 32. The pieces
// that are kept are not trimmed.
void SplitString(char separator, std::string text, TStringList& list);

// The bytes as a string of the same length, zero bytes included.
std::string ArrayToString(const std::vector<std::uint8_t>& bytes);

// Creates or empties the file and writes the text; a final CR LF of a text
// longer than one character is not written. Throws std::runtime_error naming
// the file and the reason when it cannot be created or written.
void SaveStringToFile(const std::string& file_name, const std::string& text);

class TChmReader {
 public:
  // Opens the help file, lists every stream and reads its system data.
  // Throws EStorageError when the file cannot be opened or has no #SYSTEM.
  explicit TChmReader(const std::string& file_name);
  ~TChmReader();
  TChmReader(const TChmReader&) = delete;
  TChmReader& operator=(const TChmReader&) = delete;

  // The title from the system data, in the system code page.
  std::string GetTitle() const;
  // The bytes of one internal file; valid until the next ReadStream.
  const TArrChar& ReadStream(const std::string& internal_path);

  const TStringList& Files() const { return FFiles; }
  const std::string& FileName() const { return FFileName; }
  const TSystemHelper& System() const { return *FSystem; }

 private:
  void ScanStorage(const std::string& prefix, IStorage& storage);

  TStringList FFiles;
  std::unique_ptr<TSystemHelper> FSystem;
  std::u16string FWideFileName;
  std::string FFileName;
  TArrChar FBuffer;
};

class TChmReaderNew {
 public:
  explicit TChmReaderNew(const std::string& file_name);
  ~TChmReaderNew();
  TChmReaderNew(const TChmReaderNew&) = delete;
  TChmReaderNew& operator=(const TChmReaderNew&) = delete;

  std::string GetTitle() const;
  // The contents file as text in the system code page; empty without one.
  // Reads the file anew at every call.
  std::string GetContentsText();
  // The file's bytes before the first zero byte, as text.
  std::string ReadStreamText(const std::string& internal_path);
  const TArrCharNew& ReadStream(const std::string& internal_path);

  const TStringList& Files() const { return FFiles; }
  const std::string& FileName() const { return FFileName; }
  const std::string& ContentsPath() const { return FContentsPath; }

 private:
  void ScanStorage(const std::string& prefix, IStorage& storage);

  TStringList FFiles;
  std::unique_ptr<TSystemHelper> FSystem;
  std::u16string FWideFileName;
  std::string FFileName;
  TArrCharNew FBuffer;
  std::string FContentsPath;
};

}  // namespace tarvolin
