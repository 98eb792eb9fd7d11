#pragma once
// The fixed texts of the window (UTF-8), apart from the web addresses
// (common/site_links.h) and the job's messages (app/job_messages.h).
// Compile-time constants; safe from any thread.

#include <string_view>

namespace tarvolin::gui::texts {

inline constexpr std::string_view kAppTitle = "Tarvolin";
inline constexpr std::string_view kCaptionPrefix = "Tarvolin - ";

// Pages, group and labels of the window.
inline constexpr std::string_view kTabOpen = "打开文件";
inline constexpr std::string_view kTabEncode = "解码";
inline constexpr std::string_view kTabAbout = "关于";
inline constexpr std::string_view kFileInfo = "文件信息";
inline constexpr std::string_view kFileName = "文件名";
inline constexpr std::string_view kChmName = "CHM名称";
inline constexpr std::string_view kFileSize = "文件大小（字节）";
inline constexpr std::string_view kFileCount = "内置文件数";
inline constexpr std::string_view kOutputFolder = "输出文件夹:";
inline constexpr std::string_view kCreateMenu = "生成菜单";

// Actions.
inline constexpr std::string_view kOpenFile = "打开(&O)...";
inline constexpr std::string_view kOpenFolder = "打开文件夹";
inline constexpr std::string_view kGo = "执行";

// Dialogs.
inline constexpr std::string_view kOpenFilter = "HTML帮助(*.chm)";
inline constexpr std::string_view kChooseFolder = "选择文件夹";
inline constexpr std::string_view kCreateFolderQuestion = "文件夹不存在。要创建它吗？\n";
inline constexpr std::string_view kOpenErrorCaption = "Error!";
// Beneath "Can't read CHM format.": which file, and why.
inline constexpr std::string_view kFileLine = "文件：";
inline constexpr std::string_view kReasonLine = "原因：";
inline constexpr std::string_view kNoSuchFile = "文件不存在";
// Asked when the window is closed while a job started from it runs.
inline constexpr std::string_view kStopAndQuit = "停止解码并退出？";

// Tooltips that name the keyboard shortcuts.
inline constexpr std::string_view kOpenFileTip = "打开帮助文件 (Ctrl+O)";
inline constexpr std::string_view kAboutTip = "关于 (F1)";

// The About page. The platform's name stands where Windows' build says Windows,
// and the usage line names the program as it is called here.
#ifdef _WIN32
inline constexpr std::string_view kProductLine = "Tarvolin for Windows";
inline constexpr std::string_view kUsage = "tarvolin.exe [-menu] chm_文件 [目标路径] ";
#else
inline constexpr std::string_view kProductLine = "Tarvolin for Linux";
inline constexpr std::string_view kUsage = "tarvolin [-menu] chm_文件 [目标路径] ";
#endif
inline constexpr std::string_view kVersionWord = "版本 ";
inline constexpr std::string_view kReleaseDate = "2026-12-13";
inline constexpr std::string_view kDescription =
    "Tarvolin 可以解码（反编译）你的CHM文件或者电子书并提取出所有源文件。  ";
inline constexpr std::string_view kCopyright = "Copyright © 2026 Elbrask. All rights reserved.";
inline constexpr std::string_view kSiteHint = "我们的站点";
inline constexpr std::string_view kForumHint = "Elbrask Forum";
// Appended to the maker's and the forum's address when they are opened.
inline constexpr std::string_view kVisitSuffix = "/?chm";

}  // namespace tarvolin::gui::texts
