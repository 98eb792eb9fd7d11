#include "app/command_line.h"

#include <filesystem>
#include <system_error>

#include "app/job_paths.h"

namespace tarvolin {

namespace fs = std::filesystem;

namespace {

bool IsMenuSwitch(const std::string& param) {
  static constexpr std::string_view kWord = "menu";
  if (param.size() != kWord.size() + 1 || param[0] != '-') return false;
  for (std::size_t i = 0; i < kWord.size(); ++i) {
    char c = param[i + 1];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kWord[i]) return false;
  }
  return true;
}

// Parameter n counted from 1; empty beyond the last one.
std::string Param(const std::vector<std::string>& params, std::size_t n) {
  return n >= 1 && n <= params.size() ? params[n - 1] : std::string();
}

}  // namespace

bool CheckMenuSwitch(const std::vector<std::string>& params) {
  for (const std::string& param : params) {
    if (IsMenuSwitch(param)) return true;
  }
  return false;
}

CommandLineRun ReadCommandLine(const std::vector<std::string>& params) {
  CommandLineRun run;
  run.create_menu = CheckMenuSwitch(params);
  const std::size_t first = run.create_menu ? 2 : 1;
  run.help_file = Param(params, first);
  run.target = Param(params, first + 1);
  if (run.target.empty()) run.target = FolderPart(run.help_file);
  return run;
}

bool HelpFileExists(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(fs::path(path), error);
  return !error && fs::exists(status) && !fs::is_directory(status);
}

std::string PrepareTargetFolder(const CommandLineRun& run) {
  if (run.target.empty()) return run.target;
  std::error_code error;
  fs::create_directories(fs::path(run.target), error);
  // The result of the creation says little (the folder may have existed);
  // what counts is whether a folder is there now.
  if (fs::is_directory(fs::path(run.target), error)) return run.target;
  return FolderPart(run.help_file);
}

}  // namespace tarvolin
