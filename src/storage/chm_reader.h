#pragma once
// ChmReader: the help-file reader of the decoding job. It lists every
// internal file (stream) of a help file, as "\html\intro.htm", and reads any
// of them into memory (see HelpFileReader for what all readers share).
//
// Also the text helpers that go with the readers.

#include <string>
#include <vector>

#include "storage/help_file_reader.h"
#include "storage/reader_types.h"

namespace tarvolin {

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

class ChmReader : public HelpFileReader {
 public:
  // Opens the help file, lists every stream ("\html\intro.htm", every
  // entry starting with a backslash, in walk order) and reads its system data.
  // Throws StorageError when the file cannot be opened or walked or has no
  // #SYSTEM; a reader that fails to build leaves nothing behind.
  explicit ChmReader(const std::string& file_name);
};

}  // namespace tarvolin
