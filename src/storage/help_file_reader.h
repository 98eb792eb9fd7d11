#pragma once
// HelpFileReader: what both help-file readers share. A reader opens the help
// file once to walk its storage tree, keeps the internal paths its walk
// accepts, and reads "#SYSTEM" into its system data (title, locale), parsed
// in memory. Every later read opens the help file anew, so nothing stays
// open between calls.
//
// Paths and names are 8-bit text in the system code page (see
// platform/codepage.h). Text out of the help file (title, contents) is handed
// out in the system code page, converted from the help file's own code page
// (from its locale record) when the two differ. Internal names longer than
// 399 UTF-16 characters cannot be opened (they convert to the empty name);
// the help file's own path has no such limit.
//
// Thread safety: a reader is built on one thread; while it is built its walk
// calls ProcessMessages() (common/message_pump.h) after every element.
// Afterwards its lists may be read from any thread, and ReadStream may be
// called from one thread at a time (it replaces the reader's buffer).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "storage/reader_types.h"

namespace tarvolin {

class ChmArchive;
class SystemData;

// What a reader's user will read. A job that reads every file in order has
// the compressed data decoded on the other core from the moment the help
// file is opened, while the reader still walks its directory.
enum class ReadPlan { kAsNeeded, kEverythingInOrder };

class HelpFileReader {
 public:
  virtual ~HelpFileReader();
  HelpFileReader(const HelpFileReader&) = delete;
  HelpFileReader& operator=(const HelpFileReader&) = delete;

  // The title from the system data, in the system code page; it ends at its
  // first zero byte.
  std::string GetTitle() const;
  // The bytes of one internal file; valid until the next ReadStream. The path
  // is split on "/" only (pieces of blanks left out): "a/b/c" opens storage
  // a, storage b in it, then stream c; a path without "/" goes to the root
  // whole, so "\html\intro.htm" opens as one name. Throws StorageError when
  // any open or read fails or the path leaves no piece.
  const ByteArray& ReadStream(const std::string& internal_path);

  // The internal paths the walk accepted, in walk order.
  const StringList& Files() const { return files_; }
  // The help file's path as the reader received it.
  const std::string& FileName() const { return file_name_; }
  const SystemData& System() const { return *system_; }
  // The help file's code page: the one its locale record names, or the
  // system code page without one (its texts are then taken to be in it).
  unsigned CodePage() const;
  // The parsed help file the walk went through; its nodes stay valid as long
  // as the reader lives. Null before Load.
  const std::shared_ptr<const ChmArchive>& Archive() const { return archive_; }

 protected:
  // Called for every element of the walk with its path (prefix, backslash,
  // name), its type (kTypeStorage or kTypeStream) and its node in Archive().
  using Visit =
      std::function<void(const std::string& path, std::uint32_t type, std::uint32_t node)>;

  explicit HelpFileReader(const std::string& file_name);
  // Opens the help file, walks it joining names with backslashes, then
  // reads its system data. visit adds every stream to files_, which is sized
  // for them before the walk. Throws StorageError when the file cannot be
  // opened or has no #SYSTEM.
  void Load(const Visit& visit, ReadPlan plan);
  // Takes the parsed help file another reader has walked, instead of a walk
  // of its own, and reads the system data as Load does. The caller lists
  // what it needs from the other reader's lists.
  void Adopt(const HelpFileReader& walked);
  // Text of the help file converted to the system code page.
  std::string ToSystemText(const std::string& text) const;
  // The stream nodes whose reads Load announced to the compressed section
  // (ReadPlan::kEverythingInOrder with another core to decode ahead on), in
  // the announced order; empty when it announced none.
  const std::vector<std::uint32_t>& planned_nodes() const { return planned_nodes_; }

  StringList files_;

 private:
  std::unique_ptr<SystemData> system_;
  std::shared_ptr<const ChmArchive> archive_;
  std::vector<std::uint32_t> planned_nodes_;
  std::filesystem::path path_;  // the help file on disk, its bytes as given, not cut
  std::string file_name_;
  ByteArray buffer_;
};

}  // namespace tarvolin
