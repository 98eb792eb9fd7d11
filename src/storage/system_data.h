#pragma once
// SystemData: the records of a help file's "#SYSTEM" data (title,
// contents file, locale, ...).
//
// The data: a 32-bit version, then records of (16-bit code, 16-bit length,
// data) up to the end; a later record of a code replaces an earlier one.
// Code 0 contents file, 1 index file, 2 default topic (trimmed of characters
// 0 to 32 at both ends), 3 title, 4 locale (its first four bytes; the offset
// of its data is kept too), 5 default window; other codes are passed over by
// their length.
// The string values keep their record's bytes except the terminating zero
// bytes at the end. A last record cut short yields the bytes that are there
// (a locale record shorter than four bytes: the missing high bytes are 0);
// fewer than four bytes left after a record are ignored. Never throws on
// any data.
//
// Owned by one reader, filled once while the reader is constructed, then
// only read. Not thread safe; it needs no locking because it is not written
// after construction.

#include <cstdint>
#include <string>
#include <vector>

#include "storage/reader_types.h"

namespace tarvolin {

class SystemData {
 public:
  SystemData();
  ~SystemData();

  // Resets every value: version 0, empty strings, locale offset -1, no data.
  void Clear();
  // Loads the file and parses it. A missing file is no error: the values
  // stay as Clear() left them. Throws std::runtime_error naming the file
  // when it exists but cannot be read.
  void LoadFromFile(const std::string& file_name);
  // Parses the bytes of "#SYSTEM" held in memory.
  void LoadFromBytes(const std::vector<std::uint8_t>& data);

  std::int32_t Version() const { return version_; }
  const std::string& ContentsFile() const { return contents_file_; }
  const std::string& IndexFile() const { return index_file_; }
  const std::string& DefaultTopic() const { return default_topic_; }
  const std::string& Title() const { return title_; }
  // The name of the help window that the viewer opens (one of "#WINDOWS").
  const std::string& DefaultWindow() const { return default_window_; }
  std::int32_t LocaleId() const { return locale_id_; }
  std::int32_t LocaleOffset() const { return locale_offset_; }

 private:
  void Parse();

  std::int32_t version_ = 0;
  std::string contents_file_;
  std::string index_file_;
  std::string default_topic_;
  std::string title_;
  std::string default_window_;
  std::int32_t locale_id_ = 0;
  std::int32_t locale_offset_ = -1;
  std::vector<std::uint8_t> stream_;
};

}  // namespace tarvolin
