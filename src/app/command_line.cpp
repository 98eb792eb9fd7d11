/*
 * Turns the program's parameters into a run: whether the menu is wanted, the help file, the target
 * folder and the parameters passed over. It also checks the help file and the target folder before
 * use. When the -menu switch appears anywhere, the help file is read from the second place and the
 * target from the third; otherwise they are read from the first and second. PrepareTargetFolder
 * falls back to the help file's folder, with a warning, when no folder can be had at the target.
 */
#include "app/command_line.h"

#include <filesystem>
#include <system_error>

#include "app/job_paths.h"
#include "common/ascii_case.h"
#include "output/output_file.h"

namespace tarvolin {

namespace fs = std::filesystem;

namespace {

// Any letter case matches ("-MENU", "-Menu"); "--menu" does not, since "-menu" is left after the
// first dash.
bool IsMenuSwitch(const std::string& param) {
  return !param.empty() && param[0] == '-' &&
         EqualsIgnoringAsciiCase(std::string_view(param).substr(1), "menu");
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
  // Without a target, the output goes to the help file's folder part.
  if (run.target.empty()) run.target = FolderPart(run.help_file);
  for (std::size_t n = 1; n <= params.size(); ++n) {
    // With "-menu a.chm out extra" only "extra" is ignored; every copy of the switch is left out
    // of the list.
    if (n != first && n != first + 1 && !IsMenuSwitch(params[n - 1])) {
      run.ignored.push_back(params[n - 1]);
    }
  }
  return run;
}

std::string IgnoredParametersWarning(const CommandLineRun& run) {
  if (run.ignored.empty()) return {};
  std::string text =
      run.ignored.size() == 1 ? "ignoring the extra parameter" : "ignoring the extra parameters";
  for (const std::string& param : run.ignored) text += " \"" + param + "\"";
  return text;
}

bool HelpFileExists(const std::string& path) {
  std::error_code error;
  // status follows symbolic links, and an error, such as a denied permission, counts as no file.
  const fs::file_status status = fs::status(fs::path(path), error);
  return !error && fs::exists(status) && !fs::is_directory(status);
}

std::string HelpFileMissingReason(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(fs::path(path), error);
  // The folder test comes first; an empty result means no reason was found.
  if (fs::is_directory(status)) return "is a folder, not a help file";
  if (error || !fs::exists(status)) return "no such file";
  return {};
}

TargetFolder PrepareTargetFolder(const CommandLineRun& run) {
  // An empty target stands for the current folder and is used without any attempt to create it.
  if (run.target.empty()) return {run.target, {}};
  const std::error_code created = MakeFolders(run.target);
  // The result of the creation says little (the folder may have existed);
  // what counts is whether a folder is there now.
  std::error_code ignored;
  if (fs::is_directory(fs::path(run.target), ignored)) return {run.target, {}};
  TargetFolder fallback{FolderPart(run.help_file), {}};
  // When creation reports no error but no folder stands there, the message says it is no folder.
  const std::string reason = created ? created.message() : "it is no folder";
  fallback.warning = "cannot create the target folder \"" + run.target + "\" (" + reason +
                     "); writing into " +
                     (fallback.folder.empty() ? std::string("the current folder")
                                              : "\"" + fallback.folder + "\"") +
                     " instead";
  return fallback;
}

}  // namespace tarvolin
