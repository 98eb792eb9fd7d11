/*
 * Sorts the parameters into one start-up kind. A first parameter beginning with "--" must be one
 * of four options with the right number of arguments; anything else is the decode run's command
 * line, kept as given. Mistakes become kWrong with a message that points to --help. The usage and
 * version texts are also built here.
 */
#include "gui/startup_options.h"

#include "app/command_line.h"
#include "app/job_messages.h"
#include "common/version.h"

namespace tarvolin::gui {

namespace {

StartupOptions Wrong(std::string error) {
  StartupOptions options;
  options.kind = StartupOptions::Kind::kWrong;
  options.error = std::move(error) + " (try --help)";
  return options;
}

}  // namespace

StartupOptions ReadStartupOptions(const std::vector<std::string>& params) {
  StartupOptions options;
  // An empty list is a plain window run too, so params[0] is read only when it exists.
  if (params.empty() || params[0].rfind("--", 0) != 0) {
    // The decode run knows one option, the menu switch in any letter case;
    // any other parameter that looks like an option is a mistake, never a
    // help file's name ("./-x.chm" names such a file).
    for (const std::string& param : params) {
      // A lone "-" passes, and so does anything CheckMenuSwitch accepts. For example, "-x.chm" is
      // refused here, while "-menu" stays in params.
      if (param.size() > 1 && param[0] == '-' && !CheckMenuSwitch({param})) {
        return Wrong("unknown option " + param);
      }
    }
    options.params = params;
    return options;
  }
  const std::string& option = params[0];
  const std::size_t arguments = params.size() - 1;
  if (option == "--help" || option == "--version") {
    if (arguments != 0) return Wrong(option + " takes no arguments");
    options.kind =
        option == "--help" ? StartupOptions::Kind::kHelp : StartupOptions::Kind::kVersion;
    return options;
  }
  if (option == "--open" || option == "--view") {
    // An empty file name counts as missing, so `--view ""` is refused.
    if (arguments != 1 || params[1].empty()) return Wrong(option + " takes one help file");
    options.kind = option == "--open" ? StartupOptions::Kind::kOpen : StartupOptions::Kind::kView;
    options.file = params[1];
    return options;
  }
  return Wrong("unknown option " + option);
}

std::string StartupUsage() {
  // The exit statuses listed here agree with kExitWrongOptions, which is 2 for wrong options.
  return SystemText(
      "Usage: tarvolin --view FILE\n"
      "         reads the help file: its reading copy, made or found in the cache,\n"
      "         opened in the browser\n"
      "       tarvolin [-menu] chm_文件 [目标路径]\n"
      "         decodes the help file into 目标路径/<name>/ (with -menu also its contents\n"
      "         menu), shows the job in the window and ends when it is done\n"
      "       tarvolin --open FILE\n"
      "         opens the help file in the window, to be decoded from there\n"
      "       tarvolin\n"
      "         opens the window without a help file\n"
      "       tarvolin --help, tarvolin --version\n"
      "Exit status of a decode run: 0 all files written, 1 some failed, the job\n"
      "failed or the window was closed before the end, 2 wrong options.\n");
}

std::string ShortUsage() {
  return SystemText("Usage: tarvolin [-menu] chm_文件 [目标路径] (or --help)\n");
}

std::string StartupVersion() { return std::string("tarvolin ") + Version() + "\n"; }

}  // namespace tarvolin::gui
