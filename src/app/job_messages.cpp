#include "app/job_messages.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/codepage.h"

namespace tarvolin {

namespace {

// A message box has room for a few names; the console lists them all.
constexpr std::size_t kNamesShown = 10;
// Causes are few in practice (one disk, one folder); a box shows a handful.
constexpr std::size_t kCausesShown = 5;

// The causes that a person meets when writing files, in the interface's
// language. Others keep the system's text.
struct KnownError {
  int error;
  const char* text;
};
constexpr KnownError kKnownErrors[] = {
    {ENOSPC, "磁盘已满"},   {EDQUOT, "磁盘配额已满"},   {EACCES, "权限不够"},
    {EPERM, "权限不够"},    {EROFS, "只读文件系统"},    {ENAMETOOLONG, "文件名太长"},
    {EFBIG, "文件太大"},    {EMFILE, "打开的文件太多"}, {ENFILE, "打开的文件太多"},
    {EIO, "输入/输出错误"}, {ENOENT, "文件夹不存在"},   {ENOTDIR, "路径中有同名文件"},
};

// The key by which failures are grouped: the error number when there is
// one (a full disk fails every file the same way, whatever its name), else
// the whole reason.
std::string CauseKey(const FailedEntry& failure) {
  return failure.error != 0 ? "#" + std::to_string(failure.error) : failure.reason;
}

}  // namespace

std::string SystemText(std::string_view utf8) {
  return codepage::Convert(utf8, codepage::kUtf8, codepage::SystemCodePage());
}

std::string DoneCaption() { return SystemText("完成."); }
std::string ErrorCaption() { return "Error"; }
std::string ReadErrorText() { return "Can't read data from file!"; }
std::string OpenErrorText() { return "Can't read CHM format."; }

std::string MenuErrorText(const std::string& reason) {
  const std::string text = "Can't build the contents menu!";
  return reason.empty() ? text : text + "\n" + reason;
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

std::string ErrorText(int error) {
  for (const KnownError& known : kKnownErrors) {
    if (known.error == error) return SystemText(known.text);
  }
  return std::generic_category().message(error);
}

std::string CauseText(const FailedEntry& failure) {
  if (failure.error == 0) return failure.reason;
  std::string text = ErrorText(failure.error);
  if (!failure.folder.empty())
    text += SystemText("（无法创建文件夹 ") + failure.folder + SystemText("）");
  return text;
}

std::string FailureCauses(const std::vector<FailedEntry>& failures) {
  struct Cause {
    std::string key;
    const FailedEntry* first;
    std::size_t count;
  };
  std::vector<Cause> causes;
  for (const FailedEntry& failure : failures) {
    const std::string key = CauseKey(failure);
    auto found = std::find_if(causes.begin(), causes.end(),
                              [&](const Cause& cause) { return cause.key == key; });
    if (found == causes.end()) {
      causes.push_back({key, &failure, 1});
    } else {
      ++found->count;
    }
  }
  std::string text;
  for (std::size_t i = 0; i < causes.size() && i < kCausesShown; ++i) {
    if (!text.empty()) text += '\n';
    text += std::to_string(causes[i].count) + SystemText(" 个文件未能保存：") +
            CauseText(*causes[i].first);
  }
  if (causes.size() > kCausesShown) text += "\n...";
  return text;
}

std::string FailedNames(const std::vector<FailedEntry>& failures) {
  std::string text;
  for (std::size_t i = 0; i < failures.size() && i < kNamesShown; ++i) {
    if (!text.empty()) text += '\n';
    text += failures[i].name;
  }
  if (failures.size() > kNamesShown) text += "\n...";
  return text;
}

std::string FailureList(const std::vector<FailedEntry>& failures) {
  std::string text;
  for (const FailedEntry& failure : failures) {
    if (!text.empty()) text += '\n';
    // A reason that names its file says it once.
    const bool named = failure.reason.find(failure.name) != std::string::npos;
    text += named ? failure.reason : failure.name + ": " + failure.reason;
  }
  return text;
}

std::string MenuNotOpenedText(const std::string& frameset_page) {
  return SystemText("菜单未打开：有文件未能保存，菜单可能不全。\n菜单页：") + frameset_page;
}

std::string MenuOpenFailedText(const std::string& why, const std::string& frameset_page) {
  return SystemText("无法打开菜单页：") + why + SystemText("\n请手动打开：") + frameset_page;
}

}  // namespace tarvolin
