#pragma once
// The web addresses and the credit that generated pages and the window show.
// Kept in one place so that a change of address touches one file.
// Compile-time constants; safe from any thread.

#include <string_view>

namespace tarvolin::site {

// The maker's pages, with and without the scheme.
inline constexpr std::string_view kMakerUrl = "https://www.elbrask.example";
inline constexpr std::string_view kMakerHost = "www.elbrask.example";
// The maker's forum.
inline constexpr std::string_view kForumUrl = "https://forum.elbrask.example";
// The editor product advertised at the foot of the menu page.
inline constexpr std::string_view kEditorUrl = "https://quillfen.elbrask.example";
// The maker's other product.
inline constexpr std::string_view kToolsUrl = "https://tools.elbrask.example";
// The contributor credit of the menu page's footer (UTF-8; converted to the
// system code page when written).
inline constexpr std::string_view kCredit = "感谢 Mira Holt 整理菜单样式";

static_assert(kMakerUrl.ends_with(kMakerHost), "the host must be the address without scheme");

}  // namespace tarvolin::site
