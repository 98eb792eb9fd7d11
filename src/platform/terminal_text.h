#pragma once
// Text out of a help file, made safe to print on a terminal.
//
// A title or an internal name may hold terminal control sequences (ESC [ 2 J
// clears the screen, ESC ] 0 ; ... BEL renames the window). Everything the
// console prints that holds such text goes through EscapeForTerminal, which
// shows each control character as "\x" and two hex digits instead of sending
// it: C0 controls and DEL in every code page; in UTF-8 also the C1 controls
// (U+0080 to U+009F) and bytes that form no UTF-8 character, and in the
// ISO 8859 code pages the C1 bytes. UnescapeTerminalText reads such a name
// back, so that a name can be given as it was shown.
//
// Texts are in the system code page (platform/codepage.h). Pure functions;
// safe from any thread.

#include <string>
#include <string_view>

namespace tarvolin {

// The text with every control character shown as "\xNN" (upper-case hex).
std::string EscapeForTerminal(std::string_view text);

// The same, line by line: the line feeds of a message of several lines stay
// line feeds, everything else is escaped.
std::string EscapeLinesForTerminal(std::string_view text);

// Undoes EscapeForTerminal: "\xNN" becomes the byte NN where NN is a byte
// that EscapeForTerminal would show so (below 0x20, or 0x7F and above);
// everything else, "\x41" included, stays as written.
std::string UnescapeTerminalText(std::string_view text);

}  // namespace tarvolin
