// The menu step of a decoding job: the contents tree, the menu page, the
// frameset page and the menu's script, style sheet and pictures.

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/decode_job.h"
#include "app/frameset.h"
#include "app/job_paths.h"
#include "assets/resources.h"
#include "menu/menu_page.h"
#include "menu/page_list.h"
#include "menu/sitemap_scanner.h"
#include "menu/stored_names.h"
#include "platform/codepage.h"
#include "storage/chm_reader.h"
#include "storage/contents_reader.h"

namespace tarvolin {

namespace fs = std::filesystem;

namespace {

// Folders are never reported by themselves: one that cannot be made shows
// as the failure of the next write into it.
void CreateFolderQuietly(const std::string& folder) {
  std::error_code ignored;
  fs::create_directories(fs::path(folder), ignored);
}

std::string InFolder(const std::string& folder, std::string_view name) {
  return folder + kPathSeparator + NativeRelativePath(name);
}

}  // namespace

void DecodeJob::BuildMenu() {
  host_.SetCursor(CursorKind::kHourglass);
  const std::string& help_file = reader_->FileName();
  const std::string base_name = BaseName(help_file);
  const std::string base_folder = BaseFolder(output_dir_, help_file);

  auto contents = std::make_unique<ContentsReader>(help_file);
  std::string title;
  {
    // The contents file is read and converted once, then scanned.
    const std::string text = contents->GetContentsText();
    title = contents->GetTitle();
    MenuNode* root = tree_.AddTopLevel(title);
    if (!text.empty()) {
      // Links are written with the stored letter case of the files they mean.
      const StoredNames names(reader_->Files(), codepage::SystemCodePage());
      AddSitemapTree(text, tree_, root, &names);
    } else {
      AddPageList(tree_, root, contents->Files());
    }
    CreateFolderQuietly(base_folder);
    SaveTextToFile(InFolder(base_folder, "___left.htm"),
                   RenderMenuPage(tree_, codepage::SystemCodePage()));
  }
  contents.reset();
  host_.SetCursor(CursorKind::kDefault);

  SaveResource(1, InFolder(base_folder, "___dtree.js"));
  SaveResource(2, InFolder(base_folder, "___dtree.css"));
  SaveTextToFile(FramesetPage(output_dir_, help_file), FormatFrameset(title, base_name));
  CreateFolderQuietly(InFolder(base_folder, "img"));
  for (std::size_t k = 0; k < MenuImages.size(); ++k) {
    SaveResource(kFirstMenuImage + static_cast<int>(k), InFolder(base_folder, MenuImages[k]));
  }
}

void DecodeJob::SaveResource(int number, const std::string& file_name) {
  const auto bytes = FindResource(number);
  if (!bytes) throw std::runtime_error("resource " + std::to_string(number) + " is missing");
  // A menu without its script, style sheet or a picture is broken: its
  // failure is the menu's failure (SaveBytesToFile names the file).
  SaveBytesToFile(file_name, ByteArray(bytes->begin(), bytes->end()));
}

}  // namespace tarvolin
