// The tests' help-file writer. Lays the file out in the order real
// compilers use: ITSF header, header section 0, directory, section 0 data
// (which holds the compressed section's LZX stream); or, as one compiler
// does, the section 0 data before the directory.
#include "support/chm_writer.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "support/lzx_writer.h"

namespace tarvolin::test {
namespace {

// Assembles a complete ITSF help-file image as one string. Build copies the added items, adds any
// missing folder entries and sorts them by case-folded name. It joins the compressed files into
// one LZX stream, stored as the Content bookkeeping file, and lays the uncompressed and
// bookkeeping files end to end as section 0. Every entry then becomes a directory record, which
// PackChunks packs into listing chunks and, level by level, into index chunks above them. The ITSF
// header, header section 0, directory and section 0 data are concatenated, and the position of
// each part is reported through ChmLayout so tests can patch it; WindowsFile, SystemFile and the
// Patch helpers build or alter single files with the same little-endian writers.
constexpr std::uint32_t kPmglHeader = 0x14;
// Listing chunks start with five 32-bit header fields (0x14 bytes) and index chunks with two
// (0x08). PackChunks subtracts these sizes both in its fit test and in the free-space field.
constexpr std::uint32_t kPmgiHeader = 0x08;
// Byte size of the ITSP header that Build writes: thirteen 32-bit fields, a 16-byte GUID and four
// more 32-bit fields. Chunk 0 starts right after it.
constexpr std::uint32_t kItspLength = 0x54;
// Prefix shared by the names of the compressed section's bookkeeping files.
const std::string kStorage = "::DataSpace/Storage/MSCompressed/";
const std::string kTransform = "Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/";

// Writes the low `bytes` bytes of v, least significant first; Put16 of 0x1234 appends 0x34 then
// 0x12.
void PutLe(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& out, std::uint64_t v) { PutLe(out, v, 2); }
void Put32(std::string& out, std::uint64_t v) { PutLe(out, v, 4); }
void Put64(std::string& out, std::uint64_t v) { PutLe(out, v, 8); }

// Variable-length integer used in directory records: 7-bit groups, most significant first, with
// the top bit set on every group but the last. 300 splits into groups 0x2C and 0x02 and is written
// 0x82 0x2C; 0 is the single byte 0x00.
void PutEncint(std::string& out, std::uint64_t v) {
  // Ten 7-bit groups hold 70 bits, enough for any 64-bit value.
  char groups[10];
  int n = 0;
  do {
    groups[n++] = static_cast<char>(v & 0x7F);
    v >>= 7;
  } while (v != 0);
  while (n > 1) out.push_back(static_cast<char>(groups[--n] | 0x80));
  out.push_back(groups[0]);
}

// The three leading GUID fields are written little-endian and the last eight bytes as given.
void PutGuid(std::string& out, std::uint32_t d1, std::uint16_t d2, std::uint16_t d3,
             const std::uint8_t (&d4)[8]) {
  Put32(out, d1);
  Put16(out, d2);
  Put16(out, d3);
  for (std::uint8_t b : d4) out.push_back(static_cast<char>(b));
}
constexpr std::uint8_t kGuidTail1[8] = {0x9E, 0x0C, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC};
constexpr std::uint8_t kGuidTail2[8] = {0x9D, 0xF9, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC};

// Only ASCII A-Z fold, so bytes of UTF-8 sequences compare unchanged.
unsigned char Fold(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}
// Directory order is a byte-wise comparison after folding A-Z to lower case. "/a.htm" therefore
// sorts before "/B.htm", although plain byte order would put the capital first.
bool FoldedLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return Fold(static_cast<unsigned char>(x)) < Fold(static_cast<unsigned char>(y));
  });
}

// Widens each byte to a 16-bit little-endian unit, which gives correct text only for ASCII input.
std::string Utf16Le(const std::string& ascii) {
  std::string out;
  for (char c : ascii) Put16(out, static_cast<unsigned char>(c));
  return out;
}

// One directory record: section 0 or 1, the offset inside that section's data, and the length.
struct Entry {
  std::string name;
  std::uint32_t section;
  std::uint64_t offset;
  std::uint64_t length;
};

// Packs encoded entries into chunks of one kind; returns the chunks and the
// first name of each.
struct Packed {
  std::vector<std::string> chunks;
  std::vector<std::string> first_names;
};

// Fills chunks greedily in input order. A new chunk starts when the next entry would not fit
// beside the 2-byte entry count at the chunk's end and one 2-byte quickref slot per `spacing`
// entries. With density 2 the spacing is 5, so 11 entries need (11 - 1) / 5 = 2 slots, pointing at
// entries 5 and 10. An entry too big for an empty chunk throws std::logic_error.
Packed PackChunks(const std::vector<std::pair<std::string, std::string>>& encoded,
                  std::uint32_t chunk_size, bool listing, std::uint32_t density,
                  std::uint32_t first_number) {
  const std::uint32_t header = listing ? kPmglHeader : kPmgiHeader;
  const std::size_t spacing = 1 + (std::size_t{1} << density);
  Packed packed;
  std::vector<std::vector<std::size_t>> groups;  // entries per chunk
  std::size_t used = 0;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const std::size_t size = encoded[i].second.size();
    auto fits = [&](std::size_t count, std::size_t bytes) {
      const std::size_t quickref = count > 0 ? (count - 1) / spacing : 0;
      return header + bytes + 2 + 2 * quickref <= chunk_size;
    };
    // A chunk is closed only when the next entry would overflow it, so every chunk but the last is
    // as full as the fit test allows.
    if (groups.empty() || !fits(groups.back().size() + 1, used + size)) {
      if (!fits(1, size))
        throw std::logic_error("chm writer: entry " + encoded[i].first + " larger than a chunk");
      groups.emplace_back();
      used = 0;
    }
    groups.back().push_back(i);
    used += size;
  }
  for (std::size_t g = 0; g < groups.size(); ++g) {
    std::string body;
    std::vector<std::uint16_t> offsets;
    for (std::size_t k = 0; k < groups[g].size(); ++k) {
      // Quickref offsets count from the end of the chunk header, as positions in the body.
      offsets.push_back(static_cast<std::uint16_t>(body.size()));
      body += encoded[groups[g][k]].second;
    }
    const std::size_t count = groups[g].size();
    const std::size_t quickref = (count - 1) / spacing;
    std::string chunk;
    Put32(chunk, listing ? 0x4C474D50 : 0x49474D50);
    // Free space is everything after the header and the entries, including the quickref area.
    Put32(chunk, chunk_size - header - body.size());
    if (listing) {
      Put32(chunk, 0);
      // Listing chunks link to their neighbours, numbered from first_number. 0xFFFFFFFF marks that
      // the first chunk has no previous one and the last has no next one.
      Put32(chunk, g == 0 ? 0xFFFFFFFFu : first_number + g - 1);
      Put32(chunk, g + 1 == groups.size() ? 0xFFFFFFFFu : first_number + g + 1);
    }
    chunk += body;
    // Zero-fills to the fixed chunk size; the count and the quickref slots are then written
    // backwards from the chunk's end.
    chunk.resize(chunk_size, '\0');
    auto put_at = [&](std::size_t at, std::uint16_t v) {
      chunk[at] = static_cast<char>(v & 0xFF);
      chunk[at + 1] = static_cast<char>(v >> 8);
    };
    put_at(chunk_size - 2, static_cast<std::uint16_t>(count));
    for (std::size_t q = 1; q <= quickref; ++q)
      put_at(chunk_size - 2 - 2 * q, offsets[q * spacing]);
    packed.chunks.push_back(std::move(chunk));
    packed.first_names.push_back(encoded[groups[g].front()].first);
  }
  return packed;
}

}  // namespace

void ChmWriter::AddFile(std::string name, std::string_view bytes, Section section) {
  // The item's section decides whether its bytes go into the LZX stream or into section 0.
  items_.push_back(Item{std::move(name), std::string(bytes), section, false, 0, 0});
}

void ChmWriter::AddRawEntry(std::string name, Section section, std::uint64_t offset,
                            std::uint64_t length) {
  // Raw entries carry no data; Build writes their offset and length into the directory unchanged.
  items_.push_back(Item{std::move(name), {}, section, true, offset, length});
}

void ChmWriter::AddFolder(std::string name) {
  // Has the same shape as the folders Build adds itself. Build skips names already present, so a
  // folder added here is not added twice.
  AddRawEntry(std::move(name), Section::Uncompressed, 0, 0);
}

// Works on a copy of the items, so the writer is unchanged and can build several variants. The
// steps run in a fixed order because each needs the results of the one before. Section 1 must
// exist before its LZX stream fills the bookkeeping files, and section 0 before the directory can
// hold offsets. The directory must be built before the header can give its size and position.
std::string ChmWriter::Build(const ChmWriterOptions& options, ChmLayout* layout_out) const {
  ChmLayout layout;
  std::vector<Item> items = items_;
  // Each name that begins with "/" adds the prefix ending at every inner slash, so
  // "/html/sub/a.htm" adds "/html/" and "/html/sub/". A trailing slash does not count, so "/html/"
  // adds nothing for itself. Names already present are skipped, and "/" is added unless it is
  // present.
  if (options.folder_entries) {
    std::set<std::string> present;
    for (const Item& item : items) present.insert(item.name);
    std::vector<std::string> folders;
    if (!present.count("/")) folders.push_back("/");
    for (const Item& item : items) {
      if (item.name.empty() || item.name[0] != '/') continue;
      for (std::size_t slash = item.name.find('/', 1);
           slash != std::string::npos && slash + 1 < item.name.size();
           slash = item.name.find('/', slash + 1)) {
        std::string folder = item.name.substr(0, slash + 1);
        if (present.insert(folder).second) folders.push_back(folder);
      }
    }
    for (auto& f : folders) items.push_back(Item{f, {}, Section::Uncompressed, true, 0, 0});
  }
  // Sorting the items fixes the order of the file bytes in both sections. The entries are sorted
  // again later because the bookkeeping entries join them.
  if (options.sort_entries)
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return FoldedLess(a.name, b.name); });

  // Section 1: the compressed files' bytes back to back, then LZX.
  std::vector<Entry> entries;
  std::string section1;
  // Indexed by position in the sorted items; items other than compressed data files keep 0, which
  // is never read.
  std::vector<std::size_t> section1_offsets(items.size(), 0);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Raw entries add no bytes, even when marked compressed.
    if (items[i].raw || items[i].section != Section::Compressed) continue;
    section1_offsets[i] = section1.size();
    section1 += items[i].data;
  }
  std::string section0;
  std::vector<std::pair<std::string, std::string>> section0_files;  // bookkeeping files
  if (options.compressed_section) {
    LzxWriterOptions lzx;
    lzx.window_bits = options.window_bits;
    lzx.reset_interval_frames = options.reset_interval_frames;
    lzx.block_size = options.lzx_block_size;
    lzx.block_type = options.lzx_block_type;
    lzx.omit_pad_at_reset = options.lzx_omit_pad_at_reset;
    lzx.matches_cross_frames = options.lzx_matches_cross_frames;
    LzxStream stream;
    // An empty section 1 skips the encoder, so Content stays empty.
    if (!section1.empty())
      stream =
          EncodeLzx({reinterpret_cast<const std::uint8_t*>(section1.data()), section1.size()}, lzx);
    const std::string content(stream.bytes.begin(), stream.bytes.end());
    std::string control;
    // Seven 32-bit values. The fourth is the reset interval in frames and the fifth is the window
    // size in 0x8000-byte units: window_bits 16 gives 65536 / 32768 = 2.
    Put32(control, 6);
    Put32(control, 0x43585A4C);
    Put32(control, 2);
    Put32(control, options.reset_interval_frames);
    Put32(control, (1u << options.window_bits) / 0x8000);
    Put32(control, 1);
    Put32(control, 0);
    std::string span_info;
    // The uncompressed length of section 1, as one 64-bit value.
    Put64(span_info, section1.size());
    std::string table;
    Put32(table, 2);
    // The frame count comes first, then the entry size 8, then the table header size 0x28 (four
    // 32-bit plus three 64-bit fields).
    Put32(table, stream.frame_offsets.size());
    Put32(table, 8);
    Put32(table, 0x28);
    Put64(table, section1.size());
    Put64(table, content.size());
    Put64(table, 0x8000);
    // One 64-bit offset into Content for each 0x8000-byte frame of section 1.
    for (std::uint64_t offset : stream.frame_offsets) Put64(table, offset);
    std::string names;
    Put16(names, 0);
    Put16(names, 2);
    // Each name is written as its length in characters, its UTF-16LE text and a 16-bit zero.
    for (std::string n : {"Uncompressed", "MSCompressed"}) {
      Put16(names, n.size());
      names += Utf16Le(n);
      Put16(names, 0);
    }
    // The first field is patched last with the total size in 16-bit units: 2 + 2 + 2 × (2 + 24 +
    // 2) = 60 bytes gives 30. Only its low byte is written.
    names[0] = static_cast<char>(names.size() / 2);
    // This order fixes the indices read at the end of Build: Content is 1, ControlData 2 and
    // ResetTable 5.
    section0_files = {{"::DataSpace/NameList", names},
                      {kStorage + "Content", content},
                      {kStorage + "ControlData", control},
                      {kStorage + "SpanInfo", span_info},
                      {kStorage + "Transform/List", Utf16Le("{7FC28940-9D31-11D0")},
                      {kStorage + kTransform + "InstanceData/ResetTable", table}};
    layout.uncompressed_length = section1.size();
    layout.compressed_length = content.size();
  }

  // Section 0: the uncompressed files, then the bookkeeping files. Their
  // offsets count from `base`: the file's start when the data follows the
  // header directly.
  const std::uint64_t header_length = options.version == 2 ? 0x58 : 0x60;
  if (options.directory_at_end && options.version != 3)
    throw std::logic_error("chm writer: content offset 0 needs a version 3 header");
  // Section 0 offsets count from base. Base 0 means they are relative to the content offset. With
  // directory_at_end the data sits right after header section 0 and the offsets are absolute: a
  // version 3 header puts the first file at 0x60 + 0x18 = 0x78.
  const std::uint64_t base = options.directory_at_end ? header_length + 0x18 : 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    if (item.raw) {
      entries.push_back(
          {item.name, static_cast<std::uint32_t>(item.section), item.raw_offset, item.raw_length});
    } else if (item.section == Section::Compressed) {
      // Compressed files point into the uncompressed section 1 bytes, not into Content.
      entries.push_back({item.name, 1, section1_offsets[i], item.data.size()});
    } else {
      // Each file takes the next free stretch of section 0, so a 10-byte file after a 20-byte one
      // gets offset base + 20.
      entries.push_back({item.name, 0, base + section0.size(), item.data.size()});
      section0 += item.data;
    }
  }
  std::vector<std::uint64_t> bookkeeping_offsets;
  for (auto& [name, data] : section0_files) {
    // These offsets omit base; the layout code adds the data start itself.
    bookkeeping_offsets.push_back(section0.size());
    entries.push_back({name, 0, base + section0.size(), data.size()});
    section0 += data;
  }
  // The sort is stable, so names equal after folding keep their order, with items ahead of
  // bookkeeping files.
  if (options.sort_entries)
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return FoldedLess(a.name, b.name); });

  // Directory: listing chunks, then index levels above them.
  std::vector<std::pair<std::string, std::string>> encoded;
  // A record is the name length as an encint, the name, then section, offset and length as
  // encints. "/a" in section 0 at offset 300 with length 5 becomes 02 2F 61 00 82 2C 05.
  for (const Entry& e : entries) {
    std::string bytes;
    PutEncint(bytes, e.name.size());
    bytes += e.name;
    PutEncint(bytes, e.section);
    PutEncint(bytes, e.offset);
    PutEncint(bytes, e.length);
    encoded.emplace_back(e.name, std::move(bytes));
  }
  // Listing chunks are numbered 0 .. n-1 and come first in the directory.
  Packed listing = PackChunks(encoded, options.chunk_size, true, options.density, 0);
  std::vector<std::string> chunks = listing.chunks;
  layout.listing_chunks = static_cast<std::uint32_t>(chunks.size());
  std::int32_t root = -1;
  std::uint32_t depth = 1;
  // Index levels are built only when there are at least two listing chunks. Each pass indexes the
  // chunks of the level below by their first names and numbers and appends the new chunks. The
  // loop stops once a level fits in one chunk, which becomes the root. depth counts the listing
  // level plus every index level.
  if (options.index_chunks && listing.chunks.size() > 1) {
    Packed level = listing;
    std::uint32_t level_first = 0;
    while (true) {
      std::vector<std::pair<std::string, std::string>> index;
      for (std::size_t c = 0; c < level.chunks.size(); ++c) {
        std::string bytes;
        PutEncint(bytes, level.first_names[c].size());
        bytes += level.first_names[c];
        // level_first is the number of the lower level's first chunk, so chunk numbers are
        // positions in `chunks`.
        PutEncint(bytes, level_first + c);
        index.emplace_back(level.first_names[c], std::move(bytes));
      }
      const auto first = static_cast<std::uint32_t>(chunks.size());
      // first is passed on, but index chunks carry no neighbour links, so it does not change their
      // bytes.
      level = PackChunks(index, options.chunk_size, false, options.density, first);
      chunks.insert(chunks.end(), level.chunks.begin(), level.chunks.end());
      level_first = first;
      ++depth;
      if (level.chunks.size() == 1) break;
    }
    root = static_cast<std::int32_t>(chunks.size() - 1);
  }

  std::string directory;
  Put32(directory, 0x50535449);  // ITSP
  Put32(directory, 1);
  Put32(directory, kItspLength);
  Put32(directory, 0x0A);
  // Only this header field can be made to lie; the chunks are always packed at options.chunk_size.
  Put32(directory, options.itsp_chunk_size.value_or(options.chunk_size));
  Put32(directory, options.density);
  Put32(directory, depth);
  // 0xFFFFFFFF when no index chunk was written.
  Put32(directory, static_cast<std::uint32_t>(root));
  Put32(directory, 0);
  // The last listing chunk; the first listing chunk is always chunk 0.
  Put32(directory, layout.listing_chunks - 1);
  Put32(directory, 0xFFFFFFFFu);
  Put32(directory, chunks.size());
  Put32(directory, 0x0409);
  PutGuid(directory, 0x5D02926A, 0x212E, 0x11D0, kGuidTail2);
  Put32(directory, kItspLength);
  Put32(directory, 0xFFFFFFFFu);
  Put32(directory, 0xFFFFFFFFu);
  Put32(directory, 0xFFFFFFFFu);
  // Chunks follow the ITSP header directly: listing chunks first, then each index level from the
  // bottom up.
  for (const std::string& c : chunks) directory += c;

  // For a version 3 file with one 4096-byte chunk, the directory starts at 0x60 + 0x18 = 0x78.
  // Without directory_at_end the content then starts at 0x78 + 0x54 + 4096 = 0x10CC.
  const std::uint64_t directory_offset =
      header_length + 0x18 + (options.directory_at_end ? section0.size() : 0);
  const std::uint64_t content_offset =
      options.directory_at_end ? 0 : directory_offset + directory.size();
  // The sum of all parts, which is the same in either order.
  const std::uint64_t file_size = header_length + 0x18 + directory.size() + section0.size();

  std::string file;
  Put32(file, options.itsf_signature.value_or(0x46535449));  // ITSF
  Put32(file, options.version);
  Put32(file, header_length);
  Put32(file, 1);
  Put32(file, 0);
  Put32(file, 0x0409);
  PutGuid(file, 0x7C01FD10, 0x7BAA, 0x11D0, kGuidTail1);
  PutGuid(file, 0x7C01FD11, 0x7BAA, 0x11D0, kGuidTail1);
  // Two (offset, length) pairs: header section 0 right after the ITSF header, then the directory.
  Put64(file, header_length);
  Put64(file, 0x18);
  Put64(file, directory_offset);
  Put64(file, directory.size());
  // Version 2 headers lack this 8-byte field, which is why their header_length is 0x58 rather than
  // 0x60.
  if (options.version != 2) Put64(file, content_offset);
  // Header section 0 (0x18 bytes) follows. The file size stored in it can be replaced through
  // declared_file_size.
  Put32(file, 0x01FE);
  Put32(file, 0);
  Put64(file, options.declared_file_size.value_or(file_size));
  Put64(file, 0);
  // With directory_at_end the section 0 bytes come before the directory; the offsets computed
  // above already assume this.
  if (options.directory_at_end) {
    file += section0;
    file += directory;
  } else {
    file += directory;
    file += section0;
  }

  if (layout_out != nullptr) {
    layout.header_length = header_length;
    layout.directory_offset = directory_offset;
    layout.first_chunk_offset = directory_offset + kItspLength;
    layout.chunk_size = options.chunk_size;
    layout.chunk_count = static_cast<std::uint32_t>(chunks.size());
    layout.root_index_chunk = root;
    layout.content_offset = content_offset;
    if (!section0_files.empty()) {
      // Section 0 data starts at the same byte in both layouts: content_offset + 0 normally, and 0
      // + (header_length + 0x18) with directory_at_end.
      const std::uint64_t data = content_offset + base;
      layout.compressed_offset = data + bookkeeping_offsets[1];
      layout.control_data_offset = data + bookkeeping_offsets[2];
      layout.reset_table_offset = data + bookkeeping_offsets[5];
    }
    *layout_out = layout;
  }
  return file;
}

// Builds both files together. #STRINGS starts with one zero byte, so offset 0 reads as an empty
// name; each non-empty text is appended with its terminator, and its offset is patched into the
// window entry. #WINDOWS is an 8-byte header (window count, entry size) followed by one
// zero-filled entry per window. For one window named "main", #STRINGS becomes a zero, "main" and a
// zero, and the entry holds 1 at offset 0x08.
WindowsBytes WindowsFile(const std::vector<HelpWindow>& windows, std::uint32_t entry_size) {
  WindowsBytes out;
  out.strings.assign(1, '\0');  // offset 0 means "no name"
  out.windows.assign(8, '\0');
  PatchU32(out.windows, 0, static_cast<std::uint32_t>(windows.size()));
  PatchU32(out.windows, 4, entry_size);
  for (const HelpWindow& w : windows) {
    std::string entry(entry_size, '\0');
    const auto put = [&](std::uint64_t at, const std::string& text) {
      // A field that does not fit in a shorter entry_size is left out, and its text is not stored.
      if (text.empty() || at + 4 > entry.size()) return;
      PatchU32(entry, at, static_cast<std::uint32_t>(out.strings.size()));
      out.strings += text;
      out.strings += '\0';
    };
    put(0x08, w.name);
    put(0x60, w.contents);
    put(0x64, w.index);
    put(0x68, w.topic);
    out.windows += entry;
  }
  return out;
}

// Writes a 32-bit version 3, then for each record a 16-bit code, a 16-bit data length and the
// data.
std::string SystemFile(const std::vector<std::pair<std::uint16_t, std::string>>& records) {
  std::string out;
  Put32(out, 3);
  for (const auto& [code, data] : records) {
    Put16(out, code);
    Put16(out, data.size());
    out += data;
  }
  return out;
}

// Overwrites the bytes in place; the string keeps its size as long as offset + 2 stays within it.
void PatchU16(std::string& file, std::uint64_t offset, std::uint16_t value) {
  std::string bytes;
  Put16(bytes, value);
  file.replace(static_cast<std::size_t>(offset), 2, bytes);
}
void PatchU32(std::string& file, std::uint64_t offset, std::uint32_t value) {
  std::string bytes;
  Put32(bytes, value);
  file.replace(static_cast<std::size_t>(offset), 4, bytes);
}
void PatchU64(std::string& file, std::uint64_t offset, std::uint64_t value) {
  std::string bytes;
  Put64(bytes, value);
  file.replace(static_cast<std::size_t>(offset), 8, bytes);
}

}  // namespace tarvolin::test
