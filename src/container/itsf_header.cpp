#include "container/itsf_header.h"

#include <cstdio>
#include <string>

#include "common/byte_reader.h"
#include "container/container_error.h"

namespace tarvolin {
namespace {

constexpr std::uint32_t kItsfSignature = 0x46535449;  // "ITSF"
constexpr std::uint64_t kHeaderLengthV2 = 0x58;
constexpr std::uint64_t kHeaderLengthV3 = 0x60;
constexpr std::uint64_t kSection0Length = 0x18;

std::string Hex(std::uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
  return buf;
}

// The signature shown as text where it is printable, so the message tells
// what kind of file it was.
std::string SignatureText(std::span<const std::uint8_t> file) {
  std::string out;
  for (std::size_t i = 0; i < 4 && i < file.size(); ++i) {
    std::uint8_t c = file[i];
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return "\"" + out + "\"";
}

}  // namespace

ItsfHeader ParseItsfHeader(std::span<const std::uint8_t> file, std::uint64_t file_size) {
  if (file.size() < 4 || ByteReader(file).U32() != kItsfSignature)
    ThrowNotHelpFile("not a help file (signature " + SignatureText(file) + ")");
  ByteReader r(file);
  r.Skip(4);
  if (file.size() < kHeaderLengthV2)
    ThrowNotHelpFile("not a help file (file shorter than its header)");
  ItsfHeader h;
  h.version = r.U32();
  if (h.version != 2 && h.version != 3)
    ThrowNotHelpFile("unsupported help file version " + std::to_string(h.version));
  const std::uint64_t needed = h.version == 3 ? kHeaderLengthV3 : kHeaderLengthV2;
  const std::uint64_t header_length = r.U32();
  if (header_length < needed || header_length > file_size)
    ThrowCorrupt("header: length " + Hex(header_length) + " does not fit the file");

  r.Seek(0x38);
  const std::uint64_t section0_offset = r.U64();
  const std::uint64_t section0_length = r.U64();
  h.directory_offset = r.U64();
  h.directory_length = r.U64();

  if (h.directory_offset < header_length ||
      !RangeFits(h.directory_offset, h.directory_length, file_size))
    ThrowCorrupt("header: directory at " + Hex(h.directory_offset) + ", length " +
                 Hex(h.directory_length) + ", lies outside the file");

  // Version 2 has no content offset field: the data follows the directory.
  // A version 3 header whose field is 0 comes from a compiler that puts the
  // directory at the end of the file and counts the uncompressed section's
  // offsets from the file's start: the section then starts at byte 0.
  h.content_offset = h.version == 3 ? r.U64() : h.directory_offset + h.directory_length;
  const bool from_file_start = h.version == 3 && h.content_offset == 0;
  if (!from_file_start && (h.content_offset < header_length || h.content_offset > file_size))
    ThrowCorrupt("header: content offset " + Hex(h.content_offset) + " lies outside the file");

  // Header section 0 only records the file's length; a damaged one costs
  // nothing as long as every later read is checked against the real size.
  if (section0_length >= kSection0Length && section0_offset >= header_length &&
      RangeFits(section0_offset, kSection0Length, file.size())) {
    ByteReader s(file.subspan(section0_offset, kSection0Length));
    s.Skip(8);
    h.declared_file_size = s.U64();
  }
  return h;
}

}  // namespace tarvolin
