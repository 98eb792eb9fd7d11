// The menu step of a decoding job: the contents tree, the menu page, the
// frameset page, the menu's script, style sheet and pictures, the keyword
// index, and the observer that builds the search index while the job
// extracts.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/decode_job.h"
#include "app/job_folders.h"
#include "app/job_paths.h"
#include "assets/resources.h"
#include "menu/frameset.h"
#include "menu/keyword_script.h"
#include "menu/menu_page.h"
#include "menu/page_list.h"
#include "menu/sitemap_scanner.h"
#include "menu/stored_names.h"
#include "output/output_file.h"
#include "platform/codepage.h"
#include "search/search_indexer.h"
#include "storage/chm_reader.h"
#include "storage/contents_reader.h"
#include "storage/system_data.h"

namespace tarvolin {

namespace {

// The resources are found by the names of their files, so the numbering of
// the embedded list cannot send a file under a wrong name; a file the list
// lacks fails here.
constexpr int kScriptResource = ResourceNumberOf("dtree.js");
constexpr int kStyleSheetResource = ResourceNumberOf("dtree.css");
static_assert(kScriptResource != 0 && kStyleSheetResource != 0,
              "the menu's script and style sheet are embedded");
static_assert(std::ranges::none_of(MenuImages,
                                   [](std::string_view picture) {
                                     return ResourceNumberOf(picture) == 0;
                                   }),
              "every menu picture is embedded");

// Every file of the menu is written below the base folder as an extracted
// entry is, through the same open folders: no level is followed as a link
// unless it stays inside the base folder, and the temporary file of a
// replaced file lies beside it. name: the file's place in the base folder,
// folders separated by backslashes ("img\\empty.gif"); names is filled
// with its names.
const OutputFolder& FolderFor(JobFolders& folders, std::string_view name,
                              std::vector<std::string>& names) {
  names = SplitInternalPath("\\" + std::string(name));
  try {
    return folders.FolderOf(names);
  } catch (const OutputError& e) {
    // A link that leads out is told without a name: the menu's message
    // names the file it was for.
    if (e.kind() != OutputError::Kind::kSymbolicLink) throw;
    throw OutputError(e.kind(), folders.ShownPath(names) + ": " + e.what());
  }
}

void SaveInBase(JobFolders& folders, std::string_view name, std::span<const std::uint8_t> bytes) {
  std::vector<std::string> names;
  const OutputFolder& folder = FolderFor(folders, name, names);
  WriteWholeFile(folder, names.back(), folders.ShownPath(names), bytes);
}

void SaveTextInBase(JobFolders& folders, std::string_view name, const std::string& text) {
  std::vector<std::string> names;
  const OutputFolder& folder = FolderFor(folders, name, names);
  SaveStringToFile(folder, names.back(), folders.ShownPath(names), text);
}

// The keyword index (.hhk) that the reader found (storage/sitemap_files.h),
// as text in the system code page; empty when there is none or it cannot be
// read (the page then has no Index tab).
std::string ReadKeywordText(ContentsReader& contents) {
  try {
    std::string converted;
    return std::string(contents.KeywordText(&converted));
  } catch (const std::exception&) {
    return std::string();  // deliberately: a help file without its index keeps its contents
  }
}

// Hands the job's decoded pages (.htm and .html) to the search indexer, on
// the job's thread; the indexer works on a thread of its own. At the end it
// writes the search index beside the menu page.
class SearchPages : public EntryObserver {
 public:
  // folders: the menu's open base folder, where the index is written.
  SearchPages(const std::vector<std::string>& entries, unsigned help_code_page, JobFolders folders)
      : indexer_(help_code_page, codepage::SystemCodePage()), folders_(std::move(folders)) {
    is_page_.reserve(entries.size());
    for (const std::string& entry : entries) is_page_.push_back(IsHtmlPage(entry));
    entries_ = &entries;
  }

  void BeginEntry(std::size_t index) override {
    current_ = index < is_page_.size() && is_page_[index] ? index : kNone;
    bytes_.clear();
  }
  void Piece(std::span<const std::uint8_t> bytes) override {
    if (current_ != kNone) bytes_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  void EndEntry() override {
    if (current_ == kNone) return;
    // Listed by its place in the list, in whatever order the job wrote it.
    bytes_ = indexer_.Add(StoredNames::LinkOf((*entries_)[current_], codepage::SystemCodePage()),
                          std::move(bytes_), current_);
    current_ = kNone;
  }
  // The index, then the words' places, for phrases; a failure names the
  // file that was being written.
  void Finish() override {
    product_ = "___search.js";
    SaveTextInBase(folders_, product_, indexer_.Finish());
    product_ = "___places.js";
    SaveTextInBase(folders_, product_, indexer_.PlacesScript());
  }
  std::string Product() const override { return product_; }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  SearchIndexer indexer_;
  JobFolders folders_;
  const std::vector<std::string>* entries_ = nullptr;  // the reader's list, which outlives the job
  std::vector<bool> is_page_;
  std::size_t current_ = kNone;
  std::string bytes_;
  std::string product_ = "___search.js";
};

}  // namespace

void DecodeJob::BuildMenu() {
  host_.SetCursor(CursorKind::kHourglass);
  const std::string& help_file = reader_->FileName();
  const std::string base_name = BaseName(help_file);
  // The base folder is made and opened at the first file written into it.
  JobFolders folders(BaseFolder(output_dir_, help_file));

  std::string title;
  std::string keywords;
  unsigned help_code_page = codepage::SystemCodePage();
  {
    // Links are written with the stored letter case of the files they mean.
    const StoredNames names(reader_->Files(), codepage::SystemCodePage());
    {
      // This reader holds the contents file while it is scanned; it goes
      // before the page is written, so that the two are not held at once.
      ContentsReader contents(*reader_);
      title = contents.GetTitle();
      MenuNode* root = tree_.AddTopLevel(title);
      std::string converted;
      const std::string_view text = contents.ContentsText(&converted);
      if (!text.empty()) {
        AddSitemapTree(text, tree_, root, &names);
      } else {
        AddPageList(tree_, root, contents.Files());
      }
    }
    SaveTextInBase(folders, "___left.htm", RenderMenuPage(tree_, codepage::SystemCodePage()));
    tree_.Clear();  // written: the tree is needed no more

    ContentsReader pages(*reader_);
    keywords = KeywordScript(ReadKeywordText(pages), &names, codepage::SystemCodePage(),
                             [&pages](std::string_view link) { return pages.TopicTitle(link); });
    help_code_page = pages.CodePage();
  }
  host_.SetCursor(CursorKind::kDefault);

  SaveResource(folders, kScriptResource, "___dtree.js");
  SaveResource(folders, kStyleSheetResource, "___dtree.css");
  {
    // The frameset page lies in the output folder itself, beside the base
    // folder (which was made in it, so it is there).
    const std::string frameset = FramesetPage(output_dir_, help_file);
    const OutputFolder output = OutputFolder::OpenExisting(output_dir_, frameset);
    SaveStringToFile(output, base_name + ".html", frameset, FormatFrameset(title, base_name));
  }
  for (const std::string_view picture : MenuImages)
    SaveResource(folders, ResourceNumberOf(picture), picture);
  // The keyword index for the page's Index tab; without one the page shows
  // no such tab.
  SaveTextInBase(folders, "___keywords.js", keywords);
  // The search index for the Search tab (loaded when the tab is first used)
  // is built from the pages as the job extracts them, on a second thread.
  observer_ = std::make_unique<SearchPages>(reader_->Files(), help_code_page, std::move(folders));
}

void DecodeJob::SaveResource(JobFolders& folders, int number, std::string_view name) {
  const auto bytes = FindResource(number);
  if (!bytes) throw std::runtime_error("resource " + std::to_string(number) + " is missing");
  // A menu without its script, style sheet or a picture is broken: its
  // failure is the menu's failure (the message names the file).
  SaveInBase(folders, name, *bytes);
}

}  // namespace tarvolin
