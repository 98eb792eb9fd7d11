#pragma once
// ChmReader: the help-file reader of the decoding job. It lists every
// internal file (stream) of a help file, as "\html\intro.htm", and reads any
// of them into memory (see HelpFileReader for what all readers share).
//
// Also the text helpers that go with the readers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/help_file_reader.h"
#include "storage/reader_types.h"

namespace tarvolin {

// Fills list with the pieces of text between separators, leaving out every
// piece that is empty or made only of characters of code 0 to 32. The pieces
// that are kept are not trimmed. A separator byte that is the trail byte of a
// double-byte character of the system code page separates nothing.
void SplitString(char separator, std::string text, StringList& list);

class ChmReader : public HelpFileReader {
 public:
  // Opens the help file, lists every stream ("\html\intro.htm", every
  // entry starting with a backslash, in walk order) and reads its system data.
  // Throws StorageError when the file cannot be opened or walked or has no
  // #SYSTEM; a reader that fails to build leaves nothing behind.
  explicit ChmReader(const std::string& file_name, ReadPlan plan = ReadPlan::kAsNeeded);

  // The node in Archive() of each of Files(), in the same order: the job
  // reads an entry through it, not by its path again.
  const std::vector<std::uint32_t>& Nodes() const { return nodes_; }

  // Positions into Files() in the order of their bytes in the help file
  // (ContentOrder; entries at one place in the order of their nodes), when
  // opening with ReadPlan::kEverythingInOrder announced exactly these reads
  // to the compressed section already; empty otherwise. A reader that reads
  // in this order needs to announce nothing again.
  std::vector<std::size_t> AnnouncedOrder() const;

 private:
  std::vector<std::uint32_t> nodes_;
};

}  // namespace tarvolin
