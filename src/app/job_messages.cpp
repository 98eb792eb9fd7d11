#include "app/job_messages.h"

#include "platform/codepage.h"

namespace tarvolin {

namespace {

// A message box has room for a few names; the console lists them all.
constexpr std::size_t kNamesShown = 10;

}  // namespace

std::string SystemText(std::string_view utf8) {
  return codepage::Convert(utf8, codepage::kUtf8, codepage::SystemCodePage());
}

std::string DoneCaption() { return SystemText("完成."); }
std::string ErrorCaption() { return "Error"; }
std::string ReadErrorText() { return "Can't read data from file!"; }
std::string OpenErrorText() { return "Can't read CHM format."; }

std::string MenuErrorText(const std::string& reason) {
  return "Can't build the contents menu!\n" + reason;
}

std::string CompletionSummary(std::size_t written, std::size_t failed) {
  std::string text = SystemText("保存为") + std::to_string(written) + SystemText(" 个文件");
  if (failed > 0) {
    text += '\n' + SystemText("未能保存") + std::to_string(failed) + SystemText(" 个文件");
  }
  return text;
}

std::string CompletionMessage(std::size_t written, const std::vector<FailedEntry>& failures) {
  std::string text = CompletionSummary(written, failures.size());
  for (std::size_t i = 0; i < failures.size() && i < kNamesShown; ++i) {
    text += '\n' + failures[i].name;
  }
  if (failures.size() > kNamesShown) text += "\n...";
  return text;
}

}  // namespace tarvolin
