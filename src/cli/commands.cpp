/*
 * Chooses what the console run does from its parameters. A first parameter not starting with "--"
 * goes to the decoding run. Any other first parameter is looked up by exact name in a fixed table.
 * Each row of the table gives the command's name, its exact argument count, the usage that --help
 * prints, and the function that runs it. The parameters after the name are copied and counted
 * before that function is called, so each function gets exactly the count its row declares. An
 * unknown name or a wrong count prints one error line and returns the cannot-start status.
 */
#include "cli/commands.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "app/job_messages.h"
#include "cli/console_output.h"
#include "cli/decode_command.h"
#include "cli/file_commands.h"
#include "cli/view_command.h"
#include "common/version.h"

namespace tarvolin::cli {

namespace {

// Declared ahead because kCommands below takes their addresses before they are defined.
int RunHelp(const std::vector<std::string>&);
int RunVersion(const std::vector<std::string>&);

struct Command {
  std::string_view name;
  std::size_t arguments;
  std::string_view usage;  // the arguments as shown in the help text
  int (*run)(const std::vector<std::string>& args);
};

// The array's size must equal the number of rows, and --help lists the commands in this order.
constexpr std::array<Command, 7> kCommands = {{
    {"--view", 1, "FILE | --clear", RunView},
    {"--info", 1, "FILE", RunInfo},
    {"--list", 1, "FILE", RunList},
    {"--test", 1, "FILE", RunTest},
    {"--cat", 2, "FILE PATH", RunCat},
    {"--help", 0, "", RunHelp},
    {"--version", 0, "", RunVersion},
}};

std::string DecodeUsage() { return SystemText("tarvolin-cli [-menu] chm_文件 [目标路径]"); }

int RunHelp(const std::vector<std::string>&) {
  std::printf("Usage: %s\n", DecodeUsage().c_str());
  for (const Command& command : kCommands) {
    std::printf("       tarvolin-cli %.*s %.*s\n", static_cast<int>(command.name.size()),
                command.name.data(), static_cast<int>(command.usage.size()), command.usage.data());
  }
  std::printf(
      "Exit status: 0 all files written, 1 some failed, 2 cannot start,\n"
      "             130, 143, 129 stopped by Ctrl-C, SIGTERM, SIGHUP.\n");
  return kExitOk;
}

int RunVersion(const std::vector<std::string>&) {
  std::printf("tarvolin-cli %s\n", Version());
  return kExitOk;
}

const Command* FindCommand(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& params) {
  if (params.empty()) {
    PrintError("no help file given");
    std::fprintf(stderr, "Usage: %s (or --help)\n", DecodeUsage().c_str());
    return kExitCannotStart;
  }
  // Anything else starting with "--" is a mistyped command, not a help file.
  if (params[0].rfind("--", 0) != 0) return RunDecode(params);
  const Command* command = FindCommand(params[0]);
  if (command == nullptr) {
    PrintError("unknown command " + params[0] + " (try --help)");
    return kExitCannotStart;
  }
  const std::vector<std::string> args(params.begin() + 1, params.end());
  // With "--help x", for example, args has size 1 against the row's 0, so the run stops here.
  if (args.size() != command->arguments) {
    PrintError(std::string(command->name) + " takes " +
               std::string(command->usage.empty() ? "no arguments" : command->usage));
    return kExitCannotStart;
  }
  return command->run(args);
}

}  // namespace tarvolin::cli
