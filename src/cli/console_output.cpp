/*
 * Opens a help file for a console command and prints the four lines about an opened file. Any
 * exception the reader's constructor throws becomes two lines on standard error and a null result.
 */
#include "cli/console_output.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "app/job_messages.h"
#include "app/job_paths.h"
#include "platform/number_format.h"
#include "platform/terminal_text.h"
#include "storage/chm_reader.h"

namespace tarvolin::cli {

std::shared_ptr<ChmReader> OpenHelpFile(const std::string& file, ReadPlan plan) {
  try {
    return std::make_shared<ChmReader>(file, plan);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", OpenErrorText().c_str());
    PrintFileError(file, e.what());
    return nullptr;
  }
}

void PrintInfo(const ChmReader& reader) {
  std::error_code error;
  // This overload reports failure through the error code instead of throwing, so an unreadable
  // size shows as "?" and the other lines still print.
  const std::uintmax_t size = std::filesystem::file_size(reader.FileName(), error);
  const std::string size_text = error ? std::string("?") : FormatNumber(size);
  std::printf("%s %s\n", SystemText("文件名:").c_str(),
              EscapeForTerminal(FileNamePart(reader.FileName())).c_str());
  std::printf("%s %s\n", SystemText("CHM名称:").c_str(),
              EscapeForTerminal(reader.GetTitle()).c_str());
  std::printf("%s %s\n", SystemText("文件大小（字节）:").c_str(), size_text.c_str());
  std::printf("%s %s\n", SystemText("内置文件数:").c_str(),
              FormatNumber(reader.Files().size()).c_str());
  std::fflush(stdout);
}

}  // namespace tarvolin::cli
