#pragma once
// The fixed texts of the menu: the frameset page that shows the menu beside
// the pages, and the names of the menu's pictures.
//
// Constants and pure functions; safe from any thread.

#include <array>
#include <string>
#include <string_view>

namespace tarvolin {

// The frameset page, with three placeholders in this order: the character
// set, the title, the base name as a URL path segment. The left frame,
// "left", 400 pixels wide, shows the menu page of the base folder; the right
// one, "body", starts empty and receives the pages that the menu opens.
inline constexpr std::string_view FramesetTemplate =
    "<HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=%s\">"
    "<TITLE>%s</TITLE></HEAD><FRAMESET border=4 cols=\"400, *\"><FRAME name=left "
    "marginWidth=5 marginHeight=5 src=\"%s/___left.htm\" ><FRAME name=body marginWidth=5 "
    "marginHeight=5 src=\"\" ></FRAMESET></HTML>";

// The menu's pictures, as written below the base folder. Each is the
// embedded resource made from the file of the same name.
inline constexpr std::array<std::string_view, 14> MenuImages = {
    "img\\empty.gif",         "img\\join.gif",         "img\\joinbottom.gif",
    "img\\line.gif",          "img\\minus.gif",        "img\\minusbottom.gif",
    "img\\nolines_minus.gif", "img\\nolines_plus.gif", "img\\plus.gif",
    "img\\plusbottom.gif",    "img\\base.gif",         "img\\folder.gif",
    "img\\folderopen.gif",    "img\\page.gif"};

// The frameset page for a help file: the system code page's character set
// declared, the title escaped as HTML text, the base name as a relative URL
// (see UrlPathSegment).
std::string FormatFrameset(const std::string& title, const std::string& base_name);

// A name in the system code page as one segment of a relative URL path: its
// UTF-8 bytes with every byte but ASCII letters, digits and "-._~!$'()*+,;=@"
// percent-encoded. So "#", "?" and "%" stay part of the name, "/" and "\"
// cannot split it, ":" cannot turn it into a scheme and "&" or a quote
// cannot disturb the HTML attribute that holds it.
std::string UrlPathSegment(std::string_view name);

}  // namespace tarvolin
