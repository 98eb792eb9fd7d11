#pragma once
// The tests' own help-file writer: builds a complete ITSF container in memory
// from a list of entries, for cases a real compiler cannot make (no #SYSTEM,
// names of any length or shape, lying lengths, damaged structures).
//
//   ChmWriter w;
//   w.AddFile("/#SYSTEM", SystemFile({{3, std::string("Title\0", 6)}}), Section::Uncompressed);
//   w.AddFile("/a.htm", "<html></html>");                 // compressed section
//   std::string bytes = w.Build();                          // a whole help file
//   WriteFileBytes(dir / "t.chm", bytes);                   // (temp_dir.h)
//
// Only what is added is written, plus the container's own bookkeeping
// ("::DataSpace/..." files) and, unless switched off, an entry for every
// folder. Entries are written in directory order (ASCII case-folded) unless
// the options say otherwise. Build() throws std::logic_error when the
// request cannot be laid out (an entry larger than a chunk, ...).
//
// Damage is made either through the options below or by patching the built
// bytes at the places reported in ChmLayout (PatchU32 / PatchU64).
//
// Not thread safe; a writer is a plain value.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/lzx_writer.h"

namespace tarvolin::test {

enum class Section : std::uint32_t { Uncompressed = 0, Compressed = 1 };

struct ChmWriterOptions {
  std::uint32_t version = 3;        // ITSF version written: 2 or 3
  std::uint32_t chunk_size = 4096;  // directory chunk size (small values force many chunks)
  std::uint32_t density = 2;        // quickref density written in the ITSP header
  bool index_chunks = true;         // write PMGI chunks when there is more than one PMGL chunk
  bool folder_entries = true;       // an entry of its own for every folder ("/html/")
  bool sort_entries = true;         // false: keep the order of the Add calls
  // The layout of a compiler that writes content offset 0 (version 3 only):
  // the uncompressed section's data right after header section 0, its
  // offsets counted from the file's start, and the directory at the end.
  bool directory_at_end = false;
  // Compressed section (needs the LZX writer).
  std::uint32_t window_bits = 16;
  std::uint32_t reset_interval_frames = 2;
  std::size_t lzx_block_size = 0;  // output bytes per LZX block; 0 = one per reset interval
  // Type of every LZX block; nullopt cycles verbatim, aligned, uncompressed.
  std::optional<LzxBlockType> lzx_block_type = LzxBlockType::kVerbatim;
  // Uncompressed blocks of odd size that end a reset interval lack their pad
  // byte, as one compiler writes them.
  bool lzx_omit_pad_at_reset = false;
  // Matches may run past the end of their frame (no compiler writes them).
  bool lzx_matches_cross_frames = false;
  bool compressed_section = true;  // false: no ::DataSpace files for section 1 at all
  // Header values to write instead of the right ones (damage).
  std::optional<std::uint32_t> itsf_signature;
  std::optional<std::uint32_t> itsp_chunk_size;  // ITSP's chunk size field only
  std::optional<std::uint64_t> declared_file_size;
};

// Where the parts of the last built file lie (byte offsets in the file).
struct ChmLayout {
  std::uint64_t header_length = 0;
  std::uint64_t directory_offset = 0;    // the ITSP header
  std::uint64_t first_chunk_offset = 0;  // chunk i at first_chunk_offset + i * chunk_size
  std::uint32_t chunk_size = 0;
  std::uint32_t chunk_count = 0;
  std::uint32_t listing_chunks = 0;  // PMGL chunks come first: 0 .. listing_chunks-1
  std::int32_t root_index_chunk = -1;
  std::uint64_t content_offset = 0;     // section 0 data (0: its offsets count from byte 0)
  std::uint64_t compressed_offset = 0;  // the LZX stream (0 without a compressed section)
  std::uint64_t compressed_length = 0;
  std::uint64_t reset_table_offset = 0;  // the ResetTable file
  std::uint64_t control_data_offset = 0;
  std::uint64_t uncompressed_length = 0;  // of the compressed section
};

class ChmWriter {
 public:
  // A file with its bytes. Names are UTF-8 and are written as given (they
  // need not begin with "/").
  void AddFile(std::string name, std::string_view bytes, Section section = Section::Compressed);
  // An entry whose offset and length are written as given, with no data of
  // its own (for lying offsets and lengths).
  void AddRawEntry(std::string name, Section section, std::uint64_t offset, std::uint64_t length);
  // A folder entry ("/html/"); usually added automatically.
  void AddFolder(std::string name);

  std::string Build(const ChmWriterOptions& options = {}, ChmLayout* layout = nullptr) const;

 private:
  struct Item {
    std::string name;
    std::string data;
    Section section = Section::Compressed;
    bool raw = false;
    std::uint64_t raw_offset = 0;
    std::uint64_t raw_length = 0;
  };
  std::vector<Item> items_;
};

// The bytes of a #SYSTEM file: version 3, then the records (code, data) in
// the order given. Strings must carry their own terminating zero.
std::string SystemFile(const std::vector<std::pair<std::uint16_t, std::string>>& records);

// A help window of "#WINDOWS": its name, the contents and index files and
// the default topic it names (empty: none).
struct HelpWindow {
  std::string name;
  std::string contents;
  std::string index;
  std::string topic = {};
};
// The bytes of "#WINDOWS" (entries of entry_size bytes, 196 as compilers
// write them) and of the "#STRINGS" that hold their names.
struct WindowsBytes {
  std::string windows;
  std::string strings;
};
WindowsBytes WindowsFile(const std::vector<HelpWindow>& windows, std::uint32_t entry_size = 196);

// Little-endian overwrite of bytes already in the file.
void PatchU16(std::string& file, std::uint64_t offset, std::uint16_t value);
void PatchU32(std::string& file, std::uint64_t offset, std::uint32_t value);
void PatchU64(std::string& file, std::uint64_t offset, std::uint64_t value);

}  // namespace tarvolin::test
