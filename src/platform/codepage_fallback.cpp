#include "platform/codepage_fallback.h"

#include <cstdint>

namespace tarvolin::codepage {
namespace {

// A block of user-defined byte pairs: lead bytes lead_first..lead_last, each
// with the trail bytes of one or two ranges, numbered in that order onto
// consecutive units from `first`.
struct PairArea {
  unsigned code_page;
  std::uint8_t lead_first, lead_last;
  std::uint8_t trail_first, trail_last;
  std::uint8_t trail2_first, trail2_last;  // 0, 0: no second range
  char16_t first;
};

constexpr PairArea kPairAreas[] = {
    // GBK's three user-defined areas.
    {936, 0xAA, 0xAF, 0xA1, 0xFE, 0, 0, 0xE000},
    {936, 0xF8, 0xFE, 0xA1, 0xFE, 0, 0, 0xE234},
    {936, 0xA1, 0xA7, 0x40, 0x7E, 0x80, 0xA0, 0xE4C6},
    // Korean: the rows C9 and FE.
    {949, 0xC9, 0xC9, 0xA1, 0xFE, 0, 0, 0xE000},
    {949, 0xFE, 0xFE, 0xA1, 0xFE, 0, 0, 0xE05E},
    // Big5: FA-FE, 8E-A0 and 81-8D (C6A1-C8FE glibc maps already).
    {950, 0xFA, 0xFE, 0x40, 0x7E, 0xA1, 0xFE, 0xE000},
    {950, 0x8E, 0xA0, 0x40, 0x7E, 0xA1, 0xFE, 0xE311},
    {950, 0x81, 0x8D, 0x40, 0x7E, 0xA1, 0xFE, 0xEEB8},
};

// Bytes a single-byte code page leaves undefined, which Windows maps to the
// C1 control of the same number (U+0080-U+009F).
struct ControlBytes {
  unsigned code_page;
  std::string_view bytes;
};

constexpr ControlBytes kControlBytes[] = {
    {874,
     "\x81\x82\x83\x84\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F\x90\x98\x99\x9A\x9B\x9C\x9D"
     "\x9E\x9F"},
    {949, "\x80"},
    {950, "\x80"},
    {1250, "\x81\x83\x88\x90\x98"},
    {1251, "\x98"},
    {1252, "\x81\x8D\x8F\x90\x9D"},
    {1253, "\x81\x88\x8A\x8C\x8D\x8E\x8F\x90\x98\x9A\x9C\x9D\x9E\x9F"},
    {1254, "\x81\x8D\x8E\x8F\x90\x9D\x9E"},
    {1255, "\x81\x8A\x8C\x8D\x8E\x8F\x90\x9A\x9C\x9D\x9E\x9F"},
    {1257, "\x81\x83\x88\x8A\x8C\x90\x98\x9A\x9C\x9F"},
    {1258, "\x81\x8A\x8D\x8E\x8F\x90\x9A\x9D\x9E"},
};

// Other single bytes: byte_first..byte_last onto consecutive units.
struct ByteRange {
  unsigned code_page;
  std::uint8_t byte_first, byte_last;
  char16_t first;
};

constexpr ByteRange kByteRanges[] = {
    {874, 0xDB, 0xDE, 0xF8C1},  {874, 0xFC, 0xFF, 0xF8C5},  {949, 0xFF, 0xFF, 0xF8F7},
    {950, 0xFF, 0xFF, 0xF8F8},  {1253, 0xAA, 0xAA, 0xF8F9}, {1253, 0xD2, 0xD2, 0xF8FA},
    {1253, 0xFF, 0xFF, 0xF8FB}, {1255, 0xCA, 0xCA, 0x05BA},  // a Hebrew point added later
    {1255, 0xD9, 0xDF, 0xF88D}, {1255, 0xFB, 0xFC, 0xF894}, {1255, 0xFF, 0xFF, 0xF896},
    {1257, 0xA1, 0xA1, 0xF8FC}, {1257, 0xA5, 0xA5, 0xF8FD},
};

unsigned TrailsPerLead(const PairArea& a) {
  unsigned n = a.trail_last - a.trail_first + 1u;
  if (a.trail2_last != 0) n += a.trail2_last - a.trail2_first + 1u;
  return n;
}

// The number of trail byte t within the area's ranges; -1 when outside.
int TrailIndex(const PairArea& a, std::uint8_t t) {
  if (t >= a.trail_first && t <= a.trail_last) return t - a.trail_first;
  if (a.trail2_last != 0 && t >= a.trail2_first && t <= a.trail2_last)
    return a.trail_last - a.trail_first + 1 + (t - a.trail2_first);
  return -1;
}

}  // namespace

FallbackChar FallbackToUnicode(unsigned code_page, std::string_view text) {
  if (text.empty()) return {};
  const auto lead = static_cast<std::uint8_t>(text[0]);
  if (text.size() >= 2) {
    const auto trail = static_cast<std::uint8_t>(text[1]);
    for (const PairArea& a : kPairAreas) {
      if (a.code_page != code_page || lead < a.lead_first || lead > a.lead_last) continue;
      const int index = TrailIndex(a, trail);
      if (index < 0) continue;
      const unsigned offset =
          (lead - a.lead_first) * TrailsPerLead(a) + static_cast<unsigned>(index);
      return {static_cast<char16_t>(a.first + offset), 2};
    }
  }
  for (const ControlBytes& c : kControlBytes)
    if (c.code_page == code_page && c.bytes.find(text[0]) != std::string_view::npos)
      return {static_cast<char16_t>(lead), 1};
  for (const ByteRange& r : kByteRanges)
    if (r.code_page == code_page && lead >= r.byte_first && lead <= r.byte_last)
      return {static_cast<char16_t>(r.first + (lead - r.byte_first)), 1};
  return {};
}

std::string FallbackFromUnicode(unsigned code_page, char16_t unit) {
  for (const PairArea& a : kPairAreas) {
    if (a.code_page != code_page || unit < a.first) continue;
    const unsigned per_lead = TrailsPerLead(a);
    const unsigned offset = unit - a.first;
    if (offset >= per_lead * (a.lead_last - a.lead_first + 1u)) continue;
    const unsigned index = offset % per_lead;
    const unsigned first_range = a.trail_last - a.trail_first + 1u;
    const unsigned trail =
        index < first_range ? a.trail_first + index : a.trail2_first + (index - first_range);
    return {static_cast<char>(a.lead_first + offset / per_lead), static_cast<char>(trail)};
  }
  if (unit >= 0x80 && unit <= 0x9F) {
    for (const ControlBytes& c : kControlBytes)
      if (c.code_page == code_page &&
          c.bytes.find(static_cast<char>(unit)) != std::string_view::npos)
        return std::string(1, static_cast<char>(unit));
  }
  for (const ByteRange& r : kByteRanges)
    if (r.code_page == code_page && unit >= r.first &&
        unit <= r.first + (r.byte_last - r.byte_first))
      return std::string(1, static_cast<char>(r.byte_first + (unit - r.first)));
  return {};
}

}  // namespace tarvolin::codepage
