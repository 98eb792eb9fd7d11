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
#include "menu/sitemap_parser.h"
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
    // The parser goes before the contents reader, whatever happens inside.
    SitemapParser parser(contents->GetContentsText(), tree_);
    title = contents->GetTitle();
    MenuNode* root = tree_.AddTopLevel(title);
    // The contents file is read a second time, as the reader never keeps it.
    if (!contents->GetContentsText().empty()) {
      parser.BuildLevel(root);
    } else {
      parser.AddFileList(root, contents->Files());
    }
    CreateFolderQuietly(base_folder);
    SaveStringToFile(InFolder(base_folder, "___left.htm"), parser.RenderPage());
  }
  contents.reset();
  host_.SetCursor(CursorKind::kDefault);

  SaveResource(1, InFolder(base_folder, "___dtree.js"));
  SaveResource(2, InFolder(base_folder, "___dtree.css"));
  SaveStringToFile(FramesetPage(output_dir_, help_file), FormatFrameset(title, base_name));
  CreateFolderQuietly(InFolder(base_folder, "img"));
  for (std::size_t k = 0; k < MenuImages.size(); ++k) {
    SaveResource(kFirstMenuImage + static_cast<int>(k), InFolder(base_folder, MenuImages[k]));
  }
}

void DecodeJob::SaveResource(int number, const std::string& file_name) {
  const auto bytes = FindResource(number);
  if (!bytes) throw std::runtime_error("resource " + std::to_string(number) + " is missing");
  try {
    WriteWholeFile(file_name, *bytes);
  } catch (const std::exception&) {
    // A menu file that cannot be written leaves that file out; the menu
    // and the extraction go on without it.
  }
}

}  // namespace tarvolin
